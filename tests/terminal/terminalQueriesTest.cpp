/*
 * Checks the exchange in which a terminal is asked for its colours and its replies settle the
 * colour mode. Reply strings go through takeAnswer into a TerminalAnswers, which showsPcColors,
 * hasBlackBackground and chooseColorMode then judge. Most tests need no terminal, since the
 * replies are literals or the answers are filled in directly. The last one opens pseudo-terminals
 * and a pipe, because reasonNotToAsk looks at real descriptors.
 */
#include "terminal/terminalQueries.h"

#include "support/terminalPalettes.h"
#include "terminal/ColorMode.h"

#include <array>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace colorsetup {
namespace {

using testing::cgaColors;
using testing::xtermColors;

// All the replies go into the same object in turn, as in one exchange, so a test can check what
// they add up to.
TerminalAnswers answersTo(const std::vector<std::string>& sent) {
  TerminalAnswers answers;
  for (const std::string& answer : sent) {
    takeAnswer(answer, answers);
  }
  return answers;
}

// An empty result means that the reply was not accepted for this entry. The entry must be an index
// into ownColors, as at() throws for any other.
std::optional<Rgb> colorFrom(const std::string& answer, int entry) {
  return answersTo({answer}).ownColors.at(static_cast<std::size_t>(entry));
}

TEST(TerminalQueries, ReadsTheColoursAsTerminalsSpellThem) {
  struct Spelling {
    std::string answer;
    std::optional<Rgb> rgb;
  };
  // A channel may have one to four hex digits and is scaled to eight bits: the single digit a is
  // 10 of 15, thus 170 or 0xAA, and 800 of fff becomes 0x80. The reply may end in BEL or in either
  // form of the string terminator. The rows with nullopt must leave the entry unset, among them a
  // reply with no terminator at all.
  const std::vector<Spelling> spellings{
      {"\x1b]4;3;rgb:cdcd/cdcd/0000\x1b\\", Rgb{0xCD, 0xCD, 0x00}},
      {"\x1b]4;3;rgb:aa/55/00\a", Rgb{0xAA, 0x55, 0x00}},
      {"\x9d"
       "4;3;rgb:a/5/0\x9c",
       Rgb{0xAA, 0x55, 0x00}},
      {"\x1b]4;3;rgb:fff/800/000\a", Rgb{0xFF, 0x80, 0x00}},
      {"\x1b]4;3;rgb:aa/55\a", std::nullopt},
      {"\x1b]4;3;rgb:aa/55/00/00\a", std::nullopt},
      {"\x1b]4;3;rgb:aa/55/zz\a", std::nullopt},
      {"\x1b]4;3;rgb:aaaaa/55/00\a", std::nullopt},
      {"\x1b]4;3;rgb:/55/00\a", std::nullopt},
      {"\x1b]4;3;#aa5500\a", std::nullopt},
      {"\x1b]4;3;rgb:aa/55/00", std::nullopt},
      {"\x1b]4;x3;rgb:aa/55/00\a", std::nullopt},
  };
  for (const Spelling& spelling : spellings) {
    EXPECT_EQ(colorFrom(spelling.answer, 3), spelling.rgb) << ::testing::PrintToString(spelling.answer);
  }
}

TEST(TerminalQueries, TakesEachAnswerForWhatItTells) {
  // Entry 255 only sets palette256, and 10 and 11 carry the default foreground and background.
  // Entries 999 and -1 must be dropped without touching the sixteen own colours.
  const TerminalAnswers answers =
      answersTo({"\x1b]4;255;rgb:eeee/eeee/eeee\x1b\\", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\",
                 "\x1b]11;rgb:0000/0000/0000\x1b\\", "\x1b]4;999;rgb:00/00/00\a", "\x1b]4;-1;rgb:00/00/00\a"});
  EXPECT_TRUE(answers.palette256);
  EXPECT_EQ(answers.foreground, (Rgb{255, 255, 255}));
  EXPECT_EQ(answers.background, (Rgb{0, 0, 0}));
  EXPECT_FALSE(answers.fenced);
  for (const auto& own : answers.ownColors) {
    EXPECT_FALSE(own.has_value()) << "an entry out of range is no colour of its own";
  }
  // The device attributes reply is what sets fenced, whatever parameters it lists; colour replies
  // leave it false.
  EXPECT_TRUE(answersTo({"\x1b[?64;1;2;6;22c"}).fenced);
  EXPECT_TRUE(answersTo({"\x1b[?1;2c"}).fenced);
  EXPECT_FALSE(answersTo({"\x1b]4;16;rgb:00/00/00\a"}).palette256) << "only the entry asked for counts";
}

// Every palette entry in one query, each with its own "?", so that each is
// answered; then the default colours; the device attributes last.
TEST(TerminalQueries, AsksForEveryColourAndEndsWithTheDeviceAttributes) {
  const std::string queries = terminalQueries();
  // Entry 255 comes first, whose answer sets palette256, then 0 to 15, which fill ownColors.
  EXPECT_EQ(queries, "\x1b]4;255;?;0;?;1;?;2;?;3;?;4;?;5;?;6;?;7;?;8;?;9;?;10;?;11;?;12;?;13;?;14;?;15;?\x1b\\"
                     "\x1b]10;?\x1b\\\x1b]11;?\x1b\\\x1b[c");
  EXPECT_EQ(queries.find('\a'), std::string::npos) << "a bell where nobody takes the query would ring";
}

// The sixteen in the ANSI order, from an RGB value each.
TerminalAnswers withOwnColors(const std::array<std::uint32_t, 16>& colors) {
  TerminalAnswers answers;
  for (std::size_t i = 0; i < colors.size(); ++i) {
    // 0xAA5500 gives 170, 85 and 0. Red needs no mask, because the values have nothing above their
    // 24 bits.
    answers.ownColors.at(i) = Rgb{static_cast<int>(colors.at(i) >> 16U), static_cast<int>(colors.at(i) >> 8U & 0xFFU),
                                  static_cast<int>(colors.at(i) & 0xFFU)};
  }
  return answers;
}

// The Linux console's palette: the PC's within a few steps.
constexpr std::array<std::uint32_t, 16> nearCga{0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA,
                                                0x00AAAA, 0xAAAAAA, 0x555555, 0xFF5555, 0x55FF55, 0xFFFF55,
                                                0x5555FF, 0xFF55FF, 0x55FFFF, 0xF5FAFF};

TEST(TerminalQueries, ThePcsColoursAreThoseWithinTenOfEachChannel) {
  EXPECT_TRUE(showsPcColors(withOwnColors(cgaColors)));
  // The last entry, 0xF5FAFF, has red 245, exactly ten below full white, so the limit itself still
  // counts as a match.
  EXPECT_TRUE(showsPcColors(withOwnColors(nearCga)));
  EXPECT_FALSE(showsPcColors(withOwnColors(xtermColors)));
  std::array<std::uint32_t, 16> brownOff = cgaColors;
  brownOff.at(3) = 0xAA6000; // eleven off in green
  EXPECT_FALSE(showsPcColors(withOwnColors(brownOff)));
  // One entry without an answer is enough for a no, even when the other fifteen match.
  TerminalAnswers oneUntold = withOwnColors(cgaColors);
  oneUntold.ownColors.at(15).reset();
  EXPECT_FALSE(showsPcColors(oneUntold));

  // Black has the same tolerance of ten in each channel, so 10,10,10 passes while a single 11 in
  // green does not.
  for (const auto& [background, black] : {std::pair{Rgb{0, 0, 0}, true}, std::pair{Rgb{10, 10, 10}, true},
                                          std::pair{Rgb{0, 11, 0}, false}, std::pair{Rgb{255, 255, 255}, false}}) {
    TerminalAnswers answers;
    answers.background = background;
    EXPECT_EQ(hasBlackBackground(answers), black) << background.red << "," << background.green;
  }
  // With no answer about the background, it is not taken for black.
  EXPECT_FALSE(hasBlackBackground({}));
}

// The colour form for what the description and the terminal said.
TEST(TerminalQueries, TheAnswersChooseTheForm) {
  using enum ColorMode;
  TerminalAnswers with256;
  with256.palette256 = true;
  TerminalAnswers cga256 = withOwnColors(cgaColors);
  cga256.palette256 = true;
  TerminalAnswers xterm256 = withOwnColors(xtermColors);
  xterm256.palette256 = true;
  const TerminfoColors xterm8{.colors = 8};
  const TerminfoColors direct{.colors = 1 << 24, .rgbFlag = true};
  struct Case {
    const char* what;
    ColorMode requested;
    TerminfoColors terminfo;
    TerminalAnswers answers;
    ColorMode expected;
  };
  // The rows fix an order of precedence. A requested mode wins over everything, then the PC's
  // colours give colors16 even where 256 or 24-bit colour is on offer. Without them a
  // direct-colour description gives trueColor, and an answered palette lifts an 8-colour
  // description to palette256.
  const std::vector<Case> cases{
      {"TERM=xterm, the palette answered", automatic, xterm8, xterm256, palette256},
      {"TERM=xterm, nothing answered", automatic, xterm8, {}, colors8},
      {"TERM=xterm, a CGA theme", automatic, xterm8, withOwnColors(cgaColors), colors16},
      {"TERM=xterm, a CGA theme and the palette", automatic, xterm8, cga256, colors16},
      {"xterm's own 16 on a 16-colour entry", automatic, {.colors = 16}, withOwnColors(xtermColors), colors16},
      {"24-bit and a CGA theme", automatic, direct, cga256, colors16},
      {"24-bit and xterm's own", automatic, direct, xterm256, trueColor},
      {"a mode asked for", colors8, xterm8, cga256, colors8},
      {"256 asked for", palette256, xterm8, {}, palette256},
  };
  for (const Case& c : cases) {
    // The third argument stays at its default, so that only the request, the description and the
    // answers decide.
    EXPECT_EQ(chooseColorMode(c.requested, c.terminfo, {}, c.answers).mode, c.expected) << c.what;
  }
}

// Owns both ends of a pseudo-terminal for the length of a test. Copying and moving are deleted so
// that each descriptor is closed by one object only.
class PseudoTerminal {
public:
  PseudoTerminal() {
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
      // ADD_FAILURE is used because the ASSERT macros return from the function, which a
      // constructor does not allow.
      ADD_FAILURE() << "no pseudo-terminal";
    }
  }
  ~PseudoTerminal() {
    close(master_);
    close(slave_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;
  PseudoTerminal(PseudoTerminal&&) = delete;
  PseudoTerminal& operator=(PseudoTerminal&&) = delete;
  // The slave end is the one that behaves as a program's terminal; the master is held open behind
  // it.
  [[nodiscard]] int fd() const { return slave_; }

private:
  int master_ = -1;
  int slave_ = -1;
};

// Only a terminal that reads control strings, and reads the keyboard where
// it is written to, is asked; the console and a mode given are covered by
// the end-to-end tests.
TEST(TerminalQueries, AsksOnlyWhereTheAnswerComesBackOnTheInput) {
  const PseudoTerminal one;
  const PseudoTerminal other;
  // A second descriptor for the same terminal, with another number: the next check passes only if
  // terminals are compared rather than descriptor numbers. O_NOCTTY keeps the open from making it
  // the controlling terminal.
  const int reopened = open(ttyname(one.fd()), O_RDWR | O_NOCTTY);
  ASSERT_GE(reopened, 0);
  EXPECT_EQ(reasonNotToAsk(true, ColorMode::automatic, one.fd(), reopened), "");
  // The third argument is the input and the fourth the output. Both are terminals here, but an
  // answer would arrive at the other one.
  EXPECT_EQ(reasonNotToAsk(true, ColorMode::automatic, one.fd(), other.fd()),
            "standard input is not the terminal written to");
  EXPECT_NE(reasonNotToAsk(false, ColorMode::automatic, one.fd(), one.fd()), "");
  EXPECT_NE(reasonNotToAsk(true, ColorMode::palette256, one.fd(), one.fd()), "");
  std::array<int, 2> pipeEnds{};
  ASSERT_EQ(pipe(pipeEnds.data()), 0);
  // Neither end of a pipe is a terminal, so there is nobody to ask.
  EXPECT_NE(reasonNotToAsk(true, ColorMode::automatic, pipeEnds[0], pipeEnds[1]), "");
  EXPECT_EQ(reasonNotToAsk(true, ColorMode::automatic, pipeEnds[0], one.fd()),
            "standard input is not a terminal, so no answer could be read");
  // The pseudo-terminals close their own ends, so only the descriptors opened by hand are left to
  // close.
  for (const int fd : {reopened, pipeEnds[0], pipeEnds[1]}) {
    close(fd);
  }
}

} // namespace
} // namespace colorsetup
