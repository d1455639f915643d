#pragma once

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace colorsetup::testing {

// What a child found wrong, one line per fault.
class Checks {
public:
  void expect(bool holds, const std::string& what) {
    if (!holds) {
      faults += what + "\n";
    }
  }
  std::string faults;
};

// Signals interrupt the wait; the wake descriptor tells whether they noted anything.
inline bool readable(int fd, int milliseconds) {
  pollfd wanted{fd, POLLIN, 0};
  int ready = 0;
  while ((ready = poll(&wanted, 1, milliseconds)) < 0 && errno == EINTR) {
  }
  return ready > 0 && (wanted.revents & POLLIN) != 0;
}

inline void say(std::string_view words) {
  [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, words.data(), words.size());
}

inline void sayReady() {
  say("ready\n");
}

inline bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

inline termios modesOf(int fd) {
  termios modes{};
  tcgetattr(fd, &modes);
  return modes;
}

// A child process started on the slave side of a new pseudo-terminal, as a
// program started in a terminal window is: its session leader, standard input
// and output on the terminal. The test keeps the master side, as the window
// would, and a slave descriptor to look at the line settings from outside.
class TerminalChild {
public:
  struct Outcome {
    std::string faults;
    std::string output;
    int status = 0;
  };

  explicit TerminalChild(const std::function<void(Checks&)>& body, const char* term = "xterm-256color") {
    winsize window{};
    window.ws_row = 25;
    window.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &window) != 0) {
      throw std::runtime_error("no pseudo-terminal");
    }
    std::array<int, 2> results{};
    if (pipe(results.data()) != 0) {
      throw std::runtime_error("no pipe");
    }
    startModes_ = modesOf(slave_);
    pid_ = fork();
    if (pid_ == 0) {
      close(results[0]);
      runChild(body, term, results[1]);
    }
    close(results[1]);
    results_ = results[0];
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }

  ~TerminalChild() {
    if (pid_ > 0 && !finished_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(results_);
    close(slave_);
    if (master_ >= 0) {
      close(master_);
    }
  }
  TerminalChild(const TerminalChild&) = delete;
  TerminalChild& operator=(const TerminalChild&) = delete;
  TerminalChild(TerminalChild&&) = delete;
  TerminalChild& operator=(TerminalChild&&) = delete;

  void type(std::string_view keys) const { [[maybe_unused]] const auto n = ::write(master_, keys.data(), keys.size()); }
  [[nodiscard]] termios modes() const { return modesOf(slave_); }
  void setModes(const termios& modes) const { tcsetattr(slave_, TCSANOW, &modes); }
  [[nodiscard]] const termios& startModes() const { return startModes_; }
  [[nodiscard]] pid_t pid() const { return pid_; }

  // Reads the terminal's output until it holds `text`; false after a few seconds.
  bool waitForOutput(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      readable(master_, 50);
      drainOutput();
    }
    return true;
  }

  [[nodiscard]] bool waitUntilStopped() const {
    int status = 0;
    return waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }

  // What the window does when the user drags its edge.
  void resize(int rows, int columns) const {
    winsize window{};
    window.ws_row = static_cast<unsigned short>(rows);
    window.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &window);
  }

  // Everything the child wrote to the terminal so far.
  [[nodiscard]] const std::string& output() const { return output_; }

  // Closes the window's side: the terminal hangs up.
  void hangUp() {
    drainOutput();
    close(master_);
    master_ = -1;
  }

  Outcome finish() {
    Outcome outcome;
    waitpid(pid_, &outcome.status, 0);
    finished_ = true;
    drainOutput();
    std::array<char, 512> buffer{};
    for (ssize_t n = 0; (n = ::read(results_, buffer.data(), buffer.size())) > 0;) {
      outcome.faults.append(buffer.data(), static_cast<std::size_t>(n));
    }
    outcome.output = output_;
    return outcome;
  }

private:
  [[noreturn]] void runChild(const std::function<void(Checks&)>& body, const char* term, int results) const {
    alarm(10); // a child that hangs dies and fails its test
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    close(master_);
    if (term != nullptr) {
      setenv("TERM", term, 1);
    } else {
      unsetenv("TERM");
    }
    unsetenv("COLORTERM");
    Checks checks;
    try {
      body(checks);
    } catch (const std::exception& error) {
      checks.faults += std::string("threw: ") + error.what() + "\n";
    }
    [[maybe_unused]] const auto n = ::write(results, checks.faults.data(), checks.faults.size());
    _exit(0);
  }

  void drainOutput() {
    std::array<char, 4096> buffer{};
    for (ssize_t n = 0; master_ >= 0 && (n = ::read(master_, buffer.data(), buffer.size())) > 0;) {
      output_.append(buffer.data(), static_cast<std::size_t>(n));
    }
  }

  int master_ = -1;
  int slave_ = -1;
  int results_ = -1;
  pid_t pid_ = -1;
  bool finished_ = false;
  termios startModes_{};
  std::string output_;
};

} // namespace colorsetup::testing
