#include "terminal/consoleTone.h"

#include <algorithm>

namespace colorsetup {

namespace {

constexpr long timerClock = 1193182; // Hz, the PC's programmable interval timer
constexpr long largestField = 0xFFFF;

} // namespace

std::chrono::milliseconds toneLength(const Tone& tone) {
  // 1000 / 18.2 ms a tick, in whole numbers.
  return std::chrono::milliseconds(std::max(tone.ticks, 0) * 10000L / 182);
}

unsigned long consoleToneArgument(const Tone& tone) {
  // Below 19 Hz the divisor no longer fits: the lowest tone the timer makes.
  const long divisor = tone.frequency > 0 ? std::min(timerClock / tone.frequency, largestField) : 0;
  const long length = std::min(static_cast<long>(toneLength(tone).count()), largestField);
  return static_cast<unsigned long>(length) << 16U | static_cast<unsigned long>(divisor);
}

} // namespace colorsetup
