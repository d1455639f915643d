/*
 * Keeps the tones of each call in order and sounds nothing.
 */
#pragma once

#include "ports/Speaker.h"

#include <vector>

namespace colorsetup::testing {

class RecordingSpeaker : public Speaker {
public:
  // Copies the tones, because a span does not own them.
  void play(std::span<const Tone> tones) override { signals.emplace_back(tones.begin(), tones.end()); }

  std::vector<std::vector<Tone>> signals; // one entry a call
};

} // namespace colorsetup::testing
