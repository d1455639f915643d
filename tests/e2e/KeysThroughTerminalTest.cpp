/*
 * Sends keys to the running program as raw bytes under several TERM values and checks how the
 * answer to the first question is edited. A case goes from its bytes to the field, cursor and
 * bells on the simulated screen, then through Enter to the script the run writes, which shows the
 * number the program understood. Keys are typed in chunks, each sent after the program has
 * answered the one before, so how a case is cut into chunks is part of the case. Further suites
 * check the keys that are refused and the keys typed before their prompt is shown.
 */
#include "Dialogue.h"
#include "PtySession.h"
#include "ScratchFolder.h"
#include "VirtualTerminal.h"
#include "ports/ColorSettings.h"
#include "support/ExpectedScript.h"
#include "support/dialogueTexts.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {
namespace {

using testing::acceptDefaults;
using testing::bellsRung;
using testing::expectedScript;
using testing::firstQuestion;
using testing::ProcessEnd;
using testing::PtySession;
using testing::ScratchFolder;
using testing::secondQuestion;
using testing::SessionOptions;
using testing::VirtualTerminal;
using testing::waitForPrompt;

// The first answer is typed from here on; the prompt's blank is in column 60.
constexpr int fieldRow = 21;
// After n typed characters the cursor stands at 61 + n, so "12" leaves it in column 63. The cursor
// columns in the tables are counted this way.
constexpr int fieldColumn = 61;
// Where the first character of the number entry's message must stand.
constexpr ScreenPosition messagePlace{23, 16};

// The bytes the terminals send for the keys while the program leaves their
// cursor keys in normal mode. Where a terminal has its own sequence for a
// key, its terminfo entry names it.
constexpr const char* left = "\x1b[D";
constexpr const char* right = "\x1b[C";
constexpr const char* up = "\x1b[A";
constexpr const char* down = "\x1b[B";
constexpr const char* insert = "\x1b[2~";
constexpr const char* del = "\x1b[3~";
constexpr const char* esc = "\x1b"; // alone, so that it ends a chunk of typing
// Terminals differ in what the Backspace key sends, 0x7f or 0x08, so both bytes are tested.
constexpr const char* backspace = "\x7f";
constexpr const char* ctrlH = "\b";
// Home and End exist in two forms here; a case must use the form that belongs to its TERM value.
constexpr const char* xtermHome = "\x1b[H";
constexpr const char* xtermEnd = "\x1b[F";
constexpr const char* ctrlEnd = "\x1b[1;5F";
constexpr const char* vt220Home = "\x1b[1~"; // the Linux console and tmux
constexpr const char* vt220End = "\x1b[4~";

// The glyphs the terminal shows in the first answer's field.
std::u32string fieldGlyphs(const VirtualTerminal& terminal, std::size_t length) {
  // The caller's length decides how many blanks after the text are checked as well, which is how a
  // character that should have been erased is noticed. The field is read along one row only, so it
  // must end by the last column.
  std::u32string glyphs;
  for (std::size_t k = 0; k < length; ++k) {
    glyphs += terminal.cell(fieldRow, fieldColumn + static_cast<int>(k)).glyph;
  }
  return glyphs;
}

// Each chunk is typed once the program has answered the one before, as
// someone at the keyboard would; every chunk must make the program answer.
bool typeChunks(PtySession& session, const std::vector<std::string>& chunks) {
  // Stops at the first chunk that gets no answer. A key that changes nothing and rings no bell
  // cannot be a chunk of its own, as the wait would fail; the tables join it to the next key, as
  // in Del at the text end followed by "3".
  return std::ranges::all_of(chunks, [&session](const std::string& chunk) {
    session.type(chunk);
    return session.waitForResponse();
  });
}

// What the first answer comes to: the protected cell colour in the script at
// the end of the run, or the number entry's message.
struct Outcome {
  // Empty when the answer is expected to be rejected; the test then looks for the message instead.
  std::optional<int> protectedCell;
  // Only a view, so it must refer to text that outlives the case, such as a string literal.
  std::string_view message;
};

Outcome value(int protectedCell) {
  return {protectedCell, {}};
}

Outcome message(std::string_view text) {
  return {std::nullopt, text};
}

constexpr std::string_view numbersOnly = "Pick numbers only";

// One row of the key tables. Field, cursor column and bells describe the moment before Enter, the
// outcome what Enter leads to.
struct KeyCase {
  const char* name;
  const char* term;
  std::vector<std::string> chunks; // before Enter
  std::u32string field;            // from column 61, blanks included
  int cursorColumn;
  // Counted from the first prompt on, so bells rung earlier do not matter.
  std::ptrdiff_t bells;
  Outcome outcome;
};

// TERM is printed too, because the same case name occurs for several terminals.
std::ostream& operator<<(std::ostream& out, const KeyCase& keys) {
  return out << keys.name << " (TERM=" << keys.term << ")";
}

// GoogleTest allows no hyphen in a test name, so "xterm-256color" gives
// "xterm256color_LeftThenOverwrite". The terminal in front keeps names unique where one suite
// holds "HomeIsRefused" for both linux and tmux.
std::string keyCaseName(const ::testing::TestParamInfo<KeyCase>& info) {
  std::string term = info.param.term;
  std::erase(term, '-');
  return term + "_" + info.param.name;
}

// Not a ::testing::Test itself, so the suites can combine it with TestWithParam, which brings the
// one Test base they need.
class ScratchRun {
protected:
  // The files must be there before a session starts, or the program would ask for them instead of
  // showing the first question.
  ScratchRun() { folder.addPrerequisites(); }

