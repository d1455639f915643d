#pragma once

#include "ports/Speaker.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalDisplay.h"

namespace colorsetup {

// Tones as the terminal's bell, or as real tones on a Linux virtual console.
class TerminalSpeaker : public Speaker {
public:
  TerminalSpeaker(Terminal& terminal, TerminalDisplay& display);

  void play(std::span<const Tone> tones) override;

private:
  void playOnConsole(std::span<const Tone> tones) const;

  Terminal& terminal_;
  TerminalDisplay& display_;
  bool consoleTones_;
};

} // namespace colorsetup
