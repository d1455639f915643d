#include "terminal/Terminal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/kd.h>
#endif

namespace colorsetup {

namespace {

constexpr int terminalInput = STDIN_FILENO;
constexpr int terminalOutput = STDOUT_FILENO;

// Everything the signal handlers touch lives here, outside the object: a
// handler can only reach static storage, and there is one terminal per run.
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handlers need lock-free flags");
std::atomic<bool> breakRequested{false};
std::atomic<bool> endRequestedBySignal{false};
std::atomic<bool> resizeNoted{false};
std::atomic<bool> suspendRequested{false};
// While false, a late SIGCONT no longer puts the program's modes back.
std::atomic<bool> holdingTerminal{false};

int wakeReadEnd = -1;
int wakeWriteEnd = -1;
termios savedModes{};
termios programModes{};
std::array<char, 256> restoringBytes{};
std::size_t restoringLength = 0;

constexpr std::array notedSignals{SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT};
constexpr std::array fatalSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t signalSlots = NSIG;
std::array<struct sigaction, signalSlots> previousActions{};

void wakeKeyboard() {
  const char byte = 0;
  [[maybe_unused]] const auto ignored = ::write(wakeWriteEnd, &byte, 1); // a full pipe already wakes
}

void silenceConsoleTone() {
#ifdef __linux__
  ::ioctl(terminalOutput, KIOCSOUND, 0); // NOLINT(cppcoreguidelines-pro-type-vararg): fails harmlessly off a console
#endif
}

extern "C" void noteSignal(int signal) {
  const int savedErrno = errno;
  switch (signal) {
  case SIGINT:
    breakRequested = true;
    silenceConsoleTone();
    break;
  case SIGTERM:
  case SIGHUP:
    endRequestedBySignal = true;
    break;
  case SIGWINCH:
    resizeNoted = true;
    break;
  case SIGTSTP:
    suspendRequested = true;
    break;
  case SIGCONT:
    // Back from a stop the program did not ask for: the shell has put its own
    // modes in place meanwhile, and the screen needs drawing again.
    if (holdingTerminal) {
      tcsetattr(terminalInput, TCSANOW, &programModes);
    }
    resizeNoted = true;
    break;
  default:
    break;
  }
  wakeKeyboard();
  errno = savedErrno;
}

extern "C" void restoreAndDie(int signal) {
  tcsetattr(terminalInput, TCSANOW, &savedModes);
  [[maybe_unused]] const auto ignored = ::write(terminalOutput, restoringBytes.data(), restoringLength);
  sigaction(signal, &previousActions.at(static_cast<std::size_t>(signal)), nullptr);
  (void)raise(signal);
}

void install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, &previousActions.at(static_cast<std::size_t>(signal)));
}

void installHandlers() {
  for (const int signal : notedSignals) {
    install(signal, noteSignal, SA_RESTART);
  }
  // SA_NODEFER lets the re-raise inside the handler take effect at once.
  for (const int signal : fatalSignals) {
    install(signal, restoreAndDie, static_cast<int>(SA_RESETHAND | SA_NODEFER));
  }
}

void restoreHandlers() {
  for (const int signal : notedSignals) {
    sigaction(signal, &previousActions.at(static_cast<std::size_t>(signal)), nullptr);
  }
  for (const int signal : fatalSignals) {
    sigaction(signal, &previousActions.at(static_cast<std::size_t>(signal)), nullptr);
  }
}

// Keys one at a time, unechoed, Enter as 13; Ctrl+C still raises SIGINT and
// the terminal's own suspend key SIGTSTP, but Ctrl+\ and the flow-control
// keys arrive as keys. Neither signal may make the line discard what is
// queued: half a screen update on its way out would leave the terminal in a
// state no repaint follows, and keys typed ahead belong to the next prompt.
termios programModesFrom(const termios& shellModes) {
  termios modes = shellModes;
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  modes.c_lflag |= ISIG | NOFLSH;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
#ifdef VDSUSP
  modes.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

TerminalCapabilities takeCapabilities() {
  if (isatty(terminalInput) == 0 || isatty(terminalOutput) == 0) {
    throw TerminalUnavailable("standard input and output must be a terminal");
  }
  const char* colorTerm = std::getenv("COLORTERM"); // NOLINT(concurrency-mt-unsafe): one thread
  return loadCapabilities(nullptr, colorTerm != nullptr ? colorTerm : "");
}

void keepRestoringBytes(const std::string& bytes) {
  restoringLength = std::min(bytes.size(), restoringBytes.size());
  std::copy_n(bytes.begin(), restoringLength, restoringBytes.begin());
}

void openWakePipe() {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
    throw TerminalUnavailable("no pipe for the signal handlers can be made");
  }
  wakeReadEnd = ends[0];
  wakeWriteEnd = ends[1];
}

