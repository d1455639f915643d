#include "Dialogue.h"
#include "PtySession.h"
#include "ScratchFolder.h"
#include "VirtualTerminal.h"
#include "support/dialogueTexts.h"
#include "support/terminalPalettes.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {
namespace {

using namespace std::chrono_literals;
using testing::bellsRung;
using testing::cgaColors;
using testing::firstQuestion;
using testing::ProcessEnd;
using testing::PtySession;
using testing::ReceivedColor;
using testing::ScratchFolder;
using testing::SessionOptions;
using testing::VirtualTerminal;
using testing::waitForPrompt;
using testing::xtermColors;

using Kind = ReceivedColor::Kind;

std::string rgbText(std::uint32_t rgb) {
  std::array<char, 32> text{};
  (void)std::snprintf(text.data(), text.size(), "rgb:%02x%02x/%02x%02x/%02x%02x", rgb >> 16U & 0xFFU,
                      rgb >> 16U & 0xFFU, rgb >> 8U & 0xFFU, rgb >> 8U & 0xFFU, rgb & 0xFFU, rgb & 0xFFU);
  return text.data();
}

// A terminal that answers as xterm does, for the entries it has.
struct Palette {
  const std::array<std::uint32_t, 16>* own = nullptr; // nothing: it tells none of its own 16
  bool has256 = false;
  std::uint32_t background = 0x000000;
};

std::string paletteEntryAnswer(const Palette& palette, int entry) {
  const std::string head = "\x1b]4;" + std::to_string(entry) + ";";
  if (entry < 16 && palette.own != nullptr) {
    return head + rgbText(palette.own->at(static_cast<std::size_t>(entry))) + "\x1b\\";
  }
  return entry >= 16 && palette.has256 ? head + "rgb:eeee/eeee/eeee\x1b\\" : "";
}

// A palette query names entries each followed by "?", and each is answered
// on its own, in the order asked.
std::string answerFrom(const Palette& palette, std::string_view command) {
  if (command == "11;?") {
    return "\x1b]11;" + rgbText(palette.background) + "\x1b\\";
  }
  if (!command.starts_with("4;")) {
    return {};
  }
  std::string answers;
  std::istringstream items{std::string(command.substr(2))};
  for (std::string entry, question; std::getline(items, entry, ';') && std::getline(items, question, ';');) {
    if (question == "?") {
      answers += paletteEntryAnswer(palette, std::stoi(entry));
    }
  }
  return answers;
}

// The chart's 96 is on brown, its 14 yellow on black: a PC colour that an
// 8-colour xterm shows as a yellow, and a bright one it shows as bold.
struct QueryCase {
  const char* name;
  const char* term;
  Palette palette;
  const char* colorMode = nullptr;
  ReceivedColor brownBackground;
  ReceivedColor yellowForeground;
};

std::ostream& operator<<(std::ostream& out, const QueryCase& c) {
  return out << c.name;
}

class TerminalQueryTest : public ::testing::TestWithParam<QueryCase> {
protected:
  void SetUp() override { folder.addPrerequisites(); }
  ScratchFolder folder;
};

TEST_P(TerminalQueryTest, TheAnswersChooseTheColours) {
  const QueryCase& c = GetParam();
  SessionOptions options = testing::sessionIn(folder.path());
  options.term = c.term;
  if (c.colorMode != nullptr) {
    options.command.emplace_back(std::string("--color-mode=") + c.colorMode);
  }
  const Palette palette = c.palette;
  options.commandAnswers = [palette](std::string_view command) { return answerFrom(palette, command); };
  PtySession session(options);
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  EXPECT_EQ(session.terminal().receivedColors(18, 19).background, c.brownBackground) << "the chart's 96";
  EXPECT_EQ(session.terminal().receivedColors(12, 75).foreground, c.yellowForeground) << "the chart's 14";
}

constexpr ReceivedColor index(std::uint32_t entry) {
  return {Kind::index, entry};
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TerminalQueryTest,
    ::testing::Values(QueryCase{"xtermWith256", "xterm", {&xtermColors, true}, nullptr, index(130), index(227)},
                      QueryCase{"xtermSilentOnColours", "xterm", {}, nullptr, index(3), index(3)},
                      QueryCase{"xtermWithCgaTheme", "xterm", {&cgaColors, false}, nullptr, index(3), index(11)},
                      QueryCase{
                          "cgaThemeOverThe256Cube", "xterm-256color", {&cgaColors, true}, nullptr, index(3), index(11)},
                      QueryCase{"theModeAskedForOverrides", "xterm", {&cgaColors, true}, "8", index(3), index(3)},
                      QueryCase{"xterm256Unanswered", "xterm-256color", {}, nullptr, index(130), index(227)}),
    [](const ::testing::TestParamInfo<QueryCase>& shown) { return std::string(shown.param.name); });

bool sentQueries(const PtySession& session) {
  const std::string& output = session.terminalOutput();
  return output.find("\x1b]4;") != std::string::npos || output.find("\x1b[c") != std::string::npos;
}

class TerminalQueryPlaceTest : public ::testing::Test {
protected:
  void SetUp() override { folder.addPrerequisites(); }
  ScratchFolder folder;
};

// Where asking could show the questions as text, or is not needed, nothing
// is asked at all.
TEST_F(TerminalQueryPlaceTest, AsksNothingOnTheConsoleOrWithAModeGiven) {
  struct Place {
    const char* term;
    const char* argument;
    bool asks;
  };
  for (const Place place : {Place{"linux", nullptr, false}, Place{"ansi", nullptr, false},
                            Place{"xterm-256color", "--color-mode=256", false},
                            Place{"xterm", "--color-mode=auto", true}, Place{"xterm", nullptr, true}}) {
    SessionOptions options = testing::sessionIn(folder.path());
    options.term = place.term;
    if (place.argument != nullptr) {
      options.command.emplace_back(place.argument);
    }
    PtySession session(options);
    ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
    EXPECT_EQ(sentQueries(session), place.asks) << place.term << " " << (place.argument ? place.argument : "");
  }
}

// A terminal that answers nothing, not even the device attributes, holds the
// start-up only for the bound of the wait.
TEST_F(TerminalQueryPlaceTest, ASilentTerminalHoldsTheStartOnlyBriefly) {
  SessionOptions options = testing::sessionIn(folder.path());
  options.term = "xterm";
  options.silentTerminal = true;
  const auto start = std::chrono::steady_clock::now();
  PtySession session(options);
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(sentQueries(session));
  EXPECT_LT(took, 2s) << "the wait for answers is bounded";
  EXPECT_EQ(session.terminal().receivedColors(12, 75).foreground, index(3)) << "8 colours, as the description says";
}

// A multiplexer answers the device attributes itself at once and passes the
// colour queries on, so their answers come after the fence: more of them
// than one read takes. They are no keys, and the first screen still shows.
TEST_F(TerminalQueryPlaceTest, AnswersAfterTheFenceKeepNoScreenBack) {
  SessionOptions options = testing::sessionIn(folder.path());
  options.term = "xterm";
  options.commandAnswers = [](std::string_view command) {
    if (command != "11;?") {
      return std::string();
    }
    std::string late = "\x1b[?1;2c";
    for (int entry = 0; entry < 16; ++entry) {
      late += "\x1b]4;" + std::to_string(entry) + ";rgb:cdcd/cdcd/0000\x1b\\";
    }
    return late;
  };
  PtySession session(options);
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  EXPECT_EQ(session.terminal().receivedColors(12, 75).foreground, index(3)) << "8 colours: nothing came in time";
  EXPECT_EQ(bellsRung(session), 0);
}

// Keys typed while the program waits for the answers come after them, in
// order; answers that come after the wait, or make no sense, show nowhere and
// type nothing.
TEST_F(TerminalQueryPlaceTest, KeysTypedDuringTheWaitStayAndStrayAnswersVanish) {
  struct Timing {
    const char* what;
    std::chrono::milliseconds replyDelay;
    std::string extra; // sent among the answers
  };
  const Palette xterm{&xtermColors, true};
  for (const Timing& timing :
       {Timing{"answers during the wait", 100ms, {}}, Timing{"answers after the wait", 600ms, {}},
        Timing{"a partial answer", 50ms, "\x1b]4;3;rgb:cd"},
        Timing{"absurd answers", 50ms,
               "\x1b]4;999;rgb:zz/zz/zz\x1b\\\x1b]10;nonsense\a\x1b[?1;2\x1b]4;1;rgb:1/2\x1b\\"}}) {
    SessionOptions options = testing::sessionIn(folder.path());
    options.term = "xterm";
    options.replyDelay = timing.replyDelay;
    options.commandAnswers = [xterm, extra = timing.extra](std::string_view command) {
      return answerFrom(xterm, command) + (command == "11;?" ? extra : "");
    };
    PtySession session(options);
    session.type("12");
    ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << timing.what << "\n" << session.describe();
    session.type("3");
    ASSERT_TRUE(session.waitForText("123")) << timing.what << "\n" << session.describe();
    // Long enough for the late answers to have come and been read.
    (void)session.waitFor([] { return false; }, 800ms);
    EXPECT_EQ(session.terminal().rowText(21).substr(60, 8), "123     ") << timing.what << "\n" << session.describe();
    EXPECT_EQ(bellsRung(session), 0) << timing.what;
  }
}

// --check-terminal shows the 16 colours as the dialogue would draw them,
// says why, and ends with the one hint where a colour is off.
struct CheckCase {
  const char* name;
  const char* term;
  Palette palette;
  bool silent;
  const char* colorMode;
  std::vector<std::string_view> told; // each somewhere in the report
  const char* hint;                   // nothing: no colour is off
  ReceivedColor brownSwatch;
};

std::ostream& operator<<(std::ostream& out, const CheckCase& c) {
  return out << c.name;
}

class CheckTerminalTest : public ::testing::TestWithParam<CheckCase> {};

int rowWith(const VirtualTerminal& terminal, std::string_view text) {
  for (int row = 0; row < terminal.rows(); ++row) {
    if (terminal.rowText(row).find(text) != std::string::npos) {
      return row;
    }
  }
  return -1;
}

TEST_P(CheckTerminalTest, SaysWhatTheTerminalToldAndWhatWasChosen) {
  const CheckCase& c = GetParam();
  const ScratchFolder folder; // none of the dialogue's files: it is not run
  SessionOptions options = testing::sessionIn(folder.path());
  options.rows = 40;
  options.term = c.term;
  options.silentTerminal = c.silent;
  options.command.emplace_back("--check-terminal");
  if (c.colorMode != nullptr) {
    options.command.emplace_back(std::string("--color-mode=") + c.colorMode);
  }
  const Palette palette = c.palette;
  options.commandAnswers = [palette](std::string_view command) { return answerFrom(palette, command); };
  PtySession session(options);
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
  const std::string screen = session.terminal().screenText();
  for (const std::string_view told : c.told) {
    EXPECT_NE(screen.find(told), std::string::npos) << told << "\n" << screen;
  }
  const std::string_view hintStart = "Some colours cannot be shown as the PC's: try ";
  const std::size_t hintAt = screen.find(hintStart);
  if (c.hint == nullptr) {
    EXPECT_EQ(hintAt, std::string::npos) << screen;
  } else {
    ASSERT_NE(hintAt, std::string::npos) << screen;
    EXPECT_EQ(screen.substr(hintAt + hintStart.size(), std::string_view(c.hint).size() + 2),
              std::string(c.hint) + ".\n");
  }
  // Lines an 80-column terminal shows whole, escape sequences aside.
  std::size_t shown = 0;
  for (std::size_t at = 0; at < session.terminalOutput().size(); ++at) {
    const char byte = session.terminalOutput()[at];
    if (byte == '\x1b') {
      at = session.terminalOutput().find_first_of("ABCDEFGHJKLMhlmrsu", at + 2);
      continue;
    }
    shown = byte == '\n' ? 0 : shown + 1;
    EXPECT_LE(shown, 80U) << screen;
  }
  const int brownRow = rowWith(session.terminal(), " 6 brown ");
  ASSERT_GE(brownRow, 0) << screen;
  EXPECT_EQ(session.terminal().receivedColors(brownRow, 4).background, c.brownSwatch) << screen;
}

INSTANTIATE_TEST_SUITE_P(
    Reports, CheckTerminalTest,
    ::testing::Values(
        CheckCase{"xtermWithout256",
                  "xterm",
                  {&xtermColors, false},
                  false,
                  nullptr,
                  {"TERM=xterm: 8 colours", "16 of its own 16 colours", "the description has 8 colours",
                   "#AA5500  #CDCD00  120/255 off: shown as yellow"},
                  "TERM=xterm-256color",
                  index(3)},
        CheckCase{"xtermWith256",
                  "xterm",
                  {&xtermColors, true},
                  false,
                  nullptr,
                  {"a 256-colour palette", "because the terminal answered for an entry of its 256-colour palette",
                   "#AA5500  #AF5F00\n"},
                  nullptr,
                  index(130)},
        CheckCase{"cgaTheme",
                  "xterm-256color",
                  {&cgaColors, true},
                  false,
                  nullptr,
                  {"because the terminal's own 16 colours are the PC's within 10/255", "#AA5500  #AA5500\n"},
                  nullptr,
                  index(3)},
        CheckCase{"silent",
                  "xterm",
                  {},
                  true,
                  nullptr,
                  {"did not answer at all", "not told"},
                  "TERM=xterm-256color",
                  index(3)},
        CheckCase{
            "modeGiven",
            "xterm",
            {&xtermColors, true},
            false,
            "16",
            {"Not asked, because\n  a colour mode was given with --color-mode", "because asked for with --color-mode"},
            "--color-mode=256",
            index(3)},
        CheckCase{"screenNotAsked",
                  "screen",
                  {&xtermColors, true},
                  false,
                  nullptr,
                  {"Not asked, because\n  its description shows no control string\n"},
                  "TERM=screen-256color",
                  index(3)}),
    [](const ::testing::TestParamInfo<CheckCase>& shown) { return std::string(shown.param.name); });

// A report asked for with its output in a pipe goes there whole; the
// questions go to the terminal on standard input, which answers there, and
// where there is no terminal to read answers from, the report says so and
// still tells the description and the colours that follow from it.
struct RedirectedCase {
  const char* name;
  bool inputIsTerminal;
  bool silent;
  std::vector<std::string_view> told; // each somewhere in the report
};

TEST(CheckTerminalRedirectedTest, ReportsOnStandardOutputWhateverItIs) {
  for (const RedirectedCase& c :
       {RedirectedCase{"answered",
                       true,
                       false,
                       {"TERM=xterm: 8 colours", "Asked: the terminal told\n", "16 of its own 16 colours",
                        "Colours: the nearest entries of the 256-colour palette,", "#AA5500  #AF5F00\n"}},
        RedirectedCase{"silent",
                       true,
                       true,
                       {"Asked: the terminal did not answer at all within the wait.\n",
                        "Colours: the terminal's own 8 colours", "not told"}},
        RedirectedCase{"noTerminal",
                       false,
                       false,
                       {"TERM=xterm: 8 colours",
                        "Not asked, because\n  standard input is not a terminal, so no answer could be read.\n",
                        "Colours: the terminal's own 8 colours", "because the description has 8 colours",
                        "Some colours cannot be shown as the PC's: try TERM=xterm-256color.\n"}}}) {
    const ScratchFolder folder;
    SessionOptions options = testing::sessionIn(folder.path());
    options.term = "xterm";
    options.inputIsTerminal = c.inputIsTerminal;
    options.outputIsTerminal = false;
    options.errorsToTerminal = false;
    options.silentTerminal = c.silent;
    options.commandAnswers = [](std::string_view command) { return answerFrom({&xtermColors, true}, command); };
    options.command.emplace_back("--check-terminal");
    PtySession session(options);
    ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << c.name << "\n" << session.describe();
    const std::string& report = session.pipedOutput();
    for (const std::string_view told : c.told) {
      EXPECT_NE(report.find(told), std::string::npos) << c.name << ": " << told << "\n" << report;
    }
    EXPECT_EQ(session.pipedErrors(), "") << c.name;
    // The terminal gets the questions where it can answer them, and nothing of the report.
    const std::string& toTerminal = session.terminalOutput();
    EXPECT_EQ(toTerminal.find("\x1b]4;255;?;0;?") != std::string::npos, c.inputIsTerminal) << c.name;
    EXPECT_EQ(toTerminal.find("TERM="), std::string::npos) << c.name << "\n" << toTerminal;
    EXPECT_EQ(session.lineSettings(), session.lineSettingsAtStart()) << c.name;
  }
}

} // namespace
} // namespace colorsetup
