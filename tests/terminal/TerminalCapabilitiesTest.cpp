#include "terminal/TerminalCapabilities.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace colorsetup {
namespace {

constexpr const char* cursorAddress = "\x1b[%i%p1%d;%p2%dH";
constexpr const char* rowAddress = "\x1b[%i%p1%dd";
constexpr const char* foreground = "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m";

// One string given another text, and many capabilities in turn: each call
// answers with the text the string holds then.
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
