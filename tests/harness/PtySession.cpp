/*
 * Runs a command as the leader of its own session on a new pseudo-terminal and plays the
 * terminal's part for it. Output read from the master, or from pipes where a stream is not the
 * terminal, passes through pump(), which feeds the screen model, collects the model's replies and
 * sends queued input back. Nothing runs in the background, so the session moves on only while a
 * method pumps. The waiting methods rest on two shared marks: the time of the last activity, and
 * whether output has come since the last input.
 */
#include "PtySession.h"

#include "terminal/utf8.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iomanip>
#include <ostream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace colorsetup::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Has to follow the failed call directly, since any library call in between may overwrite errno.
[[noreturn]] void throwSystemError(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// The -1 left behind makes a second call do nothing; the old number may by then belong to another
// open file.
void closeFd(int& fd) {
  if (fd >= 0) {
    close(fd);
    fd = -1;
  }
}

void setNonBlocking(int fd) {
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
    throwSystemError("fcntl");
  }
}

// A pair left at -1 stands for no pipe, for a stream that goes to the terminal; closeFd() and
// poll() both pass over it.
struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe makePipe() {
  std::array<int, 2> ends{};
  if (pipe2(ends.data(), O_CLOEXEC) != 0) {
    throwSystemError("pipe2");
  }
  return {ends[0], ends[1]};
}

LineSettings lineSettingsOf(int fd) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0) {
    throwSystemError("tcgetattr");
  }
  LineSettings settings{modes.c_iflag, modes.c_oflag, modes.c_cflag, modes.c_lflag, {}};
  std::copy(std::begin(modes.c_cc), std::end(modes.c_cc), settings.controlCharacters.begin());
  return settings;
}

// A terminal as a login shell leaves it.
void prepareLineSettings(int fd, const SessionOptions& options) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0) {
    throwSystemError("tcgetattr");
  }
  if (!options.latin1Terminal) {
    // With IUTF8 the kernel's own line editing erases a whole multi-byte character instead of its
    // last byte.
    modes.c_iflag |= IUTF8;
  }
  if (options.suspendCharacter) {
    modes.c_cc[VSUSP] = *options.suspendCharacter;
  }
  if (options.outputSettings) {
    modes.c_oflag = *options.outputSettings;
  }
  if (tcsetattr(fd, TCSANOW, &modes) != 0) {
    throwSystemError("tcsetattr");
  }
}

// Each byte is the character of that number.
std::string utf8FromLatin1(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    // The cast keeps bytes from 0x80 up from turning negative where char is signed: 0xE9 becomes
    // U+00E9, written as C3 A9.
    appendUtf8(text, static_cast<unsigned char>(byte));
  }
  return text;
}

// Owns the strings that argv and envp point into, built before the fork so
// that the child needs no allocation.
struct ExecPlan {
  std::vector<std::string> arguments;
  std::vector<std::string> environment;
  std::vector<char*> argv;
  std::vector<char*> envp;
  std::string folder;

