#include "posix/endingSignals.h"

#include "ports/deadlySignals.h"
#include "posix/removeNamedTemporaryNow.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace colorsetup {

namespace {

// Those the dialogue reads as requests to end; the others that end the
// process are the dialogue's deadly ones.
constexpr std::array requestSignals{SIGINT, SIGTERM, SIGHUP};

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

void guard(int signal) {
  struct sigaction previous {};
  sigaction(signal, nullptr, &previous);
  if (previous.sa_handler == SIG_IGN) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = removeTemporaryAndEnd;
  action.sa_flags = SA_NODEFER;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

} // namespace

void guardReplacementsAgainstSignals() {
  std::ranges::for_each(requestSignals, guard);
  forEachDeadlySignal(guard);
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
