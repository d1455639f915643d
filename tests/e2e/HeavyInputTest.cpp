#include "Dialogue.h"
#include "PtySession.h"
#include "ScratchFolder.h"
#include "VirtualTerminal.h"
#include "ports/ColorSettings.h"
#include "support/ExpectedScript.h"
#include "support/caseName.h"
#include "support/dialogueTexts.h"

#include <chrono>
#include <cstddef>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The terminal resized under a line being typed, and a paste far larger
// than anything the program reads at once.

namespace colorsetup {
namespace {

using testing::byName;
using testing::firstQuestion;
using namespace std::chrono_literals;
using testing::acceptDefaults;
using testing::bellsRung;
using testing::CursorShape;
using testing::expectedScript;
using testing::ProcessEnd;
using testing::PtySession;
using testing::ScratchFolder;
using testing::ScreenCell;
using testing::secondQuestion;
using testing::sessionIn;
using testing::SessionOptions;
using testing::VirtualTerminal;
using testing::waitForPrompt;

constexpr std::string_view left = "\x1b[D";
constexpr std::string_view del = "\x1b[3~";

// What the operator sees of the 80 by 25 screen: every cell and the cursor.
struct Picture {
  std::vector<ScreenCell> cells;
  ScreenPosition cursor;
  bool cursorVisible = false;
  CursorShape cursorShape = CursorShape::block;
  friend bool operator==(const Picture&, const Picture&) = default;
};

Picture pictureOf(const VirtualTerminal& terminal) {
  Picture picture{{}, terminal.cursor(), terminal.cursorVisible(), terminal.cursorShape()};
  for (int row = 1; row <= screenRows; ++row) {
    for (int column = 1; column <= screenColumns; ++column) {
      picture.cells.push_back(terminal.cell(row, column));
    }
  }
  return picture;
}

std::ostream& operator<<(std::ostream& out, const Picture& picture) {
  return out << "cursor at row " << picture.cursor.row << " column " << picture.cursor.column
             << (picture.cursorVisible ? ", shown" : ", hidden");
}

// The write calls the process has made so far, as the kernel counts them.
long writeCalls(pid_t process) {
  std::ifstream io("/proc/" + std::to_string(process) + "/io");
  for (std::string field; io >> field;) {
    long value = 0;
    io >> value;
    if (field == "syscw:") {
      return value;
    }
  }
  return -1;
}

class HeavyInputTest : public ::testing::Test {
protected:
  HeavyInputTest() { folder.addPrerequisites(); }

  [[nodiscard]] SessionOptions options() const { return sessionIn(folder.path()); }

  // The rest of the run with the defaults; the script tells what the first
  // answer came to.
  void expectFinishWithFirstAnswer(PtySession& session, int protectedCell) const {
    ASSERT_TRUE(waitForPrompt(session, secondQuestion)) << session.describe();
    ASSERT_TRUE(acceptDefaults(session)) << session.describe();
    ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
    EXPECT_EQ(folder.readFile("newcolor.in"), expectedScript({.protectedCell = protectedCell}));
  }

  ScratchFolder folder;
};

struct Resize {
  const char* name;
  int rows;
  int columns;
  bool tooSmall;