  explicit ExecPlan(const SessionOptions& options)
      : arguments(options.command), folder(std::filesystem::absolute(options.folder).string()) {
    // The environment is built from nothing, so the child sees these variables and none of the
    // test process's own.
    if (options.term) {
      environment.push_back("TERM=" + *options.term);
    }
    if (options.colorterm) {
      environment.push_back("COLORTERM=" + *options.colorterm);
    }
    if (options.locale) {
      environment.push_back("LC_ALL=" + *options.locale);
    }
    if (options.localePath) {
      environment.push_back("LOCPATH=" + options.localePath->string());
    }
    environment.emplace_back("PATH=/usr/local/bin:/usr/bin:/bin");
    environment.push_back("HOME=" + folder);
    environment.insert(environment.end(), options.environment.begin(), options.environment.end());
    // Pointers are taken once both string lists are complete; a later push_back could move the
    // strings and leave argv or envp dangling.
    for (std::string& argument : arguments) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    for (std::string& variable : environment) {
      envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
  }
};

struct ChildStreams {
  int terminal;
  int input;
  int output;
  int errors;
};

// Runs in the forked copy of the test process, so it leaves through _exit: exit would flush stdio
// buffers copied from the parent and run its exit handlers. Once dup2 is done, the message arrives
// on the session's own error stream.
[[noreturn]] void failInChild(const char* what) {
  const char* reason = strerror(errno);
  for (const char* part : {"pty session: ", what, ": ", reason, "\n"}) {
    const ssize_t ignored = write(STDERR_FILENO, part, strlen(part));
    static_cast<void>(ignored);
  }
  _exit(127);
}

[[noreturn]] void becomeChild(const ExecPlan& plan, const ChildStreams& streams) {
  // TIOCSCTTY needs a session leader without a controlling terminal, so setsid comes first. It
  // also makes the child's pid its group's id, which signalChild() relies on.
  if (setsid() < 0) {
    failInChild("setsid");
  }
  if (ioctl(streams.terminal, TIOCSCTTY, 0) != 0) {
    failInChild("TIOCSCTTY");
  }
  if (dup2(streams.input, STDIN_FILENO) < 0 || dup2(streams.output, STDOUT_FILENO) < 0 ||
      dup2(streams.errors, STDERR_FILENO) < 0) {
    failInChild("dup2");
  }
  // The copies dup2 made stay open across execve; everything above them goes, including files the
  // test process opened without close-on-exec.
  close_range(STDERR_FILENO + 1, UINT_MAX, 0);
  // A blocked signal stays blocked and an ignored one stays ignored across execve, so both are
  // reset here, whatever the test runner had set.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int signal = 1; signal < NSIG; ++signal) {
    static_cast<void>(std::signal(signal, SIG_DFL)); // SIGKILL and SIGSTOP refuse, as they may
  }
  if (chdir(plan.folder.c_str()) != 0) {
    failInChild("chdir");
  }
  // execve does not search PATH, and a relative program path is resolved from plan.folder, entered
  // just above. It returns only on failure.
  execve(plan.argv.front(), plan.argv.data(), plan.envp.data());
  failInChild(plan.argv.front());
}

// Reads what is there; false at the end of the stream.
bool readAvailable(int fd, std::string& into) {
  std::array<char, 4096> buffer{};
  // Needs a non-blocking descriptor: the loop reads until the system reports nothing left, where a
  // blocking one would hang.
  for (;;) {
    const ssize_t count = read(fd, buffer.data(), buffer.size());
    if (count > 0) {
      into.append(buffer.data(), static_cast<std::size_t>(count));
    } else if (count == 0) {
      return false;
    } else if (errno != EINTR) {
      return errno == EAGAIN; // EIO too means that nobody is left to write
    }
  }
}

// The negative pid addresses the whole process group, so processes the program started within it
// get the signal too.
void signalChild(pid_t child, int signal) {
  // Right after the fork the child may not lead its own group yet.
  if (kill(-child, signal) != 0 && errno == ESRCH) {
    kill(child, signal);
  }
}

} // namespace

std::ostream& operator<<(std::ostream& out, const ProcessEnd& end) {
  switch (end.way) {
  case ProcessEnd::Way::stillRunning:
    return out << "still running";
  case ProcessEnd::Way::exited:
    return out << "exit status " << end.number;
  case ProcessEnd::Way::killedBySignal:
    return out << "killed by signal " << end.number << " (" << strsignal(end.number) << ")";
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const LineSettings& settings) {
  // Formatted in a stream of its own so that std::hex does not stick to the caller's. The cast
  // below makes a control character print as a number: 26 gives "1a".
  std::ostringstream text;
  text << std::hex << settings.inputModes << ":" << settings.outputModes << ":" << settings.controlModes << ":"
       << settings.localModes;
  for (const cc_t character : settings.controlCharacters) {
    text << ":" << static_cast<unsigned>(character);
  }
  return out << text.str();
}

PtySession::PtySession(SessionOptions options)
    : options_(std::move(options)), terminal_(options_.rows, options_.columns) {
  terminal_.answerCommands(options_.commandAnswers);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throwSystemError("openpty");
  }
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // The session keeps the slave open as well: lineSettings() and outputFlows() ask it, and the
  // master does not report EIO merely because the child has gone.
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  setNonBlocking(master_);
  prepareLineSettings(slave_, options_);
  lineSettingsAtStart_ = lineSettingsOf(slave_);

  const ExecPlan plan(options_);
  Pipe input = makePipe();
  const Pipe output = options_.outputIsTerminal ? Pipe{} : makePipe();
  const Pipe errors = options_.errorsToTerminal ? Pipe{} : makePipe();
  const ChildStreams streams{slave_, options_.inputIsTerminal ? slave_ : input.read,
                             options_.outputIsTerminal ? slave_ : output.write,
                             options_.errorsToTerminal ? slave_ : errors.write};
  child_ = fork();
  if (child_ == 0) {
    becomeChild(plan, streams);
  }
  // Saved because the closes below may change errno before the failure is reported.
  const int forkError = errno;
  closeFd(input.read);
  closeFd(input.write); // an empty input that ends at once
  outputPipe_ = output.read;
  errorPipe_ = errors.read;
  // While the parent held these write ends, the pipes would never reach their end after the child
  // exits.
  for (int fd : {output.write, errors.write}) {
    closeFd(fd);
  }
  if (child_ < 0) {
    errno = forkError;
    throwSystemError("fork");
  }
  for (int fd : {outputPipe_, errorPipe_}) {
    if (fd >= 0) {
      setNonBlocking(fd);
    }
  }
  lastActivity_ = Clock::now();
}

