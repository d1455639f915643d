#include "control/runSelectionCycle.h"

#include "support/LoggingDisplay.h"
#include "support/RecordingSpeaker.h"
#include "support/SnapshotKeyboard.h"
#include "support/dialogueTexts.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace colorsetup {
namespace {

using testing::confirmationPrompt;
using testing::LoggingDisplay;
using testing::RecordingSpeaker;
using testing::SnapshotKeyboardOf;

constexpr std::array<std::string_view, 5> questions = {
    "Choose the Protected Data Cell Color     ",    "Choose the Protected Data and Cursor Color",
    "Choose the Unprotected Data Cell Color    ",   "Choose the Unprotected Data and Cursor Color",
    "Choose the a color for the Boarder          ",
};

bool inPreview(ScreenPosition p) {
  return p.row <= 10 || p.column <= 12;
}
bool inChart(ScreenPosition p) {
  return p.row >= 12 && p.row <= 19 && p.column >= 16 && p.column <= 79;
}

using Answers = std::array<std::string_view, 5>;

// Everything one cycle needs, with the screen watched at chosen prompts.
struct Session {
  LoggingDisplay display;
  RecordingSpeaker speaker;
  TextScreen screen{display, speaker};
  SnapshotKeyboardOf<LoggingDisplay> keyboard{display};
  LineInput input{screen, keyboard, speaker};
  ColorSettings settings;

  // One pass: a look at each of the five questions and at the confirmationPrompt.
  Session& pass(const Answers& answers, std::string_view reply) {
    for (const std::string_view answer : answers) {
      keyboard.look().line(answer);
    }
    keyboard.look().line(reply);
    return *this;
  }
  void run() { runSelectionCycle(screen, input, settings); }
  [[nodiscard]] const LoggingDisplay& at(std::size_t look) const { return keyboard.snapshots.at(look); }
};

constexpr Answers noAnswers = {"", "", "", "", ""};

// The start-up preview gives each of the four areas an attribute of its own,
// by which the areas are told apart afterwards: 7, 48, 2 and 40 in the order
// of the questions.
std::map<int, std::vector<ScreenPosition>> previewAreas(const LoggingDisplay& startUp) {
  std::map<int, std::vector<ScreenPosition>> areas;
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      if (inPreview({row, column})) {
        areas[startUp.cell(row, column).attribute].push_back({row, column});
      }
    }
  }
  return areas;
}
constexpr std::array areaAttributes = {7, 48, 2, 40};

std::vector<ScreenPosition> previewWrites(const std::vector<LoggingDisplay::Write>& writes) {
  std::vector<ScreenPosition> written;
  for (const auto& write : writes) {
    if (inPreview(write.position)) {
      written.push_back(write.position);
    }
  }
  std::ranges::sort(written, [](ScreenPosition a, ScreenPosition b) {
    return std::pair{a.row, a.column} < std::pair{b.row, b.column};
  });
  return written;
}

