#include "terminal/Terminal.h"

#include "ports/deadlySignals.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/kd.h>
#endif

namespace colorsetup {

namespace {

constexpr int terminalInput = STDIN_FILENO;
// Standard output, or standard input where the terminal is written to there.
int terminalOutput = STDOUT_FILENO;

// Everything the signal handlers touch lives here, outside the object: a
// handler can only reach static storage, and there is one terminal per run.
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handlers need lock-free flags");
std::atomic<bool> breakRequested{false};
std::atomic<int> endingSignalNoted{0}; // SIGTERM or SIGHUP
std::atomic<bool> resizeNoted{false};
// The terminal's size is read again only once this says it may have changed:
// a system call at every present would cost each key's echo for nothing.
std::atomic<bool> sizeUnknown{true};
std::atomic<bool> suspendRequested{false};
// While false, a late SIGCONT no longer puts the program's modes back.
std::atomic<bool> holdingTerminal{false};

int wakeReadEnd = -1;
int wakeWriteEnd = -1;
// The program's own non-blocking descriptor on the terminal, so that output
// can wait in poll beside the signals; the shell's shared one stays blocking.
int outputFd = terminalOutput;
termios savedModes{};
termios programModes{};
// Sized once, before the handlers are in place, for the whole sequence: the
// capabilities it is made of are bounded when they are loaded.
std::string restoringBytes;
static_assert(std::atomic<Terminal::FatalCleanup>::is_always_lock_free, "the fatal path reads the clean-up");
std::atomic<Terminal::FatalCleanup> fatalCleanup{nullptr};

constexpr std::array notedSignals{SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT};
// A write past the file size limit or into a closed pipe then fails with
// EFBIG or EPIPE, and takes the ordinary failure or ending instead of killing
// the program with the terminal raw.
constexpr std::array ignoredSignals{SIGXFSZ, SIGPIPE};
// The program's own faults.
constexpr std::array faultSignals{SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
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

// The screen may have another size and other contents now: its size is read
// again and it is drawn anew. Safe in a signal handler.
void noteResize() {
  sizeUnknown = true;
  resizeNoted = true;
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
    endingSignalNoted = signal;
    break;
  case SIGWINCH:
    noteResize();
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
    // The size may have changed meanwhile with the resize signal going to
    // the shell, whose turn at the terminal it was.
    noteResize();
    break;
  default:
    break;
  }
  wakeKeyboard();
  errno = savedErrno;
}

// One try on the non-blocking descriptor: a terminal that stopped reading
// gets what fits, and the process still dies.
extern "C" void restoreAndDie(int signal) {
  tcsetattr(terminalInput, TCSANOW, &savedModes);
  [[maybe_unused]] const auto ignored = ::write(outputFd, restoringBytes.data(), restoringBytes.size());
  if (const Terminal::FatalCleanup cleanup = fatalCleanup) {
    cleanup();
  }
  // The default action, or a sanitizer's report where one was in place.
  sigaction(signal, &previousActions.at(static_cast<std::size_t>(signal)), nullptr);
  (void)raise(signal);
}

struct sigaction& previousAction(int signal) {
  return previousActions.at(static_cast<std::size_t>(signal));
}

void install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, &previousAction(signal));
}

// SA_NODEFER lets the re-raise inside the handler take effect at once.
constexpr int fatalFlags = static_cast<int>(SA_RESETHAND | SA_NODEFER);