PtySession::~PtySession() {
  // Once the end is known the pid has been collected and may belong to another process, so it is
  // no longer signalled.
  if (child_ > 0 && end_.way == ProcessEnd::Way::stillRunning) {
    signalChild(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  for (int* fd : {&master_, &slave_, &outputPipe_, &errorPipe_}) {
    closeFd(*fd);
  }
}

void PtySession::type(std::string_view bytes) {
  toChild_ += bytes;
  // Comes before the pump, or an answer read in that same pump would be forgotten. What the
  // terminal does not take now stays queued for later pumps.
  noteInput();
  pump(0ms);
}

void PtySession::press(VTermKey key, VTermModifier modifiers) {
  type(terminal_.pressKey(key, modifiers));
}

void PtySession::sendSignal(int signal) {
  reap();
  if (end_.way == ProcessEnd::Way::stillRunning) {
    signalChild(child_, signal);
    noteInput();
  }
}

void PtySession::stopReading() {
  reading_ = false;
  // A descriptor of the session's own: the child shares the slave's.
  const int filler = open(ptsname(master_), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (filler < 0) {
    throwSystemError("open the pseudo-terminal's slave");
  }
  // Full only once what the master side takes in the background has stopped
  // making room again.
  const std::array<char, 4096> nothing{};
  pollfd room{filler, POLLOUT, 0};
  do {
    // Writes until the terminal refuses, then waits a quiet period for room to reappear and fills
    // that too. These zero bytes stand ahead of later output and reach terminalOutput_ when
    // reading resumes.
    while (write(filler, nothing.data(), nothing.size()) > 0) {
    }
  } while (poll(&room, 1, static_cast<int>(options_.quietPeriod.count())) > 0);
  close(filler);
}

void PtySession::resumeReading() {
  reading_ = true;
  noteInput();
}

bool PtySession::outputFlows() const {
  pollfd output{slave_, POLLOUT, 0};
  return poll(&output, 1, 0) > 0 && (output.revents & POLLOUT) != 0;
}

void PtySession::resize(int rows, int columns) {
  // The model changes first, because the ioctl sends SIGWINCH and the program may redraw at once
  // for the new size.
  terminal_.resize(rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) {
    throwSystemError("TIOCSWINSZ");
  }
  noteInput();
}

bool PtySession::waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    pump(10ms);
    reap();
    // The condition is asked only after a full quiet period, so a half-drawn screen is not judged.
    // With a quiet period of 50 ms, a timeout of 20 ms right after input returns false without
    // asking it.
    if (Clock::now() - lastActivity_ >= options_.quietPeriod && condition()) {
      return true;
    }
    if (Clock::now() >= deadline) {
      return false;
    }
  }
}

bool PtySession::waitForText(std::string_view text, std::chrono::milliseconds timeout) {
  // Text that stood on the screen before the last input counts as well.
  return waitFor([&] { return terminal_.find(text).has_value(); }, timeout);
}

bool PtySession::waitForResponse(std::chrono::milliseconds timeout) {
  return waitFor([this] { return heardSinceInput_; }, timeout);
}

ProcessEnd PtySession::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (end_.way == ProcessEnd::Way::stillRunning) {
    if (Clock::now() >= deadline) {
      signalChild(child_, SIGKILL);
      int status = 0;
      waitpid(child_, &status, 0);
      // end_ records the kill, so the destructor leaves the pid alone, while the caller gets a
      // default ProcessEnd to tell a timeout by.
      end_ = {ProcessEnd::Way::killedBySignal, SIGKILL};
      return {};
    }
    // Pumping while waiting keeps the child from blocking on a full terminal or pipe and so never
    // exiting.
    pump(10ms);
    reap();
  }
  drain();
  return end_;
}

