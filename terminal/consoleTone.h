#pragma once

#include "ports/Speaker.h"

#include <chrono>

namespace colorsetup {

// How long a tone sounds: its ticks of the 18.2-per-second system clock.
std::chrono::milliseconds toneLength(const Tone& tone);

// A tone as the Linux console's tone generator takes it (KDMKTONE): the
// divisor of the 1.19 MHz timer clock in the low 16 bits, the length in
// milliseconds in the high 16. A divisor of 0 is silence.
unsigned long consoleToneArgument(const Tone& tone);

} // namespace colorsetup
