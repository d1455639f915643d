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
  void run(StartingPreview start = StartingPreview::fixedColors) { runSelectionCycle(screen, input, settings, start); }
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

// Covers the preview with '#' in an attribute no answer here gives, to see
// which of its cells the program paints again. The cursor and the colours are
// those of a question's wait afterwards, as before.
void scribbleOverPreview(TextScreen& screen) {
  const ScreenPosition cursor = screen.cursorPosition();
  screen.setColor(15, 5);
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      if (inPreview({row, column})) {
        screen.moveCursor({row, column});
        screen.putGlyph('#');
      }
    }
  }
  screen.setColor(7, 0);
  screen.moveCursor(cursor);
}
constexpr std::uint8_t scribbled = 0x5f;

// The same over the chart.
void scribbleOverChart(TextScreen& screen) {
  const ScreenPosition cursor = screen.cursorPosition();
  screen.setColor(15, 5);
  for (int row = 12; row <= 19; ++row) {
    screen.moveCursor({row, 16});
    screen.printText(std::string(64, '#'));
  }
  screen.setColor(7, 0);
  screen.moveCursor(cursor);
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

  // The chart's first colour took away the high-background flag of the last
  // start-up pair.
  EXPECT_EQ(first.borderRegister(), 0);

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
    s.keyboard.afterLook = [&s](std::size_t look) {
      if (look < 5) {
        scribbleOverPreview(s.screen);
      }
    };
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
      // Painted again: the answered area, and nothing else of the preview.
      std::vector<ScreenPosition> repainted;
      for (const auto& [attribute, area] : areas) {
        for (const ScreenPosition p : area) {
          if (next.cell(p.row, p.column).attribute != scribbled) {
            repainted.push_back(p);
          }
        }
      }
      std::ranges::sort(repainted, [](ScreenPosition a, ScreenPosition b) {
        return std::pair{a.row, a.column} < std::pair{b.row, b.column};
      });
      if (question == 4) {
        EXPECT_TRUE(repainted.empty());
        EXPECT_EQ(next.borderRegister(), c.chosen.border);
        continue;
      }
      EXPECT_EQ(repainted, areas.at(areaAttributes.at(question)));
      for (const ScreenPosition p : repainted) {
        ASSERT_EQ(next.cell(p.row, p.column).attribute, values.at(question)) << p.row << ", " << p.column;
        ASSERT_EQ(next.cell(p.row, p.column).code, s.at(0).cell(p.row, p.column).code) << p.row << ", " << p.column;
      }
    }
    EXPECT_EQ(s.at(5).text(21, 16, 53), std::string(confirmationPrompt) + std::string(17, ' '));
  }
}

TEST(RunSelectionCycle, StartsFromColoursReadInTheirOwnPairsAndEmptyAnswersKeepThem) {
  Session fixed;
  fixed.pass(noAnswers, "y").run();
  const auto areas = previewAreas(fixed.at(0));
  const ColorSettings read{0x1F, 0x70, 0x4E, 0x2A, 9};
  Session s;
  s.settings = read;

  s.pass(noAnswers, "y").run(StartingPreview::settings);

  const std::array values = {read.protectedCell, read.protectedCursor, read.unprotectedCell, read.unprotectedCursor};
  for (std::size_t area = 0; area < values.size(); ++area) {
    for (const ScreenPosition p : areas.at(areaAttributes.at(area))) {
      ASSERT_EQ(s.at(0).cell(p.row, p.column).attribute, values.at(area)) << p.row << ", " << p.column;
      ASSERT_EQ(s.at(5).cell(p.row, p.column).attribute, values.at(area)) << p.row << ", " << p.column;
    }
  }
  EXPECT_EQ(s.at(0).borderRegister(), 9);
  EXPECT_EQ(s.at(0).text(21, 16, static_cast<int>(questions[0].size())), questions[0]);
  EXPECT_EQ(s.settings, read);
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

// "WAIT" blinks while the chart is drawn again: it is shown before the chart
// is painted, and the first question's blanks take it away; the reply's
// characters past the question stay.
TEST(RunSelectionCycle, NotSatisfiedShowsWaitWhileTheChartIsDrawnAgain) {
  Session s;
  std::size_t framesAtReply = 0;
  s.keyboard.afterLook = [&](std::size_t look) {
    if (look == 5) {
      scribbleOverChart(s.screen);
      framesAtReply = s.display.frames.size();
    }
  };
  s.pass(noAnswers, "maybe later").pass(noAnswers, "y").run();
  const LoggingDisplay& askedAgain = s.at(6);

  // The one present with the cursor hidden after the reply: the one after
  // its Enter. The next is the first question's.
  const auto& frames = s.display.frames;
  const auto hidden = std::ranges::find_if(frames.begin() + static_cast<std::ptrdiff_t>(framesAtReply), frames.end(),
                                           [](const testing::ScreenPicture& frame) { return !frame.cursor().visible; });
  ASSERT_LT(hidden + 1, frames.end());
  const testing::ScreenPicture& waiting = *hidden;
  EXPECT_EQ(waiting.text(21, 75, 4), "WAIT");
  for (int column = 75; column <= 78; ++column) {
    EXPECT_EQ(waiting.cell(21, column).attribute, 132) << column;
  }
  EXPECT_FALSE(waiting.cursor().visible);
  EXPECT_EQ(waiting.text(12, 16, 64), std::string(64, '#')) << "the chart not yet drawn again";
  EXPECT_EQ((hidden + 1)->text(21, 16, 41), questions[0]);
  EXPECT_TRUE((hidden + 1)->cursor().visible);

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