void installHandlers() {
  for (const int signal : notedSignals) {
    install(signal, noteSignal, SA_RESTART);
  }
  for (const int signal : ignoredSignals) {
    install(signal, SIG_IGN, 0);
  }
  for (const int signal : faultSignals) {
    install(signal, restoreAndDie, fatalFlags);
  }
  // One that was ignored when the program started stays ignored, as its
  // starter wanted: put back at once, one call each for the forty-odd others.
  // They wait meanwhile, so that none sent in between is taken for one to
  // die of; one ignored again is then dropped, as it would have been.
  sigset_t deadly;
  sigemptyset(&deadly);
  forEachDeadlySignal([&deadly](int signal) { sigaddset(&deadly, signal); });
  sigset_t before;
  sigprocmask(SIG_BLOCK, &deadly, &before);
  forEachDeadlySignal([](int signal) {
    install(signal, restoreAndDie, fatalFlags);
    if (previousAction(signal).sa_handler == SIG_IGN) {
      sigaction(signal, &previousAction(signal), nullptr);
    }
  });
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

void restoreHandlers() {
  const auto restore = [](int signal) { sigaction(signal, &previousAction(signal), nullptr); };
  std::ranges::for_each(notedSignals, restore);
  std::ranges::for_each(ignoredSignals, restore);
  std::ranges::for_each(faultSignals, restore);
  forEachDeadlySignal(restore);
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

// The program keeps the shell's output settings, so they say what a line
// feed becomes; the description says the terminal moves down on one where
// its index is a line feed.
LineFeed lineFeedUnder(const termios& modes, const TerminalCapabilities& capabilities) {
  if (capabilities.scrollForward != "\n") {
    return LineFeed::unknown;
  }
  if ((modes.c_oflag & OPOST) == 0) {
    return LineFeed::down;
  }
  const tcflag_t lineFeedSettings = ONLCR | OCRNL | ONLRET | NLDLY;
  if ((modes.c_oflag & lineFeedSettings) == ONLCR) {
    return LineFeed::toNextRowStart;
  }
  return (modes.c_oflag & lineFeedSettings) == 0 ? LineFeed::down : LineFeed::unknown;
}

// Chooses the descriptor written to first: every later look at the terminal's
// output goes there.
TerminalCapabilities takeCapabilities(ColorMode colorMode, WrittenTo writtenTo) {
  terminalOutput = writtenTo == WrittenTo::standardOutput ? STDOUT_FILENO : terminalInput;
  if (isatty(terminalInput) == 0 || isatty(terminalOutput) == 0) {
    throw TerminalUnavailable(writtenTo == WrittenTo::standardOutput ? "standard input and output must be a terminal"
                                                                     : "standard input must be a terminal");
  }
  return loadCapabilities(nullptr, processColorEnvironment(), colorMode);
}

// A description of the terminal opened anew is the program's own: made
// non-blocking, it leaves the shell's shared one as it was. Where the
// terminal cannot be opened by its name, writes wait on it as before.
void openOutput() {
  std::array<char, 256> name{};
  if (ttyname_r(terminalOutput, name.data(), name.size()) == 0) {
    const int opened = open(name.data(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    outputFd = opened >= 0 ? opened : terminalOutput;
  }
}

void closeOutput() {
  if (outputFd != terminalOutput) {
    close(outputFd);
  }
  outputFd = terminalOutput;
}

void drainWake() {
  std::array<char, 64> drained{};
  while (::read(wakeReadEnd, drained.data(), drained.size()) > 0) {
  }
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

// The line settings may be changed already, or not at all.
void giveBack() {
  holdingTerminal = false;
  tcsetattr(terminalInput, TCSANOW, &savedModes);
  restoreHandlers();
  closeOutput();
  closeWakePipe();
}

bool isWouldBlock(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

// Until the terminal takes output again or a signal handler notes something;
// false once the terminal is gone. What the handlers noted stays for the
// keyboard, which `woken` says to wake again.
bool waitForRoom(bool& woken) {
  std::array<pollfd, 2> watched{{{outputFd, POLLOUT, 0}, {wakeReadEnd, POLLIN, 0}}};
  if (poll(watched.data(), watched.size(), -1) < 0) {
    return errno == EINTR;
  }
  if ((watched[1].revents & POLLIN) != 0) {
    drainWake();
    woken = true;
  }
  return (watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
}

} // namespace

Terminal::Terminal(ColorMode colorMode, WrittenTo writtenTo)
    : requested_(colorMode), capabilities_(takeCapabilities(colorMode, writtenTo)) {
  if (tcgetattr(terminalInput, &savedModes) != 0) {
    throw TerminalUnavailable("the terminal's line settings cannot be read");
  }
  capabilities_.lineFeed = lineFeedUnder(savedModes, capabilities_);
  programModes = programModesFrom(savedModes);
  restoringBytes = restoringSequence(capabilities_);
  openWakePipe();
  openOutput();
  breakRequested = resizeNoted = suspendRequested = false;
  sizeUnknown = true;
  endingSignalNoted = 0;
  holdingTerminal = true;
  installHandlers();
  // TCSANOW without a flush: keys typed before the start stay for the first prompt.
  if (tcsetattr(terminalInput, TCSANOW, &programModes) != 0) {
    giveBack();
    throw TerminalUnavailable("the terminal's line settings cannot be changed");
  }
  int typedAhead = 0;
  const bool returnBecameLineFeed = (savedModes.c_iflag & (ICRNL | IGNCR)) == ICRNL;
  if (returnBecameLineFeed && ioctl(terminalInput, FIONREAD, &typedAhead) == 0 && typedAhead > 0) {
    typedUnderShellModes_ = static_cast<std::size_t>(typedAhead);
  }
}

Terminal::~Terminal() {
  giveBack();
}

std::string_view Terminal::reasonNotToAsk() const {
  return colorsetup::reasonNotToAsk(capabilities_.readsControlStrings, requested_, terminalInput, terminalOutput);
}

ColorChoice Terminal::useAnswers(const TerminalAnswers& answers) {
  return colorsetup::useAnswers(capabilities_, requested_, answers);
}

int Terminal::inputFd() const {
  return terminalInput;
}

int Terminal::wakeFd() const {
  return wakeReadEnd;
}

void Terminal::write(std::string_view bytes) const {
  bool woken = false;
  while (!bytes.empty()) {
    const ssize_t written = ::write(outputFd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EINTR || (isWouldBlock(errno) && !endRequested() && waitForRoom(woken)))) {
      continue;
    } else {
      break; // hung up (EIO, EPIPE), gone, or told to end while the terminal does not read
    }
  }
  if (woken) {
    wakeKeyboard();
  }
}

TerminalSize Terminal::size() {
  if (sizeUnknown.exchange(false)) {
    winsize window{};
    const bool known = ioctl(terminalOutput, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 && window.ws_col > 0;
    // A serial line often does not know its size; assume the grid fits.
    size_ = known ? TerminalSize{window.ws_row, window.ws_col} : TerminalSize{25, 80};
  }
  return size_;
}

bool Terminal::takeBreakRequest() {
  return breakRequested.exchange(false);
}

bool Terminal::endRequested() {
  return endingSignalNoted != 0;
}

int Terminal::endingSignal() {
  return endingSignalNoted;
}

bool Terminal::takeResize() {
  return resizeNoted.exchange(false);
}

bool Terminal::takeSuspend() {
  return suspendRequested.exchange(false);
}

void Terminal::takeWake() const {
  drainWake();
}

void Terminal::setFatalCleanup(FatalCleanup cleanup) {
  fatalCleanup = cleanup;
}

void Terminal::undoShellMapping(std::span<char> bytesRead) {
  const std::size_t mapped = std::min(bytesRead.size(), typedUnderShellModes_);
  std::replace(bytesRead.begin(), bytesRead.begin() + static_cast<std::ptrdiff_t>(mapped), '\n', '\r');
  typedUnderShellModes_ -= mapped;
}

// The stop a shell expects of its job is SIGTSTP at its default action: the
// shell then tells "Stopped" and the status 148. Where no shell with job
// control started the program (its process group is orphaned), the kernel
// does not stop it, and it goes on; SIGSTOP would stop it for good.
void Terminal::suspend() { // NOLINT(readability-make-member-function-const): it hands the terminal over
  write(restoringBytes);
  holdingTerminal = false;
  tcsetattr(terminalInput, TCSANOW, &savedModes);
  struct sigaction stopping {};
  stopping.sa_handler = SIG_DFL;
  sigemptyset(&stopping.sa_mask);
  struct sigaction noting {};
  sigaction(SIGTSTP, &stopping, &noting);
  (void)raise(SIGTSTP);
  sigaction(SIGTSTP, &noting, nullptr);
  holdingTerminal = true;
  tcsetattr(terminalInput, TCSANOW, &programModes);
  // The screen was given away, whether or not a SIGCONT says so.
  noteResize();
}

} // namespace colorsetup
