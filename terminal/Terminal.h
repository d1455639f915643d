#pragma once

#include "terminal/TerminalCapabilities.h"
#include "terminal/terminalQueries.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace colorsetup {

// Not on a terminal, or on one that cannot address the cursor or show colours.
class TerminalUnavailable : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct TerminalSize {
  int rows = 0;
  int columns = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// Where the terminal is written to: standard output, where the dialogue
// draws; or the terminal standard input reads from, for a report whose
// standard output goes to a file or a pipe.
enum class WrittenTo : std::uint8_t { standardOutput, inputsTerminal };

// The controlling terminal on standard input and output, taken over for one
// run: its terminfo description loaded, its line settings changed without
// discarding keys typed ahead, and the signal handlers installed. The
// destructor gives every mode back; so does every signal that ends the
// process, which then dies of it. The colours go in `colorMode`, or in the
// best form the terminal is known to show.
class Terminal {
public:
  using FatalCleanup = void (*)() noexcept;

  // Throws TerminalUnavailable.
  explicit Terminal(ColorMode colorMode = ColorMode::automatic, WrittenTo writtenTo = WrittenTo::standardOutput);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  Terminal(Terminal&&) = delete;
  Terminal& operator=(Terminal&&) = delete;

  [[nodiscard]] int inputFd() const;
  // Readable whenever a signal handler has noted something; the keyboard
  // waits on it beside the input.
  [[nodiscard]] int wakeFd() const;
  // Writes all of the bytes, retrying partial writes and interruptions. While
  // the terminal does not take them it waits beside the signals, and gives up
  // the rest once the end is requested: a terminal that stopped reading must
  // not hold the program.
  void write(std::string_view bytes) const;
  // Read from the terminal at the first call, and again only after a resize
  // or a return from a stop has been noted.
  [[nodiscard]] TerminalSize size();
  [[nodiscard]] const TerminalCapabilities& capabilities() const { return capabilities_; }
  // The keys' strings, handed over to the keyboard, which alone reads them,
  // rather than copied.
  [[nodiscard]] std::vector<KeyCapability> takeKeys() { return std::exchange(capabilities_.keys, {}); }

  // Why the terminal must not be asked about its colours; empty where it may.
  [[nodiscard]] std::string_view reasonNotToAsk() const;
  // Chooses the colours again with what the terminal answered, before
  // anything is drawn.
  ColorChoice useAnswers(const TerminalAnswers& answers);

  // What the signal handlers noted. Each `take` clears its flag; the wake
  // descriptor is drained by `takeWake`.
  static bool takeBreakRequest(); // SIGINT
  static bool endRequested();     // SIGTERM, SIGHUP
  // Which of the two asked for the end, or 0; the run ended by it should end
  // the process by it too, once the terminal is given back.
  static int endingSignal();
  static bool takeResize();  // SIGWINCH
  static bool takeSuspend(); // SIGTSTP
  void takeWake() const;

  // Called on the way to a death by signal, after the terminal is given
  // back: only async-signal-safe work.
  static void setFatalCleanup(FatalCleanup cleanup);

  // Gives the terminal back, stops the process where a shell with job
  // control can continue it, and then takes the terminal again; the caller
  // repaints.
  void suspend();

  // Keys typed before the program took the terminal went through the shell's
  // line settings, which turn Return into a line feed; turns them back in the
  // bytes just read, as far as those keys reach.
  void undoShellMapping(std::span<char> bytesRead);

private:
  ColorMode requested_;
  TerminalCapabilities capabilities_;
  std::size_t typedUnderShellModes_ = 0;
  TerminalSize size_;
};

} // namespace colorsetup