// What the prerequisite phase may leave: the cycle paints over it only where
// the preview, the chart and its own texts go.
TEST(RunSelectionCycle, StartsWithTheFixedPreviewAndTheChartOverWhatWasThere) {
  Session s;
  for (int row = 1; row <= screenRows; ++row) {
    s.screen.locate(row, 1);
    s.screen.printText(std::string(row <= 23 ? 80 : 79, '#'));
  }
  s.pass({"", "", "", "", "00000015"}, "y").run();

  const LoggingDisplay& first = s.at(0);
  EXPECT_EQ(first.cell(1, 1), (Cell{'A', 7}));
  EXPECT_EQ(first.cell(1, 76), (Cell{'M', 48}));
  EXPECT_EQ(first.cell(7, 5), (Cell{'U', 2}));
  EXPECT_EQ(first.cell(8, 5), (Cell{'U', 40})) << "8 on 10 reaches the cells as 8 on 2";
  EXPECT_EQ(first.text(19, 76, 4), " 127");
  EXPECT_EQ(first.text(21, 16, 41), questions[0]);
  EXPECT_EQ(first.cell(21, 60), (Cell{' ', 7}));
  EXPECT_EQ(first.text(21, 75, 4), "    ");
  EXPECT_EQ(first.cursor(), (CursorState{{21, 61}, true, false}));
  const auto untouched = [](ScreenPosition p) {
    const bool questionLine =
        p.row == 21 && ((p.column >= 16 && p.column <= 56) || p.column == 60 || (p.column >= 75 && p.column <= 78));
    const bool unwritten = p.row >= 24 && p.column == 80;
    return !inPreview(p) && !inChart(p) && !questionLine && !unwritten;
  };
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      if (untouched({row, column})) {
        ASSERT_EQ(first.cell(row, column), (Cell{'#', 7})) << row << ", " << column;
      }
    }
  }

  // The register holds the high-background flag from the last start-up pair
  // until the chart's first colour.
  const auto& registers = first.borderRegisters;
  const auto flagged = std::ranges::find(registers, 16);
  ASSERT_NE(flagged, registers.end());
  ASSERT_GE(registers.end() - flagged, 3);
  EXPECT_EQ(*(flagged + 1), 16);
  EXPECT_EQ(*(flagged + 2), 0);
  EXPECT_EQ(registers.back(), 0);

  // The 53 blanks clear the last question and its eight-character answer,
  // and nothing beyond column 68.
  EXPECT_EQ(s.at(5).text(21, 13, 68), "###" + std::string(confirmationPrompt) + std::string(17, ' ') + "######    ##");
  EXPECT_EQ(s.at(5).cursor(), (CursorState{{21, 52}, true, false}));
}

TEST(RunSelectionCycle, EveryAnswerRepaintsItsAreaOnceEvenWhenEmpty) {
  struct Case {
    Answers answers;
    ColorSettings chosen;
  };
  const Case cases[] = {
      {noAnswers, {7, 48, 2, 40, 0}},
      {{"0", "127", "16", "100", "15"}, {0, 127, 16, 100, 15}},
      {{" 5 ", "", "007", "", "9"}, {5, 48, 7, 40, 9}},
  };
  for (const Case& c : cases) {
    std::string answers;
    for (const std::string_view answer : c.answers) {
      answers += "[" + std::string(answer) + "]";
    }
    SCOPED_TRACE("answers " + answers);
    Session s;
    s.pass(c.answers, "y").run();
    EXPECT_EQ(s.settings, c.chosen);
    EXPECT_TRUE(s.keyboard.empty());

    const auto areas = previewAreas(s.at(0));
    const std::array values = {c.chosen.protectedCell, c.chosen.protectedCursor, c.chosen.unprotectedCell,
                               c.chosen.unprotectedCursor};
    for (std::size_t question = 0; question < 5; ++question) {
      SCOPED_TRACE("question " + std::to_string(question + 1));
      const LoggingDisplay& asked = s.at(question);
      EXPECT_EQ(asked.text(21, 16, static_cast<int>(questions.at(question).size())), questions.at(question));
      EXPECT_EQ(asked.cursor(), (CursorState{{21, 61}, true, false}));
      const LoggingDisplay& next = s.at(question + 1);
      const std::vector<ScreenPosition> repainted = previewWrites(next.writesSince(asked));
      if (question == 4) {
        EXPECT_TRUE(repainted.empty());
        EXPECT_EQ(next.borderRegister(), c.chosen.border);
        continue;
      }
      EXPECT_EQ(repainted, areas.at(areaAttributes.at(question)));
      for (const ScreenPosition p : repainted) {
        ASSERT_EQ(next.cell(p.row, p.column).attribute, values.at(question)) << p.row << ", " << p.column;
      }
    }
    EXPECT_EQ(s.at(5).text(21, 16, 53), std::string(confirmationPrompt) + std::string(17, ' '));
  }
}