void closeWakePipe() {
  close(wakeReadEnd);
  close(wakeWriteEnd);
  wakeReadEnd = wakeWriteEnd = -1;
}

// Someone may have made the terminal's shared descriptor non-blocking.
bool isWouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

bool waitUntilWritable() {
  pollfd output{terminalOutput, POLLOUT, 0};
  return poll(&output, 1, -1) > 0 && (output.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
}

} // namespace

Terminal::Terminal() : capabilities_(takeCapabilities()) {
  if (tcgetattr(terminalInput, &savedModes) != 0) {
    throw TerminalUnavailable("the terminal's line settings cannot be read");
  }
  programModes = programModesFrom(savedModes);
  keepRestoringBytes(restoringSequence(capabilities_));
  openWakePipe();
  breakRequested = endRequestedBySignal = resizeNoted = suspendRequested = false;
  holdingTerminal = true;
  installHandlers();
  // TCSANOW without a flush: keys typed before the start stay for the first prompt.
  tcsetattr(terminalInput, TCSANOW, &programModes);
  int typedAhead = 0;
  const bool returnBecameLineFeed = (savedModes.c_iflag & (ICRNL | IGNCR)) == ICRNL;
  if (returnBecameLineFeed && ioctl(terminalInput, FIONREAD, &typedAhead) == 0 && typedAhead > 0) {
    typedUnderShellModes_ = static_cast<std::size_t>(typedAhead);
  }
}

Terminal::~Terminal() {
  holdingTerminal = false;
  tcsetattr(terminalInput, TCSANOW, &savedModes);
  restoreHandlers();
  closeWakePipe();
}

int Terminal::inputFd() const {
  return terminalInput;
}

int Terminal::wakeFd() const {
  return wakeReadEnd;
}

void Terminal::write(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t written = ::write(terminalOutput, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EINTR || (isWouldBlock(errno) && waitUntilWritable()))) {
      continue;
    } else {
      return; // hung up (EIO, EPIPE) or otherwise gone: nobody is left to read it
    }
  }
}

TerminalSize Terminal::size() const {
  winsize window{};
  if (ioctl(terminalOutput, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0) {
    return {window.ws_row, window.ws_col};
  }
  // A serial line often does not know its size; assume the grid fits.
  return {25, 80};
}

bool Terminal::takeBreakRequest() {
  return breakRequested.exchange(false);
}

bool Terminal::endRequested() {
  return endRequestedBySignal;
}

bool Terminal::takeResize() {
  return resizeNoted.exchange(false);
}

bool Terminal::takeSuspend() {
  return suspendRequested.exchange(false);
}

void Terminal::takeWake() const {
  std::array<char, 64> drained{};
  while (::read(wakeReadEnd, drained.data(), drained.size()) > 0) {
  }
}

void Terminal::undoShellMapping(std::span<char> bytesRead) {
  const std::size_t mapped = std::min(bytesRead.size(), typedUnderShellModes_);
  std::replace(bytesRead.begin(), bytesRead.begin() + static_cast<std::ptrdiff_t>(mapped), '\n', '\r');
  typedUnderShellModes_ -= mapped;
}

void Terminal::suspend() { // NOLINT(readability-make-member-function-const): it hands the terminal over
  write(std::string_view(restoringBytes.data(), restoringLength));
  holdingTerminal = false;
  tcsetattr(terminalInput, TCSANOW, &savedModes);
  (void)raise(SIGSTOP);
  holdingTerminal = true;
  tcsetattr(terminalInput, TCSANOW, &programModes);
}

} // namespace colorsetup
