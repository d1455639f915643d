#include "terminal/CapabilityFillings.h"

#include "terminal/escapeText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace colorsetup {
namespace {

const std::string cursorAddress = "\x1b[%i%p1%d;%p2%dH";
const std::string rowAddress = "\x1b[%i%p1%dd";
const std::string foreground = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";

std::string expectedAddress(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// Asked again and again, interleaved, as the painter asks while it weighs its
// plans: each answer belongs to its own capability and parameters, and a
// filling kept at the start is still where it was, and still right, after
// many more were added.
TEST(CapabilityFillings, KeepsEachFillingWithItsOwnTextWhereItWas) {
  const CapabilityFillings addresses(cursorAddress);
  const CapabilityFillings rows(rowAddress);
  const CapabilityFillings colors(foreground);
  struct Case {
    const CapabilityFillings& fillings;
    int first;
    int second;
    const char* expected;
  };
  const Case cases[] = {
      {addresses, 0, 0, "\x1b[1;1H"},     {addresses, 0, 1, "\x1b[1;2H"}, {addresses, 1, 0, "\x1b[2;1H"},
      {addresses, 23, 79, "\x1b[24;80H"}, {rows, 0, 0, "\x1b[1d"},        {rows, 23, 0, "\x1b[24d"},
      {colors, 1, 0, "\x1b[31m"},         {colors, 9, 0, "\x1b[91m"},     {colors, 231, 0, "\x1b[38;5;231m"},
  };
  std::vector<const CapabilityFillings::Filling*> first;
  for (const Case& c : cases) {
    first.push_back(c.fillings.kept(c.first, c.second));
    ASSERT_NE(first.back(), nullptr) << c.expected;
  }
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      ASSERT_EQ(addresses.text(row, column), expectedAddress(row, column));
    }
  }
  for (int round = 0; round < 2; ++round) {
    for (std::size_t k = 0; k < std::size(cases); ++k) {
      const Case& c = cases[k];
      EXPECT_EQ(c.fillings.kept(c.first, c.second), first[k]) << c.expected;
      EXPECT_EQ(first[k]->text, c.expected);
      EXPECT_EQ(c.fillings.text(c.first, c.second), c.expected) << "round " << round;
    }
    EXPECT_EQ(rows.text(4), "\x1b[5d");
    EXPECT_EQ(colors.text(4), "\x1b[34m");
  }
}

// A window far larger than 80x25 has more places than are kept, and
// parameters beyond the kept ones: those are filled afresh, and right.
TEST(CapabilityFillings, FillsEveryPlaceOfAHugeWindowRightTwice) {
  const CapabilityFillings addresses(cursorAddress);
  int kept = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int row = 0; row < 300; row += 3) {
      for (int column = 0; column < 1000; column += 7) {
        ASSERT_EQ(addresses.text(row, column), expectedAddress(row, column)) << "pass " << pass;
        const CapabilityFillings::Filling* filling = addresses.kept(row, column);
        if (filling != nullptr) {
          ++kept;
          ASSERT_EQ(filling->text, expectedAddress(row, column));
        }
      }
    }
  }
  EXPECT_GT(kept, 0);
  EXPECT_EQ(addresses.kept(10, 300), nullptr);
  EXPECT_EQ(addresses.kept(-1, 0), nullptr);
}

// Each filling kept is what the library fills in, whichever way it was made:
// for the forms that are filled without the library and those that are not,
// on their own and in the capabilities of descriptions of many kinds.
TEST(CapabilityFillings, FillsAsTheLibraryDoes) {
  std::vector<std::string> capabilities{
      "plain bytes",
      "\x1b[%i%p1%d;%p2%dH",
      "%p1%i%d;%p2%d", // pushed before the one more
      "%i%i%p2%d",     // two more
      "%p2%p1%d;%d",   // popped in the other order
      "100%%%p1%d%%",  // a percent sign among numbers
      "%%p1%d",        // which is no push
      "%d%d",          // popped with nothing pushed
      "%p1%d%",        // a lone percent sign at the end
      "%p1%02d",       // a width
      "%p1%c",         // a character
      "%p1%{1}%+%d",   // arithmetic
      "%p1%d%p1%d",    // one parameter twice
      "\x1b[%?%p1%{8}%<%t3%p1%d%e38;5;%p1%d%;m",
  };
  const char* terminals[] = {"xterm-256color", "xterm-direct", "tmux-256color", "linux", "kitty",  "d220-dg",
                             "scoansi",        "cons25",       "emu",           "rxvt",  "beterm", "putty"};
  std::vector<TerminalCapabilities> descriptions;
  for (const char* terminal : terminals) {
    descriptions.push_back(loadCapabilities(terminal, ColorEnvironment{""}));
  }
  for (const TerminalCapabilities& d : descriptions) {
    for (const std::string* counted :
         {&d.cursorAddress, &d.columnAddress, &d.rowAddress, &d.cursorLeftBy, &d.cursorRightBy, &d.cursorUpBy,
          &d.cursorDownBy, &d.eraseCharacters, &d.scrollRegion, &d.scrollForwardBy, &d.deleteLines, &d.insertLines,
          &d.repeatCharacter, &d.foreground, &d.background, &d.cursorShape}) {
      if (!counted->empty()) {
        capabilities.push_back(*counted);
      }
    }
  }
  for (const std::string& capability : capabilities) {
    const CapabilityFillings fillings(capability);
    for (const int second : {0, 1, 9, 10, 99, 100, 255}) {
      for (int first = 0; first < 40; ++first) {
        const CapabilityFillings::Filling* filling = fillings.kept(first, second);
        ASSERT_NE(filling, nullptr) << escapeText(capability);
        ASSERT_EQ(filling->text, withParameters(capability, first, second))
            << escapeText(capability) << " with " << first << ", " << second;
      }
    }
  }
}

// A static variable carries over from one filling to the next, so the same
// parameters need not give the same text: none is kept.
TEST(CapabilityFillings, KeepsNoFillingOfACapabilityWithStaticVariables) {
  const std::string alternates = "%?%gA%t1%{0}%e0%{1}%;%PA";
  const CapabilityFillings fillings(alternates);
  EXPECT_EQ(fillings.kept(0), nullptr);
  const std::string first = fillings.text(0);
  EXPECT_NE(fillings.text(0), first);
  EXPECT_EQ(fillings.text(0), first);
}

// A filling that puts a parameter in as a byte may hold line feeds, which
// weigh two where the line settings turn them into CR LF.
TEST(CapabilityFillings, WeighsAFillingAsTheTerminalReceivesIt) {
  const std::string asBytes = "\x1b=%p1%c%p2%c";
  const CapabilityFillings fillings(asBytes);
  const CapabilityFillings::Filling* filling = fillings.kept('\n', '\n');
  ASSERT_NE(filling, nullptr);
  EXPECT_EQ(filling->text, "\x1b=\n\n");
  EXPECT_EQ(filling->weight(LineFeed::toNextRowStart), 6U);
  EXPECT_EQ(filling->weight(LineFeed::down), 4U);
  EXPECT_EQ(filling->weight(LineFeed::unknown), 4U);
}

} // namespace
} // namespace colorsetup
