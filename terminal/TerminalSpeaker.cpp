#include "terminal/TerminalSpeaker.h"

#include "terminal/consoleTone.h"

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>

#ifdef __linux__
#include <linux/kd.h>
#endif

namespace colorsetup {

namespace {

// Silencing succeeds only on a virtual console whose tone generator this
// process may use, and it is harmless there.
bool consoleTonesAvailable(int terminalFd) {
#ifdef __linux__
  return ioctl(terminalFd, KIOCSOUND, 0) == 0; // NOLINT(cppcoreguidelines-pro-type-vararg)
#else
  (void)terminalFd;
  return false;
#endif
}

void startConsoleTone([[maybe_unused]] int terminalFd, [[maybe_unused]] const Tone& tone) {
#ifdef __linux__
  ioctl(terminalFd, KDMKTONE, consoleToneArgument(tone)); // NOLINT(cppcoreguidelines-pro-type-vararg)
#endif
}

void silenceConsole([[maybe_unused]] int terminalFd) {
#ifdef __linux__
  ioctl(terminalFd, KIOCSOUND, 0); // NOLINT(cppcoreguidelines-pro-type-vararg)
#endif
}

// Waits out a tone, or less while a signal noted (a break silences the tone)
// waits for the keyboard to act on it, and says whether the whole time
// passed. Keys typed meanwhile stay in the terminal's buffer for the next wait
// for a key.
bool waitOut(int wakeFd, std::chrono::milliseconds length) {
  pollfd wake{wakeFd, POLLIN, 0};
  int ready = 0;
  while ((ready = poll(&wake, 1, static_cast<int>(length.count()))) < 0 && errno == EINTR) {
  }
  return ready == 0;
}

} // namespace

TerminalSpeaker::TerminalSpeaker(Terminal& terminal, TerminalDisplay& display)
    : terminal_(terminal), display_(display), consoleTones_(consoleTonesAvailable(terminal.inputFd())) {}

// Off a console the bell goes with the next present, which comes at the next
// wait for a key at the latest, so that a refused key costs no write of its
// own and keys refused in a burst ring once. A tone on the console lasts, and
// the program waits it out.
void TerminalSpeaker::play(std::span<const Tone> tones) {
  if (tones.empty()) {
    return;
  }
  if (consoleTones_) {
    playOnConsole(tones);
  } else {
    display_.ringBellWithNextPresent(); // one signal, one bell
  }
}

void TerminalSpeaker::playOnConsole(std::span<const Tone> tones) const {
  for (const Tone& tone : tones) {
    // The console ends each tone by itself, even if the program dies meanwhile.
    startConsoleTone(terminal_.inputFd(), tone);
    if (!waitOut(terminal_.wakeFd(), toneLength(tone))) {
      silenceConsole(terminal_.inputFd());
      return;
    }
  }
}

} // namespace colorsetup
