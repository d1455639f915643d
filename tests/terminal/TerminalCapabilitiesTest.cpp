#include "terminal/TerminalCapabilities.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace colorsetup {
namespace {

constexpr const char* cursorAddress = "\x1b[%i%p1%d;%p2%dH";
constexpr const char* rowAddress = "\x1b[%i%p1%dd";
constexpr const char* foreground = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";

std::string expectedAddress(int row, int column) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

// Asked again and again, interleaved, as the painter asks while it weighs its
// plans: each answer belongs to its own capability and parameters.
TEST(WithParameters, AnswersEachCapabilityAndParametersWithTheirOwnSequence) {
  struct Case {
    std::string capability;
    int first;
    int second;
    const char* expected;
  };
  const Case cases[] = {
      {cursorAddress, 0, 0, "\x1b[1;1H"},     {cursorAddress, 0, 1, "\x1b[1;2H"},
      {cursorAddress, 1, 0, "\x1b[2;1H"},     {cursorAddress, 23, 79, "\x1b[24;80H"},
      {rowAddress, 0, 0, "\x1b[1d"},          {rowAddress, 23, 0, "\x1b[24d"},
      {foreground, 1, 0, "\x1b[31m"},         {foreground, 9, 0, "\x1b[91m"},
      {foreground, 231, 0, "\x1b[38;5;231m"},
  };
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : cases) {
      EXPECT_EQ(withParameters(c.capability, c.first, c.second), c.expected) << "round " << round;
    }
    EXPECT_EQ(withParameters(rowAddress, 4), "\x1b[5d");
    EXPECT_EQ(withParameters(foreground, 4), "\x1b[34m");
  }
}

// A window far larger than 80x25 has more places than are kept formatted.
TEST(WithParameters, FillsEveryPlaceOfAHugeWindowRightTwice) {
  for (int pass = 0; pass < 2; ++pass) {
    for (int row = 0; row < 300; row += 3) {
      for (int column = 0; column < 1000; column += 7) {
        ASSERT_EQ(withParameters(cursorAddress, row, column), expectedAddress(row, column)) << "pass " << pass;
      }
    }
  }
}

// One string given another text, and more capabilities alive at once than
// are kept: each call answers with the text the string holds then.
TEST(WithParameters, AnswersWithTheTextAStringHoldsNow) {
  std::string capability = cursorAddress;
  EXPECT_EQ(withParameters(capability, 2, 3), "\x1b[3;4H");
  capability = rowAddress;
  EXPECT_EQ(withParameters(capability, 2, 3), "\x1b[3d");
  std::vector<std::string> many;
  for (int k = 0; k < 100; ++k) {
    many.push_back("\x1b[" + std::to_string(k) + ";%p1%dX");
  }
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t k = 0; k < many.size(); ++k) {
      ASSERT_EQ(withParameters(many[k], 5), "\x1b[" + std::to_string(k) + ";5X") << "pass " << pass;
    }
  }
}

// A static variable carries over from one call to the next, so the same
// parameters need not give the same sequence.
TEST(WithParameters, FormatsACapabilityWithStaticVariablesAfreshEachTime) {
  const std::string alternates = "%?%gA%t1%{0}%e0%{1}%;%PA";
  const std::string first = withParameters(alternates, 0);
  const std::string second = withParameters(alternates, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(withParameters(alternates, 0), first);
}

// The fewest bytes counted are what every filling sends: the bytes outside
// the parameters and a digit for each number; nothing for a character, a
// number with a width, or anything where a condition may leave text out.
TEST(FewestBytesFilled, CountsWhatEveryFillingSends) {
  struct Case {
    std::string capability;
    std::size_t fewest;
  };
  const Case cases[] = {
      {cursorAddress, 6},
      {rowAddress, 4},
      {foreground, 0},
      {"\x1b"
       "Y%p1%' '%+%c%p2%' '%+%c",
       2},
      {"\x10%p2%c%p1%c", 1},
      {"\x1b[%p1%03d;%p2%:-4dH", 4},
      {"100%% %{10}%p1%+%x", 6},
      {"%'%'%c", 0},
      {"\x1b[%p1%{2}%*%oq", 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fewestBytesFilled(c.capability), c.fewest) << c.capability;
    for (int first = 0; first < 40; ++first) {
      for (int second = 0; second < 100; second += 9) {
        ASSERT_LE(c.fewest, withParameters(c.capability, first, second).size())
            << c.capability << " with " << first << ", " << second;
      }
    }
  }
}

} // namespace
} // namespace colorsetup