  [[nodiscard]] SessionOptions options(const char* term) const {
    SessionOptions options;
    options.term = term;
    options.folder = folder.path();
    return options;
  }

  // Answers the remaining questions with their defaults and reads the script
  // the run leaves.
  ::testing::AssertionResult finishesWithScript(PtySession& session, const ColorSettings& expected) const {
    // Call it when the first answer has been accepted. It returns an AssertionResult because the
    // ASSERT macros work only in functions returning void, and so the reason for a failure still
    // reaches the test's output.
    if (!acceptDefaults(session)) {
      return ::testing::AssertionFailure() << "the dialogue stopped\n" << session.describe();
    }
    // The script is read only after the program has exited, so that it is not compared while still
    // being written.
    if (const ProcessEnd end = session.waitForExit(); end != ProcessEnd::exitedWith(0)) {
      return ::testing::AssertionFailure() << "ended with " << end << "\n" << session.describe();
    }
    if (folder.readFile("newcolor.in") != expectedScript(expected)) {
      return ::testing::AssertionFailure() << "another script than for protectedCell " << expected.protectedCell
                                           << ", protectedCursor " << expected.protectedCursor;
    }
    return ::testing::AssertionSuccess();
  }

  ScratchFolder folder;
};

class KeysAtTheFirstQuestionTest : public ScratchRun, public ::testing::TestWithParam<KeyCase> {};

// Keys as the terminal sends them, at the first colour question: what the
// field shows before Enter, the bells rung on the way, and what the answer
// comes to.
TEST_P(KeysAtTheFirstQuestionTest, EditTheAnswer) {
  const KeyCase& keys = GetParam();
  PtySession session(options(keys.term));
  const VirtualTerminal& terminal = session.terminal();
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  // The expected columns in the tables hold only if typing starts exactly here.
  ASSERT_EQ(terminal.cursor(), (ScreenPosition{fieldRow, fieldColumn}));
  const std::ptrdiff_t bellsBefore = bellsRung(session);

  ASSERT_TRUE(typeChunks(session, keys.chunks)) << session.describe();
  // The screen is checked before Enter, because the answer makes the dialogue move on.
  EXPECT_EQ(fieldGlyphs(terminal, keys.field.size()), keys.field) << session.describe();
  EXPECT_EQ(terminal.cursor(), (ScreenPosition{fieldRow, keys.cursorColumn}));
  EXPECT_TRUE(terminal.cursorVisible());
  EXPECT_EQ(bellsRung(session) - bellsBefore, keys.bells);

  session.type("\r");
  // The second question shows only that some number was accepted; which one it was is read from
  // the script at the end.
  if (keys.outcome.protectedCell) {
    ASSERT_TRUE(waitForPrompt(session, secondQuestion)) << session.describe();
    EXPECT_TRUE(finishesWithScript(session, ColorSettings{.protectedCell = *keys.outcome.protectedCell}));
  } else {
    ASSERT_TRUE(session.waitForText(keys.outcome.message)) << session.describe();
    EXPECT_EQ(terminal.find(keys.outcome.message), messagePlace);
  }
}

// In "InsInsertsInTheMiddle", "10" leaves the cursor in column 63, Left moves it to 62, and the
// inserted 2 pushes the 0 along: "120" with the cursor in 63. A tab from column 61 or 62 goes to
// 64, so the digit after it leaves the cursor in 65. Blanks before the number are accepted, as "
// 5" gives 5, but blanks inside it, as in "1  2", bring the message. Ctrl+S and Ctrl+Q must arrive
// as characters and not stop or restart the output; they show as the PC's glyphs for codes 19 and
// 17.
std::vector<KeyCase> xtermKeys() {
  return {
      {"LeftThenOverwrite", "xterm-256color", {"12", left, "5"}, U"15 ", 63, 0, value(15)},
      {"LeftStopsAtTheFieldStart",
       "xterm-256color",
       {"12", left, left, std::string(left) + "9"},
       U"92",
       62,
       0,
       value(92)},
      {"RightStopsAtTheTextEnd",
       "xterm-256color",
       {"1", left, right, std::string(right) + "2"},
       U"12 ",
       63,
       0,
       value(12)},
      {"InsInsertsInTheMiddle", "xterm-256color", {"10", left, insert, "2"}, U"120 ", 63, 0, value(120)},
      {"InsTwiceOverwritesAgain", "xterm-256color", {"10", left, insert, insert, "2"}, U"12 ", 63, 0, value(12)},
      {"LeftEndsInsertMode", "xterm-256color", {"100", left, insert, left, "2"}, U"120 ", 63, 0, value(120)},
      {"DelDeletesUnderTheCursor", "xterm-256color", {"123", left, left, del}, U"13 ", 62, 0, value(13)},
      {"DelAtTheTextEndDoesNothing", "xterm-256color", {"12", std::string(del) + "3"}, U"123", 64, 0, value(123)},
      {"CtrlEndErasesTheRest", "xterm-256color", {"1234", left, left, left, ctrlEnd}, U"1   ", 62, 0, value(1)},
      {"CtrlEErasesTheRest", "xterm-256color", {"1234", left, left, left, "\x05"}, U"1   ", 62, 0, value(1)},
      {"EndGoesToTheTextEnd", "xterm-256color", {"12", left, left, xtermEnd, "5"}, U"125", 64, 0, value(125)},
      {"CtrlNGoesToTheTextEnd", "xterm-256color", {"12", left, left, "\x0e", "5"}, U"125", 64, 0, value(125)},
      {"HomeIsRefused", "xterm-256color", {"12", xtermHome, "3"}, U"123", 64, 1, value(123)},
      {"UpAndDownAreRefused", "xterm-256color", {"1", up, down, "2"}, U"12 ", 63, 2, value(12)},
      {"EscBlanksTheTypedText", "xterm-256color", {"99", esc, "5"}, U"5 ", 62, 0, value(5)},
      {"EscBlanksAllOfItFromTheMiddle", "xterm-256color", {"123", left, left, esc, "7"}, U"7  ", 62, 0, value(7)},
      {"BackspaceAsDel", "xterm-256color", {"123", backspace}, U"12 ", 63, 0, value(12)},
      {"BackspaceAsCtrlHInTheMiddle", "xterm-256color", {"123", left, ctrlH}, U"13 ", 62, 0, value(13)},
      {"BackspaceAtTheFieldStartDoesNothing", "xterm-256color", {std::string(backspace) + "4"}, U"4 ", 62, 0, value(4)},
      {"TabFromColumn61", "xterm-256color", {"\t", "5"}, U"   5 ", 65, 0, value(5)},
      {"TabFromColumn62", "xterm-256color", {"1", "\t", "2"}, U"1  2 ", 65, 0, message(numbersOnly)},
      {"EnterTakesTheWholeLineFromTheFieldStart", "xterm-256color", {"12", left, left}, U"12 ", 61, 0, value(12)},
      {"CtrlBackslashMovesRight", "xterm-256color", {"12", left, left, "\x1c", "5"}, U"15 ", 63, 0, value(15)},
      {"CtrlBracketMovesLeft", "xterm-256color", {"12", "\x1d", "5"}, U"15 ", 63, 0, value(15)},
      {"CtrlSAndCtrlQAreTyped",
       "xterm-256color",
       {"1", "\x13", "\x11"},
       U"1\u203c\u25c4 ",
       64,
       0,
       message(numbersOnly)},
  };
}

// Repeats the cases whose bytes may depend on the terminal. Home and End use the other pair of
// sequences here, while the expected screens stay the same as for xterm.
std::vector<KeyCase> otherTerminalKeys() {
  return {
      {"HomeIsRefused", "linux", {"12", vt220Home, "3"}, U"123", 64, 1, value(123)},
      {"EndGoesToTheTextEnd", "linux", {"12", left, left, vt220End, "5"}, U"125", 64, 0, value(125)},
      {"InsInsertsInTheMiddle", "linux", {"10", left, insert, "2"}, U"120 ", 63, 0, value(120)},
      {"DelDeletesUnderTheCursor", "linux", {"123", left, left, del}, U"13 ", 62, 0, value(13)},
      {"BackspaceAsDel", "linux", {"123", backspace}, U"12 ", 63, 0, value(12)},
      {"EscBlanksTheTypedText", "linux", {"99", esc, "5"}, U"5 ", 62, 0, value(5)},
      {"HomeIsRefused", "tmux-256color", {"12", vt220Home, "3"}, U"123", 64, 1, value(123)},
      {"EndGoesToTheTextEnd", "tmux-256color", {"12", left, left, vt220End, "5"}, U"125", 64, 0, value(125)},
      {"CtrlEndErasesTheRest", "tmux-256color", {"1234", left, left, left, ctrlEnd}, U"1   ", 62, 0, value(1)},
      {"RightStopsAtTheTextEnd",
       "tmux-256color",
       {"1", left, right, std::string(right) + "2"},
       U"12 ",
       63,
       0,
       value(12)},
      {"BackspaceAsDel", "tmux-256color", {"123", backspace}, U"12 ", 63, 0, value(12)},
      {"EscBlanksTheTypedText", "tmux-256color", {"99", esc, "5"}, U"5 ", 62, 0, value(5)},
  };
}

// ValuesIn copies the cases, so the temporary vector may go away after this statement.
INSTANTIATE_TEST_SUITE_P(Xterm, KeysAtTheFirstQuestionTest, ::testing::ValuesIn(xtermKeys()), keyCaseName);
INSTANTIATE_TEST_SUITE_P(OtherTerminals, KeysAtTheFirstQuestionTest, ::testing::ValuesIn(otherTerminalKeys()),
                         keyCaseName);

// The name appears in the trace of a failure; the bytes are sent as one chunk.
struct RefusedKey {
  const char* name;
  const char* bytes;
};

// The parameter is the TERM value. One session per terminal takes the whole list of keys, so a key
// that spoiled the line would also disturb the checks after it.
class RefusedKeysTest : public ScratchRun, public ::testing::TestWithParam<const char*> {};

// In insert mode in the middle of a line, every refused key rings the bell
// once and leaves the screen, the cursor and insert mode as they were.
TEST_P(RefusedKeysTest, RingTheBellAndChangeNothing) {
  // GetParam() is a plain char pointer, so one side is made a string_view to compare the text and
  // not the addresses. Ctrl+J sends "\n" and is refused, while Enter sends "\r". The Alt+a literal
  // is split because "a" would otherwise be read as a further hex digit of the escape.
  const std::vector<RefusedKey> refused{
      {"Home", GetParam() == std::string_view("xterm-256color") ? xtermHome : vt220Home},
      {"Up", up},
      {"Down", down},
      {"Ctrl+Home", "\x1b[1;5H"},
      {"Ctrl+Left", "\x1b[1;5D"},
      {"Ctrl+Right", "\x1b[1;5C"},
      {"F1", GetParam() == std::string_view("linux") ? "\x1b[[A" : "\x1bOP"},
      {"PgUp", "\x1b[5~"},
      {"PgDn", "\x1b[6~"},
      {"Alt+a", "\x1b"
                "a"},
      {"Ctrl+B", "\x02"},
      {"Ctrl+F", "\x06"},
      {"Ctrl+J", "\n"},
      {"Ctrl+K", "\x0b"},
      {"Ctrl+L", "\x0c"},
      {"Ctrl+^", "\x1e"},
      {"Ctrl+_", "\x1f"},
      {"a character the PC lacks", "\u20ac"},
  };
  PtySession session(options(GetParam()));
  const VirtualTerminal& terminal = session.terminal();
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  // Leaves "10" in the field with the cursor on the 0, in column 62, and insert mode on.
  ASSERT_TRUE(typeChunks(session, {"10", left, insert})) << session.describe();

  for (const RefusedKey& key : refused) {
    SCOPED_TRACE(key.name);
    // The state is taken anew before each key, so a failure is charged to the key that caused it.
    const std::string screen = terminal.screenText();
    const ScreenPosition cursor = terminal.cursor();
    const auto shape = terminal.cursorShape();
    const std::ptrdiff_t bells = bellsRung(session);
    session.type(key.bytes);
    ASSERT_TRUE(session.waitForResponse()) << session.describe();
    // Exactly one bell: a sequence wrongly split into single bytes could ring more often or leave
    // its last characters in the field.
    EXPECT_EQ(bellsRung(session) - bells, 1);
    EXPECT_EQ(terminal.screenText(), screen);
    EXPECT_EQ(terminal.cursor(), cursor);
    EXPECT_EQ(terminal.cursorShape(), shape);
    EXPECT_TRUE(terminal.cursorVisible());
  }

  // Insert mode is proved by typing: the 2 gives "120" if it is still on, but would overwrite the
  // 0 and give "12" if a refused key had ended it.
  ASSERT_TRUE(typeChunks(session, {"2"})) << session.describe();
  EXPECT_EQ(fieldGlyphs(terminal, 4), U"120 ") << "still inserting";
  session.type("\r");
  ASSERT_TRUE(waitForPrompt(session, secondQuestion)) << session.describe();
  EXPECT_TRUE(finishesWithScript(session, ColorSettings{.protectedCell = 120}));
}

// Hyphens are not allowed in test names; the three terminals still have different names without
// them.
std::string terminalName(const ::testing::TestParamInfo<const char*>& term) {
  std::string name = term.param;
  std::erase(name, '-');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Terminals, RefusedKeysTest, ::testing::Values("xterm-256color", "linux", "tmux-256color"),
                         terminalName);

struct TypedAhead {
  const char* name;
  // When true, the bytes are sent right after the session is created, without waiting for a
  // prompt.
  bool beforeTheStart; // else at the first question, before it has been answered
  const char* bytes;
  // Empty means that the test waits for the program's exit instead of a question.
  std::string_view nextQuestion; // the one the typed keys lead to; none when they end the run
  // Answers not typed ahead are taken as defaults, so fields left out here keep their default
  // values.
  ColorSettings expected;
};

std::ostream& operator<<(std::ostream& out, const TypedAhead& typed) {
  return out << typed.name;
}

std::string typedAheadName(const ::testing::TestParamInfo<TypedAhead>& typed) {
  return typed.param.name;
}

class TypedAheadTest : public ScratchRun, public ::testing::TestWithParam<TypedAhead> {};

// Keys typed before a prompt is shown are its first keys, Enter included:
// also those typed right at the start, before the program has set the
// terminal's modes, while the shell's line settings still apply to them.
TEST_P(TypedAheadTest, KeysTypedEarlyAnswerTheNextPrompts) {
  const TypedAhead& typed = GetParam();
  PtySession session(options("xterm-256color"));
  if (!typed.beforeTheStart) {
    ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  }
  // The bytes go out in one piece with no wait between answers, unlike the chunks in the suites
  // above.
  session.type(typed.bytes);
  if (typed.nextQuestion.empty()) {
    ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
  } else {
    ASSERT_TRUE(waitForPrompt(session, typed.nextQuestion)) << session.describe();
  }
  // Counted from the start of the session, so a bell before the first prompt fails the test too.
  // Under the usual line settings an Enter typed early reaches the program as "\n", the byte that
  // is refused as Ctrl+J at a running prompt; here it must count as Enter.
  EXPECT_EQ(bellsRung(session), 0) << "no typed key refused";
  EXPECT_TRUE(finishesWithScript(session, typed.expected));
}

// In the second case "12", Left and "5" give 15, so a cursor key sent early must arrive whole. The
// third gives the five answers 1 to 5 and then "y" at the confirmation, which ends the run. In the
// last, 5 and 17 answer two questions and the third is shown.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypedAheadTest,
    ::testing::Values(TypedAhead{"FirstAnswerBeforeTheStart", true, "12\r", secondQuestion, {.protectedCell = 12}},
                      TypedAhead{
                          "AKeySequenceBeforeTheStart", true, "12\x1b[D5\r", secondQuestion, {.protectedCell = 15}},
                      TypedAhead{"TheWholeDialogueBeforeTheStart", true, "1\r2\r3\r4\r5\ry\r", {}, {1, 2, 3, 4, 5}},
                      TypedAhead{"TwoAnswersAtTheFirstQuestion",
                                 false,
                                 "5\r17\r",
                                 "Choose the Unprotected Data Cell Color",
                                 {.protectedCell = 5, .protectedCursor = 17}}),
    typedAheadName);

} // namespace
} // namespace colorsetup