TEST(RunSelectionCycle, OnlyExactlyLowerOrUpperYConfirms) {
  struct Case {
    std::string reply;
    bool confirms;
  };
  for (const Case& c : {Case{"y", true}, Case{"Y", true}, Case{"  y ", true}, Case{"\"Y\"", true}, Case{"yes", false},
                        Case{"Yes", false}, Case{"n", false}, Case{"N", false}, Case{"", false}, Case{"\"y \"", false},
                        Case{"yy", false}}) {
    SCOPED_TRACE("reply \"" + c.reply + "\"");
    Session s;
    s.pass(noAnswers, c.reply);
    if (!c.confirms) {
      s.pass(noAnswers, "y");
    }
    // A cycle that asks for more than was scripted throws; one that stops
    // early leaves keys behind.
    EXPECT_NO_THROW(s.run());
    EXPECT_TRUE(s.keyboard.empty());
  }
}

TEST(RunSelectionCycle, AnotherPassOffersTheValuesOfThePassBefore) {
  Session s;
  s.pass({"1", "2", "3", "4", "5"}, "n").pass(noAnswers, "Y").run();
  EXPECT_EQ(s.settings, (ColorSettings{1, 2, 3, 4, 5}));
  for (std::size_t question = 0; question < 5; ++question) {
    EXPECT_EQ(s.at(6 + question).text(21, 16, static_cast<int>(questions.at(question).size())), questions.at(question));
  }
  EXPECT_EQ(s.display.cell(5, 5).attribute, 1);
  EXPECT_EQ(s.display.cell(1, 76).attribute, 2);
  EXPECT_EQ(s.display.cell(7, 5).attribute, 3);
  EXPECT_EQ(s.display.cell(8, 5).attribute, 4);
  EXPECT_EQ(s.display.borderRegister(), 5);
}

// "WAIT" blinks while the chart is drawn again, and the first question's
// blanks take it away; the reply's characters past the question stay.
TEST(RunSelectionCycle, NotSatisfiedShowsWaitWhileTheChartIsDrawnAgain) {
  Session s;
  s.pass(noAnswers, "maybe later").pass(noAnswers, "y").run();
  const LoggingDisplay& replied = s.at(5);
  const LoggingDisplay& askedAgain = s.at(6);
  const std::vector<LoggingDisplay::Write> writes = askedAgain.writesSince(replied);

  std::string waitCells;
  std::vector<std::size_t> waitIndexes;
  std::vector<std::size_t> chartIndexes;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const auto& [position, cell] = writes[i];
    if (position.row == 21 && position.column >= 75 && position.column <= 78) {
      waitCells += static_cast<char>(cell.code);
      waitCells += cell.attribute == 132 ? 'b' : cell.attribute == 7 ? '.' : '?';
      waitIndexes.push_back(i);
    }
    if (inChart(position)) {
      chartIndexes.push_back(i);
    }
  }
  EXPECT_EQ(waitCells, "WbAbIbTb . . . .");
  ASSERT_EQ(waitIndexes.size(), 8U);
  ASSERT_EQ(chartIndexes.size(), 8U * 64U) << "the whole chart again";
  EXPECT_LT(waitIndexes[3], chartIndexes.front());
  EXPECT_GT(waitIndexes[4], chartIndexes.back());

  for (int row = 12; row <= 19; ++row) {
    for (int column = 16; column <= 79; ++column) {
      ASSERT_EQ(askedAgain.cell(row, column), s.at(0).cell(row, column)) << row << ", " << column;
    }
  }
  EXPECT_EQ(askedAgain.text(21, 16, 41), questions[0]);
  EXPECT_EQ(askedAgain.text(21, 57, 6), " la er");
  EXPECT_EQ(askedAgain.text(21, 75, 4), "    ");
}

TEST(RunSelectionCycle, RefusedNumbersAreAskedAgainBeforeTheNextQuestion) {
  Session s;
  s.keyboard.line("128").line("127").line("").line("").line("").line("16").look().line("15").line("y");
  s.run();
  EXPECT_EQ(s.settings, (ColorSettings{127, 48, 2, 40, 15}));
  EXPECT_EQ(s.at(0).text(23, 16, 30), "Pick a number between 0 and 15");
  EXPECT_EQ(s.at(0).text(21, 16, 44), questions[4]);
}

} // namespace
} // namespace colorsetup
