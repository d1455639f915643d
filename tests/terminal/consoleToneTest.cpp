#include "terminal/consoleTone.h"

#include <gtest/gtest.h>

namespace colorsetup {
namespace {

struct Expected {
  Tone tone;
  long milliseconds;
  unsigned long divisor;
};

// The beep's two tones, the tone of code 7, and values that do not fit the
// tone generator's 16-bit fields.
TEST(ConsoleToneTest, PacksPitchAndLengthAsTheConsoleTakesThem) {
  const Expected table[]{
      {{1000, 1}, 54, 1193},       // the beep
      {{500, 1}, 54, 2386},        //
      {{800, 4}, 219, 1491},       // code 7
      {{0, 2}, 109, 0},            // a rest
      {{10, 1}, 54, 0xFFFF},       // below the lowest tone
      {{2'000'000, 1}, 54, 0},     // above the highest
      {{800, -3}, 0, 1491},        //
      {{800, 2000}, 0xFFFF, 1491}, // longer than the field holds
  };
  for (const Expected& row : table) {
    const unsigned long argument = consoleToneArgument(row.tone);
    EXPECT_EQ(argument & 0xFFFFU, row.divisor) << row.tone.frequency << " Hz";
    EXPECT_EQ(static_cast<long>(argument >> 16U), row.milliseconds) << row.tone.ticks << " ticks";
  }
  EXPECT_EQ(toneLength({800, 4}).count(), 219);
  EXPECT_EQ(toneLength({800, 2000}).count(), 109890); // only the console's field is limited
}

} // namespace
} // namespace colorsetup
