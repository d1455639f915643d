#include "posix/endingSignals.h"

#include "posix/removeNamedTemporaryNow.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace colorsetup {

namespace {

constexpr std::array endingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void takeDefaultAction(int signal) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
}

// SA_NODEFER lets the signal raised again take effect at once.
extern "C" void removeTemporaryAndEnd(int signal) {
  removeNamedTemporaryNow();
  takeDefaultAction(signal);
  (void)raise(signal);
}

} // namespace

void guardReplacementsAgainstSignals() {
  for (const int signal : endingSignals) {
    struct sigaction previous {};
    sigaction(signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndEnd;
    action.sa_flags = SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
  (void)std::signal(SIGXFSZ, SIG_IGN);
}

void endBySignal(int signal) {
  (void)std::fflush(nullptr);
  takeDefaultAction(signal);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, signal);
  sigprocmask(SIG_UNBLOCK, &blocked, nullptr);
  (void)raise(signal);
  _exit(128 + signal); // a signal whose default action does not end the process
}

} // namespace colorsetup
