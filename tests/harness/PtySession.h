#pragma once

#include "VirtualTerminal.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <utility>
#include <vector>

namespace colorsetup::testing {

using namespace std::chrono_literals;

// A ceiling for every wait, not an expected duration: waits end as soon as
// what they wait for has happened.
inline constexpr std::chrono::milliseconds waitCeiling = 10s;

struct SessionOptions {
  int rows = 25;
  int columns = 80;
  std::optional<std::string> term = "xterm-256color"; // nothing: TERM unset
  std::optional<std::string> colorterm;
  // LC_ALL, and where the locales are looked for (LOCPATH); nothing leaves
  // either unset.
  std::optional<std::string> locale = "C.UTF-8";
  std::optional<std::filesystem::path> localePath;
  std::filesystem::path folder = "."; // the working directory
  std::vector<std::string> command = {COLORSETUP_BINARY};
  std::vector<std::string> environment; // more "NAME=value" entries
  // Standard streams that are not the terminal are pipes: an empty one for
  // input, and ones the session collects for output and errors.
  bool inputIsTerminal = true;
  bool outputIsTerminal = true;
  bool errorsToTerminal = true;
  // A terminal that shows what it is sent, and types, in ISO-8859-1 rather
  // than in UTF-8: one byte a character.
  bool latin1Terminal = false;
  // The suspend key as `stty susp` sets it; nothing keeps the system's, Ctrl+Z.
  std::optional<cc_t> suspendCharacter;
  // The output settings (c_oflag) as `stty` leaves them; nothing keeps the
  // system's, which send a line feed as CR LF.
  std::optional<tcflag_t> outputSettings;
  // How the terminal answers the operating system commands libvterm leaves
  // alone (VirtualTerminal::answerCommands); nothing: it ignores them.
  std::function<std::string(std::string_view)> commandAnswers;
  // All its answers to queries, those libvterm gives included, held back
  // until this long after the start, or never sent.
  std::chrono::milliseconds replyDelay{0};
  bool silentTerminal = false;
  // How long the output must rest before the screen counts as settled.
  std::chrono::milliseconds quietPeriod = 100ms;
};

// The program's usual session, run in `folder`.
inline SessionOptions sessionIn(std::filesystem::path folder) {
  SessionOptions options;
  options.folder = std::move(folder);
  return options;
}

// How the process ended, as waitpid tells it.
struct ProcessEnd {
  enum class Way { stillRunning, exited, killedBySignal };
  Way way = Way::stillRunning;
  int number = 0; // the exit status or the signal
  static ProcessEnd exitedWith(int status) { return {Way::exited, status}; }
  friend bool operator==(const ProcessEnd&, const ProcessEnd&) = default;
};
std::ostream& operator<<(std::ostream& out, const ProcessEnd& end);

// The fields of a terminal's line settings that `stty -g` shows.
struct LineSettings {
  tcflag_t inputModes = 0;
  tcflag_t outputModes = 0;
  tcflag_t controlModes = 0;
  tcflag_t localModes = 0;
  std::array<cc_t, NCCS> controlCharacters{};
  friend bool operator==(const LineSettings&, const LineSettings&) = default;
};
std::ostream& operator<<(std::ostream& out, const LineSettings& settings);

// One run of a program in a pseudo-terminal of its own, with a VirtualTerminal
// on the other side. The child is the leader of a new session with the
// terminal as its controlling terminal, a clean environment (TERM, COLORTERM,
// LC_ALL and LOCPATH when given, PATH, HOME) and the window size set before
// it starts. The
// session keeps the terminal's far end open, so that the line settings can be
// read after the child has gone.
class PtySession {
public:
  explicit PtySession(SessionOptions options);
  ~PtySession(); // kills the child if it still runs
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  PtySession(PtySession&&) = delete;
  PtySession& operator=(PtySession&&) = delete;

  // Raw bytes as typed: text, or a key's sequence such as "\x1b[D".
  void type(std::string_view bytes);
  // A key as the terminal encodes it in the modes the program has set.
  void press(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
  // To the child's process group; nothing happens once it has ended.
  void sendSignal(int signal);
  // The terminal stops taking the child's output, as a stalled terminal
  // does: the session reads nothing more, and fills what the
  // pseudo-terminal buffers with NULs, which the terminal shows as nothing.
  // The child's next write cannot go on until the session reads again.
  void stopReading();
  void resumeReading();
  // Whether the child could write to the terminal now.
  [[nodiscard]] bool outputFlows() const;
  // Changes the window size of terminal and pseudo-terminal alike; the
  // kernel tells the foreground process group with SIGWINCH.
  void resize(int rows, int columns);

  // Waits until `condition` holds at a moment when the output has rested for
  // the quiet period; false when the timeout passes first.
  bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = waitCeiling);
  bool waitForText(std::string_view text, std::chrono::milliseconds timeout = waitCeiling);
  // Waits until the child has written something since the last input,
  // signal or resize, and the output has rested again.
  bool waitForResponse(std::chrono::milliseconds timeout = waitCeiling);
  // Waits for the child to end by itself and collects all it wrote. If it
  // is still running at the timeout, it is killed and `stillRunning` returned.
  ProcessEnd waitForExit(std::chrono::milliseconds timeout = waitCeiling);

  [[nodiscard]] bool ended() const { return end_.way != ProcessEnd::Way::stillRunning; }
  // The child's process id, to look at it through /proc.
  [[nodiscard]] pid_t pid() const { return child_; }
  [[nodiscard]] VirtualTerminal& terminal() { return terminal_; }
  [[nodiscard]] const VirtualTerminal& terminal() const { return terminal_; }
  [[nodiscard]] LineSettings lineSettingsAtStart() const { return lineSettingsAtStart_; }
  [[nodiscard]] LineSettings lineSettings() const;
  // Every byte the child wrote to the terminal.
  [[nodiscard]] const std::string& terminalOutput() const { return terminalOutput_; }
  // What it wrote to its standard output and errors where they are pipes.
  [[nodiscard]] const std::string& pipedOutput() const { return pipedOutput_; }
  [[nodiscard]] const std::string& pipedErrors() const { return pipedErrors_; }
  // The screen and the state of the child, for failure messages.
  [[nodiscard]] std::string describe() const;

private:
  // Waits up to `wait` for something to read or write, then moves what it can
  // between child and terminal; true when the child wrote anything.
  bool pump(std::chrono::milliseconds wait);
  // The terminal's answers on their way to the child, as the options delay them.
  void passReplies();
  void reap();
  void drain();
  void noteInput();

  SessionOptions options_;
  VirtualTerminal terminal_;
  int master_ = -1;
  int slave_ = -1;
  int outputPipe_ = -1;
  int errorPipe_ = -1;
  pid_t child_ = -1;
  std::chrono::steady_clock::time_point lastActivity_;
  bool heardSinceInput_ = false;
  bool reading_ = true;
  ProcessEnd end_;
  LineSettings lineSettingsAtStart_;
  std::string toChild_;
  std::string heldReplies_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::string terminalOutput_;
  std::string pipedOutput_;
  std::string pipedErrors_;
};

// The bells the child has rung so far: every BEL it wrote to the terminal.
inline std::ptrdiff_t bellsRung(const PtySession& session) {
  return std::ranges::count(session.terminalOutput(), '\a');
}

} // namespace colorsetup::testing
