#include "control/runSelectionCycle.h"

#include "input/enterColorNumber.h"
#include "screen/dialogueLayout.h"
#include "screen/drawAttributeChart.h"
#include "screen/worksheetPreview.h"

#include <string>
#include <string_view>

namespace colorsetup {

namespace {

constexpr int blinkingRed = 20;

struct CellQuestion {
  std::string_view text;
  int ColorSettings::*field;
  void (*repaint)(TextScreen&, int, int);
};

constexpr CellQuestion cellQuestions[] = {
    {dialogue::cellQuestions[0], &ColorSettings::protectedCell, paintProtectedCells},
    {dialogue::cellQuestions[1], &ColorSettings::protectedCursor, paintProtectedCursor},
    {dialogue::cellQuestions[2], &ColorSettings::unprotectedCell, paintUnprotectedCell},
    {dialogue::cellQuestions[3], &ColorSettings::unprotectedCursor, paintUnprotectedCursor},
};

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

void writeOnQuestionLine(TextScreen& screen, ScreenPosition place, std::string_view text) {
  screen.setColor(7, 0);
  screen.locate(place);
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
  writeOnQuestionLine(screen, dialogue::questionPlace, dialogue::borderQuestion);
  settings.border = enterColorNumber(screen, input, ColorNumberKind::borderColor).value_or(settings.border);
  screen.setBorder(settings.border);
}

void askAllColors(TextScreen& screen, LineInput& input, ColorSettings& settings) {
  for (const CellQuestion& question : cellQuestions) {
    writeOnQuestionLine(screen, dialogue::questionPlace, question.text);
    if (&question == &cellQuestions[0]) {
      // Takes away the previous pass's "WAIT".
      writeOnQuestionLine(screen, dialogue::waitMarkPlace, std::string(dialogue::waitMarkEraseWidth, ' '));
    }
    askCellColor(screen, input, settings, question);
  }
  askBorderColor(screen, input, settings);
}

// Only exactly "y" or "Y" confirms.
bool confirmed(TextScreen& screen, LineInput& input) {
  // The last question and up to eight characters of its answer.
  writeOnQuestionLine(screen, dialogue::questionPlace, std::string(dialogue::questionLineEraseWidth, ' '));
  screen.locate(dialogue::questionPlace);
  const std::string reply = input.inputLine(dialogue::confirmationPrompt, PromptEnd::asGiven);
  return reply == "y" || reply == "Y";
}

void showWait(TextScreen& screen) {
  screen.setColor(blinkingRed, 0);
  screen.locate(dialogue::waitMarkPlace);
  screen.printLine(dialogue::waitMark);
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
