#include "control/runSelectionCycle.h"

#include "input/enterColorNumber.h"
#include "screen/drawAttributeChart.h"
#include "screen/worksheetPreview.h"

#include <string>
#include <string_view>

namespace colorsetup {

namespace {

constexpr int questionRow = 21;
constexpr int questionColumn = 16;
constexpr int waitColumn = 75;
constexpr int blinkingRed = 20;

struct CellQuestion {
  std::string_view text;
  int ColorSettings::*field;
  void (*repaint)(TextScreen&, int, int);
};

// Each text covers the one before it, so the question line needs no clearing
// between them.
constexpr CellQuestion cellQuestions[] = {
    {"Choose the Protected Data Cell Color     ", &ColorSettings::protectedCell, paintProtectedCells},
    {"Choose the Protected Data and Cursor Color", &ColorSettings::protectedCursor, paintProtectedCursor},
    {"Choose the Unprotected Data Cell Color    ", &ColorSettings::unprotectedCell, paintUnprotectedCell},
    {"Choose the Unprotected Data and Cursor Color", &ColorSettings::unprotectedCursor, paintUnprotectedCursor},
};
constexpr std::string_view borderQuestion = "Choose the a color for the Boarder          ";
constexpr std::string_view confirmationPrompt = "Are you satisfied with the colors?  ";

// Fixed pairs rather than the settings: the last one's background 10 shows
// as 2 in the cells but leaves the high-background flag in the border
// register until the chart sets a colour of its own.
void paintStartUpPreview(TextScreen& screen) {
  paintProtectedCells(screen, 7, 0);
  paintProtectedCursor(screen, 0, 3);
  paintUnprotectedCell(screen, 2, 0);
  paintUnprotectedCursor(screen, 8, 10);
  screen.setBorder(0);
}

void writeOnQuestionLine(TextScreen& screen, int column, std::string_view text) {
  screen.setColor(7, 0);
  screen.locate(questionRow, column);
  screen.printLine(text);
}

// Split into its pair as every answer is.
void paintCellArea(TextScreen& screen, const CellQuestion& question, int attribute) {
  const int background = attribute / 16;
  question.repaint(screen, attribute - 16 * background, background);
}

void paintPreviewOf(TextScreen& screen, const ColorSettings& settings) {
  for (const CellQuestion& question : cellQuestions) {
    paintCellArea(screen, question, settings.*question.field);
  }
  screen.setBorder(settings.border);
}

// The area is painted again even when the answer kept its value.
void askCellColor(TextScreen& screen, LineInput& input, ColorSettings& settings, const CellQuestion& question) {
  int& field = settings.*question.field;
  field = enterColorNumber(screen, input, ColorNumberKind::cellAttribute).value_or(field);
  paintCellArea(screen, question, field);
}

void askBorderColor(TextScreen& screen, LineInput& input, ColorSettings& settings) {
  writeOnQuestionLine(screen, questionColumn, borderQuestion);
  settings.border = enterColorNumber(screen, input, ColorNumberKind::borderColor).value_or(settings.border);
  screen.setBorder(settings.border);
}

void askAllColors(TextScreen& screen, LineInput& input, ColorSettings& settings) {
  for (const CellQuestion& question : cellQuestions) {
    writeOnQuestionLine(screen, questionColumn, question.text);
    if (&question == &cellQuestions[0]) {
      // Takes away the previous pass's "WAIT".
      writeOnQuestionLine(screen, waitColumn, "    ");
    }
    askCellColor(screen, input, settings, question);
  }
  askBorderColor(screen, input, settings);
}

// Only exactly "y" or "Y" confirms.
bool confirmed(TextScreen& screen, LineInput& input) {
  // The last question and up to eight characters of its answer.
  writeOnQuestionLine(screen, questionColumn, std::string(53, ' '));
  screen.locate(questionRow, questionColumn);
  const std::string reply = input.inputLine(confirmationPrompt, PromptEnd::asGiven);
  return reply == "y" || reply == "Y";
}

void showWait(TextScreen& screen) {
  screen.setColor(blinkingRed, 0);
  screen.locate(questionRow, waitColumn);
  screen.printLine("WAIT");
  screen.present(); // while the chart is drawn again
}

} // namespace

void runSelectionCycle(TextScreen& screen, LineInput& input, ColorSettings& settings, StartingPreview start) {
  if (start == StartingPreview::settings) {
    paintPreviewOf(screen, settings);
  } else {
    paintStartUpPreview(screen);
  }
  for (;;) {
    drawAttributeChart(screen);
    askAllColors(screen, input, settings);
    if (confirmed(screen, input)) {
      return;
    }
    showWait(screen);
  }
}

} // namespace colorsetup
