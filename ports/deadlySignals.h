#pragma once

#include <array>
#include <csignal>

namespace colorsetup {

// Sent from outside, and the end of the process unless caught, beside
// SIGINT, SIGTERM and SIGHUP, which the dialogue reads as requests: every run
// gives back what it holds on these before it dies by them, the dialogue its
// terminal and a run without one its named temporary file.
inline constexpr std::array deadlySignals{
    SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef __linux__
    SIGSTKFLT, SIGPOLL, SIGPWR,
#endif
};

// Those, and the real-time signals, which end the process too.
template <typename Act> void forEachDeadlySignal(Act act) {
  for (const int signal : deadlySignals) {
    act(signal);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    act(signal);
  }
}

} // namespace colorsetup