  friend std::ostream& operator<<(std::ostream& out, const Resize& resize) { return out << resize.name; }
};

class ResizeDuringInputTest : public HeavyInputTest, public ::testing::WithParamInterface<Resize> {};

// The line half typed, the cursor back inside it: a terminal too small shows
// only the notice, and back at its size the screen is the same to the cell;
// a larger one shows the same screen at its top left at once, in the border
// colour around it. Typing goes on where it stood.
TEST_P(ResizeDuringInputTest, KeepsTheLineAndItsCursor) {
  const Resize& resize = GetParam();
  PtySession session(options());
  auto& terminal = session.terminal();
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  for (const std::string_view keys : {std::string_view("123"), left}) {
    session.type(keys);
    ASSERT_TRUE(session.waitForResponse()) << session.describe();
  }
  const Picture typed = pictureOf(terminal);
  ASSERT_EQ(typed.cursor, (ScreenPosition{21, 63}));

  session.resize(resize.rows, resize.columns);
  if (resize.tooSmall) {
    ASSERT_TRUE(session.waitForText("needs a terminal of at least 80 columns")) << session.describe();
    EXPECT_FALSE(terminal.cursorVisible());
    session.resize(screenRows, screenColumns);
  }
  EXPECT_TRUE(session.waitFor([&] { return pictureOf(terminal) == typed; }))
      << pictureOf(terminal) << " instead of " << typed << "\n"
      << session.describe();

  if (!resize.tooSmall) {
    const auto border = [](const ScreenCell& cell) { return cell.glyph == U' ' && cell.background == 0; };
    EXPECT_EQ(terminal.cellsNotMatching({1, screenColumns + 1, resize.rows, resize.columns}, border), "");
    EXPECT_EQ(terminal.cellsNotMatching({screenRows + 1, 1, resize.rows, screenColumns}, border), "");
  }

  session.type("4\r");
  expectFinishWithFirstAnswer(session, 124);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeDuringInputTest,
                         ::testing::Values(Resize{"fewerColumnsAndRows", 20, 60, true},
                                           Resize{"oneColumnTooFew", 25, 79, true},
                                           Resize{"oneRowTooFew", 23, 80, true}, Resize{"larger", 30, 100, false}),
                         byName);

// Ten thousand keys arrive at once, far more than one read takes: each
// group types a 7, moves back onto it and deletes it, so the line ends empty
// only if every key was taken, in order. Then 42 and Enter answer the
// question; no key rang. (The key decoder's own tests take a hundred
// thousand; here each key costs a whole screen update.)
TEST_F(HeavyInputTest, TenThousandPastedKeysComeThroughInOrder) {
  constexpr int groups = 3'334;
  // A 5 and Backspace first, so that reads of a power of two cut the groups.
  std::string paste = "5\x7f";
  for (int group = 0; group < groups; ++group) {
    paste += "7";
    paste += left;
    paste += del;
  }
  paste += "42\r";
  PtySession session(options());
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  const std::ptrdiff_t bellsBefore = bellsRung(session);

  session.type(paste);
  ASSERT_TRUE(waitForPrompt(session, secondQuestion, 60s)) << session.describe();
  EXPECT_EQ(bellsRung(session), bellsBefore);
  expectFinishWithFirstAnswer(session, 42);
}

constexpr ScreenPosition numberField{21, 61};

// A whole answer pasted at once goes out as one screen, not one per key. The
// 255 keys end at row 24, column 76.
TEST_F(HeavyInputTest, APastedAnswerOfTwoHundredAndFiftyFiveKeysCostsAFewWrites) {
  PtySession session(options());
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  const long before = writeCalls(session.pid());
  ASSERT_GE(before, 0) << "no write count for the program";

  session.type("1" + std::string(254, '0'));
  ASSERT_TRUE(session.waitFor([&] {
    return session.terminal().cursor() == ScreenPosition{24, 76};
  })) << session.describe();
  const long writes = writeCalls(session.pid()) - before;
  EXPECT_GE(writes, 1);
  EXPECT_LE(writes, 3);
  ::testing::Test::RecordProperty("writes", std::to_string(writes));

  session.type("\x1b");
  ASSERT_TRUE(session.waitFor([&] { return session.terminal().cursor() == numberField; })) << session.describe();
  session.type("42\r");
  expectFinishWithFirstAnswer(session, 42);
}

// A megabyte of keys the full line refuses: each is answered, yet the bells
// ring at most one to a write, and the paste is over in seconds.
TEST_F(HeavyInputTest, AMegabyteOfRefusedKeysRingsAtMostOneBellPerWrite) {
  PtySession session(options());
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  const std::ptrdiff_t bellsBefore = bellsRung(session);
  const long writesBefore = writeCalls(session.pid());

  constexpr std::size_t pasted = 1 << 20;
  const auto start = std::chrono::steady_clock::now();
  // Esc at the end takes the line away, once every key before it is taken.
  session.type(std::string(pasted, '7') + "\x1b");
  ASSERT_TRUE(session.waitFor(
      [&] { return bellsRung(session) > bellsBefore && session.terminal().cursor() == numberField; }, 60s))
      << session.describe();
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::ptrdiff_t bells = bellsRung(session) - bellsBefore;
  const long writes = writeCalls(session.pid()) - writesBefore;
  EXPECT_GE(bells, 1);
  EXPECT_LE(bells, writes);
  EXPECT_LT(seconds, 30.0) << "a ceiling for slow and sanitized builds; a few seconds is the aim";
  ::testing::Test::RecordProperty("seconds", std::to_string(seconds));
  ::testing::Test::RecordProperty("bells", std::to_string(bells));
  ::testing::Test::RecordProperty("writes", std::to_string(writes));
  std::cout << pasted << " refused keys in " << seconds << " s, " << bells << " bells in " << writes << " writes\n";

  session.type("42\r");
  expectFinishWithFirstAnswer(session, 42);
}

} // namespace
} // namespace colorsetup