LineSettings PtySession::lineSettings() const {
  return lineSettingsOf(slave_);
}

std::string PtySession::describe() const {
  std::ostringstream out;
  out << "process: " << end_ << "\n";
  out << "cursor: row " << terminal_.cursor().row << " column " << terminal_.cursor().column
      << (terminal_.cursorVisible() ? " visible" : " hidden") << "\n";
  out << "screen:\n" << terminal_.screenText();
  if (!pipedErrors_.empty()) {
    out << "errors:\n" << pipedErrors_;
  }
  return out.str();
}

void PtySession::passReplies() {
  if (options_.silentTerminal) {
    // The delay counts from started_, not from each query: with 200 ms, a reply made at 50 ms
    // waits 150 ms, and one made at 300 ms goes out at once.
    heldReplies_.clear();
  } else if (Clock::now() >= started_ + options_.replyDelay) {
    toChild_ += std::exchange(heldReplies_, {});
  }
}

bool PtySession::pump(std::chrono::milliseconds wait) {
  passReplies();
  if (!heldReplies_.empty()) {
    // Wakes poll when the held replies fall due. Rounding up keeps a remainder of 0.4 ms from
    // becoming a wait of 0 that ends too early.
    wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(started_ + options_.replyDelay - Clock::now()));
  }
  std::array<pollfd, 3> watched{
      {{master_, static_cast<short>(reading_ ? POLLIN : 0), 0}, {outputPipe_, POLLIN, 0}, {errorPipe_, POLLIN, 0}}};
  if (!toChild_.empty()) {
    // Asked for only with input queued; a terminal with room is always ready, and poll would
    // return at once each time.
    watched[0].events |= POLLOUT;
  }
  if (poll(watched.data(), watched.size(), static_cast<int>(wait.count())) <= 0) {
    return false;
  }
  bool heard = false;
  if ((watched[0].revents & POLLIN) != 0) {
    std::string bytes;
    readAvailable(master_, bytes);
    // Kept byte for byte as the program wrote it; only the model gets the converted text.
    terminalOutput_ += bytes;
    terminal_.feed(options_.latin1Terminal ? utf8FromLatin1(bytes) : bytes);
    heldReplies_ += terminal_.takeReplies();
    heard = !bytes.empty();
  }
  for (auto [fd, into] : {std::pair{&outputPipe_, &pipedOutput_}, std::pair{&errorPipe_, &pipedErrors_}}) {
    const std::size_t before = into->size();
    if (*fd >= 0 && !readAvailable(*fd, *into)) {
      // A closed pipe becomes -1, which poll ignores; left open, its hang-up would end every later
      // wait at once.
      closeFd(*fd);
    }
    heard = heard || into->size() != before;
  }
  // Lets a reply made in this very turn go out now if it is already due.
  passReplies();
  if (!toChild_.empty()) {
    const ssize_t written = write(master_, toChild_.data(), toChild_.size());
    if (written > 0) {
      toChild_.erase(0, static_cast<std::size_t>(written));
    }
  }
  if (heard) {
    lastActivity_ = Clock::now();
    heardSinceInput_ = true;
  }
  return heard;
}

// The child has yet to answer; until it does, the screen is the old one.
void PtySession::noteInput() {
  lastActivity_ = Clock::now();
  heardSinceInput_ = false;
}

void PtySession::reap() {
  if (end_.way != ProcessEnd::Way::stillRunning) {
    return;
  }
  int status = 0;
  // Does not block, and reports only a real end: a child that is merely stopped still counts as
  // running.
  if (waitpid(child_, &status, WNOHANG) == child_) {
    end_ = WIFEXITED(status) ? ProcessEnd::exitedWith(WEXITSTATUS(status))
                             : ProcessEnd{ProcessEnd::Way::killedBySignal, WTERMSIG(status)};
  }
}

// What the child wrote just before it ended may still be on its way through
// the pseudo-terminal.
void PtySession::drain() {
  // Ends at the first pump that hears nothing, normally after a whole quiet period of silence.
  while (pump(options_.quietPeriod)) {
  }
}

} // namespace colorsetup::testing
