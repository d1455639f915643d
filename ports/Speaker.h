#pragma once

#include <span>

namespace colorsetup {

// A tone of the PC speaker; a tick is one of the 18.2 per second of the
// system clock.
struct Tone {
  int frequency;
  int ticks;
  friend bool operator==(const Tone&, const Tone&) = default;
};

class Speaker {
public:
  virtual ~Speaker() = default;
  // Sounds the tones one after another, as one signal to the operator.
  virtual void play(std::span<const Tone> tones) = 0;
};

} // namespace colorsetup
