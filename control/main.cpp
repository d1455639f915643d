#include "control/runProgram.h"
#include "keys/TerminalKeyboard.h"
#include "posix/PosixDisk.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalDisplay.h"
#include "terminal/TerminalSpeaker.h"

#include <cstdio>

int main() {
  using namespace colorsetup;
  try {
    Terminal terminal;
    TerminalDisplay display(terminal);
    TerminalKeyboard keyboard(terminal, display);
    TerminalSpeaker speaker(terminal, display);
    PosixDisk disk;
    runProgram({display, keyboard, speaker, disk});
  } catch (const TerminalUnavailable& unavailable) {
    // Standard error is the only place left to say it; if that fails too, the
    // exit status still tells.
    (void)std::fprintf(stderr, "colorsetup: %s\n", unavailable.what());
    return 1;
  }
  return 0;
}
