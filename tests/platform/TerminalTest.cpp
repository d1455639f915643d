/*
 * Checks how Terminal takes over a terminal, gives it back and reports signals, by running it in
 * child processes on fresh pseudo-terminals. TerminalChild forks in its constructor and runs the
 * test's body in the child, where faults gather in a Checks and travel back through a pipe as
 * text. The parent plays the window: it types keys, sends signals and finally calls finish() for
 * the faults, the output and the exit status. Words the child prints, such as "ready", keep the
 * two in step, since a signal sent before Terminal exists would meet the default action.
 */
#include "platform/Terminal.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace colorsetup {
namespace {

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
bool readable(int fd, int milliseconds) {
  pollfd wanted{fd, POLLIN, 0};
  int ready = 0;
  // An interrupted poll starts again with the full timeout, so signals can stretch the wait beyond
  // the given milliseconds.
  while ((ready = poll(&wanted, 1, milliseconds)) < 0 && errno == EINTR) {
  }
  // A descriptor that reports just a hang-up or an error makes poll return 1 as well, but counts
  // as not readable here.
  return ready > 0 && (wanted.revents & POLLIN) != 0;
}

void say(std::string_view words) {
  // Written straight to the descriptor, because the child leaves through _exit, which flushes no
  // stdio buffers, and the parent waits for these words.
  [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, words.data(), words.size());
}

void sayReady() {
  say("ready\n");
}

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

termios modesOf(int fd) {
  // Zeroed first, so a failing tcgetattr gives all-zero settings and not indeterminate ones.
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
    // The raw status from waitpid, to be taken apart with WIFEXITED, WIFSIGNALED and their kin.
    int status = 0;
  };

  // In the child this constructor never returns: runChild ends in _exit. The body therefore runs
  // on a copy of the test's memory, and what it changes there is not seen by the parent; faults
  // must go through the pipe.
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
    // Taken before the fork, so nothing the child does can already have altered the settings that
    // later count as the original ones.
    startModes_ = modesOf(slave_);
    pid_ = fork();
    if (pid_ == 0) {
      close(results[0]);
      runChild(body, term, results[1]);
    }
    // The parent must give up its write end, or the read loop in finish() would never see the end
    // of the pipe.
    close(results[1]);
    results_ = results[0];
    // Lets drainOutput() stop when the terminal has nothing more to give; a blocking read would
    // hang there.
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }

  ~TerminalChild() {
    // A failed ASSERT leaves the test before finish(), with the child still running. Once finish()
    // has reaped it, the process number may belong to another process and must not be signalled.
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

  // Bytes written to the master side pass through the line settings like typed keys: "\r" may
  // become "\n", and "\x03" may raise SIGINT instead of arriving.
  void type(std::string_view keys) const { [[maybe_unused]] const auto n = ::write(master_, keys.data(), keys.size()); }
  [[nodiscard]] termios modes() const { return modesOf(slave_); }
  void setModes(const termios& modes) const { tcsetattr(slave_, TCSANOW, &modes); }
  [[nodiscard]] const termios& startModes() const { return startModes_; }
  [[nodiscard]] pid_t pid() const { return pid_; }

  // Reads the terminal's output until it holds `text`; false after a few seconds.
  bool waitForOutput(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The search covers all output since the child started, so words that arrived during an
    // earlier wait are found at once.
    while (output_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) {
        return false;
      }
      // The result does not matter: this just paces the loop, at up to 50 milliseconds a round,
      // between looks at the deadline.
      readable(master_, 50);
      drainOutput();
    }
    return true;
  }

  [[nodiscard]] bool waitUntilStopped() const {
    int status = 0;
    // WUNTRACED makes waitpid report a stop as well as an end. If the child dies instead, for
    // example by its alarm, the answer is false.
    return waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
  }

  // Closes the window's side: the terminal hangs up.
  void hangUp() {
    // What the child has written so far must be fetched now, as nothing can be read once the
    // master side is closed.
    drainOutput();
    close(master_);
    // The value -1 tells drainOutput() and the destructor that there is no master side left to
    // read or close.
    master_ = -1;
  }

  Outcome finish() {
    Outcome outcome;
    waitpid(pid_, &outcome.status, 0);
    finished_ = true;
    // Drained after the child's end, so its last words are included. The slave descriptor held
    // here keeps the terminal in being, which is why modes() still answers after finish().
    drainOutput();
    std::array<char, 512> buffer{};
    // Ends at 0, the end of the pipe: the child is gone and the parent closed its own write end at
    // the start. A child killed by a signal sends no faults, so an empty text alone does not prove
    // success.
    for (ssize_t n = 0; (n = ::read(results_, buffer.data(), buffer.size())) > 0;) {
      outcome.faults.append(buffer.data(), static_cast<std::size_t>(n));
    }
    outcome.output = output_;
    return outcome;
  }

private:
  [[noreturn]] void runChild(const std::function<void(Checks&)>& body, const char* term, int results) const {
    alarm(10); // a child that hangs dies and fails its test
    // Some children die on purpose, and those deaths should leave no core files behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    // Only a session leader without a controlling terminal can take one, so setsid must come
    // before TIOCSCTTY. Without a controlling terminal, Ctrl+C and the hang-up would raise no
    // signals in the child.
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, STDIN_FILENO);
    dup2(slave_, STDOUT_FILENO);
    // While the child held a copy of the master side, closing it in hangUp() would not hang the
    // terminal up.
    close(master_);
    if (term != nullptr) {
      setenv("TERM", term, 1);
    } else {
      unsetenv("TERM");
    }
    // The outcome must depend on TERM alone, not on what the environment of the test run says
    // about colours.
    unsetenv("COLORTERM");
    Checks checks;
    try {
      body(checks);
    } catch (const std::exception& error) {
      // An exception becomes a fault line; let out, it would unwind into the parent's test code
      // inside the child.
      checks.faults += std::string("threw: ") + error.what() + "\n";
    }
    [[maybe_unused]] const auto n = ::write(results, checks.faults.data(), checks.faults.size());
    // Skips the exit handlers and static destructors inherited from the test program, which belong
    // to the parent.
    _exit(0);
  }

  void drainOutput() {
    std::array<char, 4096> buffer{};
    // Stops when the read returns -1 because nothing is waiting, and does not read at all after
    // hangUp().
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

void expectCleanExit(const TerminalChild::Outcome& outcome) {
  EXPECT_EQ(outcome.faults, "");
  // Both checks are needed: a child that dies early reports no faults, and a child with faults
  // still exits with 0.
  EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << "status " << outcome.status;
}

TEST(Terminal, TakesTheLineSettingsItNeedsAndGivesThemBackExactly) {
  TerminalChild child([](Checks& checks) {
    const termios before = modesOf(STDIN_FILENO);
    {
      const Terminal terminal;
      const termios during = modesOf(STDIN_FILENO);
      checks.expect((during.c_lflag & ICANON) == 0, "keys still wait for a line end");
      checks.expect((during.c_lflag & ECHO) == 0, "keys are still echoed");
      checks.expect((during.c_lflag & IEXTEN) == 0, "extended input processing is still on");
      // ISIG stays on for Ctrl+C, so the suspend and quit keys have to be switched off one by one
      // through their control characters, as checked below.
      checks.expect((during.c_lflag & ISIG) != 0, "Ctrl+C no longer raises SIGINT");
      checks.expect((during.c_iflag & IXON) == 0, "Ctrl+S still stops the output");
      checks.expect((during.c_iflag & ICRNL) == 0, "Enter arrives as 10, not 13");
      checks.expect(during.c_cc[VSUSP] == _POSIX_VDISABLE, "Ctrl+Z still suspends");
      checks.expect(during.c_cc[VQUIT] == _POSIX_VDISABLE, "Ctrl+\\ still quits");
      checks.expect(during.c_cc[VINTR] == before.c_cc[VINTR], "the interrupt key changed");
      // With VMIN 1 and VTIME 0 a read blocks until at least one byte is there, with no time
      // limit.
      checks.expect(during.c_cc[VMIN] == 1 && during.c_cc[VTIME] == 0, "reads do not wait for one key");
      checks.expect(during.c_oflag == before.c_oflag && during.c_cflag == before.c_cflag, "output settings changed");
    }
    // Checked after the inner scope, when Terminal's destructor has run.
    checks.expect(sameModes(modesOf(STDIN_FILENO), before), "line settings not given back as they were");
  });
  expectCleanExit(child.finish());
}

TEST(Terminal, KeysTypedBeforeTheStartAreKept) {
  TerminalChild child([](Checks& checks) {
    // Canonical input is readable once the line is complete, that is once the
    // keys have reached the terminal's input queue.
    checks.expect(readable(STDIN_FILENO, 5000), "the typed line never arrived");
    // Taking the terminal while input is queued is the point here: a change of settings that
    // flushes the input would lose the line.
    const Terminal terminal;
    std::array<char, 16> keys{};
    const ssize_t n = ::read(STDIN_FILENO, keys.data(), keys.size());
    // The typed "\r" was turned into "\n" on arrival, while the original settings still held, so
    // the line reads "ab\n" although Terminal switches that translation off.
    checks.expect(n > 0 && std::string(keys.data(), static_cast<std::size_t>(n)) == "ab\n",
                  "the keys typed ahead were lost");
  });
  child.type("ab\r");
  expectCleanExit(child.finish());
}

TEST(Terminal, CtrlZAndCtrlBackslashArriveAsKeysWhileCtrlCRaisesTheBreak) {
  TerminalChild child([](Checks& checks) {
    const Terminal terminal;
    sayReady();
    std::string keys;
    // The two keys may come in one read or in two, hence the loop; five seconds without input end
    // it, and the comparison below then fails.
    while (keys.size() < 2 && readable(STDIN_FILENO, 5000)) {
      std::array<char, 4> buffer{};
      const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
      // A failed read returns -1, which as a size would be enormous, so it is raised to 0.
      keys.append(buffer.data(), static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    }
    checks.expect(keys == "\x1a\x1c", "Ctrl+Z and Ctrl+\\ did not arrive as the codes 26 and 28");
    say("keys read\n");
    // The signal comes at a time of its own, so the child first waits for the wake and looks for
    // the note afterwards.
    checks.expect(readable(terminal.wakeFd(), 5000), "Ctrl+C did not wake the keyboard");
    checks.expect(Terminal::takeBreakRequest(), "Ctrl+C did not note a break");
  });
  ASSERT_TRUE(child.waitForOutput("ready"));
  child.type("\x1a\x1c");
  // Typed Ctrl+C also discards the keys typed before it, so it comes last.
  ASSERT_TRUE(child.waitForOutput("keys read"));
  child.type("\x03");
  expectCleanExit(child.finish());
}

TEST(Terminal, SignalsOnlyLeaveANoteAndWakeTheKeyboard) {
  struct Case {
    int signal;
    const char* name;
    // Asks whether the signal was noted. The notes are read through static functions, so running
    // each case in its own child keeps one case's note out of the next.
    bool (*take)();
    // True where asking does not clear the note: a request to end holds, while a break, a resize
    // or a suspend is handed out once.
    bool stays;
  };
  for (const auto& c :
       {Case{SIGINT, "SIGINT", Terminal::takeBreakRequest, false},
        Case{SIGWINCH, "SIGWINCH", Terminal::takeResize, false}, Case{SIGTSTP, "SIGTSTP", Terminal::takeSuspend, false},
        Case{SIGCONT, "SIGCONT", Terminal::takeResize, false}, Case{SIGTERM, "SIGTERM", Terminal::endRequested, true},
        Case{SIGHUP, "SIGHUP", Terminal::endRequested, true}}) {
    TerminalChild child([&c](Checks& checks) {
      struct sigaction shellAction {};
      // Given no new action, sigaction just reports the present one, to be compared once Terminal
      // is gone.
      sigaction(c.signal, nullptr, &shellAction);
      {
        const Terminal terminal;
        checks.expect(!c.take(), "noted before the signal");
        checks.expect(!readable(terminal.wakeFd(), 0), "woken before the signal");
        // In a single-threaded process raise returns after the handler has run, so the checks that
        // follow need no waiting time.
        checks.expect(raise(c.signal) == 0, "the signal could not be raised");
        checks.expect(readable(terminal.wakeFd(), 0), "the keyboard is not woken");
        checks.expect(c.take(), "no note taken");
        checks.expect(c.take() == c.stays, c.stays ? "the end request was forgotten" : "noted twice");
        terminal.takeWake();
        checks.expect(!readable(terminal.wakeFd(), 0), "still woken after taking the wake");
      }
      struct sigaction after {};
      sigaction(c.signal, nullptr, &after);
      checks.expect(after.sa_handler == shellAction.sa_handler, "the handler was not given back");
    });
    const auto outcome = child.finish();
    EXPECT_EQ(outcome.faults, "") << c.name;
    EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0)
        << c.name << " status " << outcome.status;
  }
}

TEST(Terminal, AFatalSignalGivesTheTerminalBackBeforeTheProcessDies) {
  TerminalChild child([](Checks&) {
    const Terminal terminal;
    sayReady();
    // Abort runs no destructors, so whatever puts the terminal right here has to happen on the way
    // of the signal itself.
    std::abort();
  });
  ASSERT_TRUE(child.waitForOutput("ready"));
  const auto outcome = child.finish();
  // The process must still die of SIGABRT, so that its parent learns the true cause.
  EXPECT_TRUE(WIFSIGNALED(outcome.status) && WTERMSIG(outcome.status) == SIGABRT) << "status " << outcome.status;
  EXPECT_TRUE(sameModes(child.modes(), child.startModes()));
  // xterm-256color's cnorm and sgr0, after the child's last words.
  const std::string lastBytes = outcome.output.substr(outcome.output.find("ready"));
  EXPECT_NE(lastBytes.find("\x1b[?12l\x1b[?25h"), std::string::npos);
  EXPECT_NE(lastBytes.find("\x1b(B\x1b[m"), std::string::npos);
}

TEST(Terminal, SuspendingGivesTheTerminalBackUntilTheProcessContinues) {
  TerminalChild child([](Checks& checks) {
    Terminal terminal;
    const termios programModes = modesOf(STDIN_FILENO);
    sayReady();
    // Stops the process inside this call; the next line runs after the parent's SIGCONT, when the
    // modes must be the program's again.
    terminal.suspend();
    checks.expect(sameModes(modesOf(STDIN_FILENO), programModes), "the program's modes were not taken again");
  });
  ASSERT_TRUE(child.waitForOutput("ready"));
  ASSERT_TRUE(child.waitUntilStopped());
  // Looked at while the child is stopped, as a shell would find the terminal.
  EXPECT_TRUE(sameModes(child.modes(), child.startModes())) << "the shell gets the terminal in the program's modes";
  EXPECT_TRUE(child.waitForOutput("\x1b[?25h")) << "the cursor is not shown while suspended";
  kill(child.pid(), SIGCONT);
  expectCleanExit(child.finish());
}

TEST(Terminal, ContinuingAfterAStopFromOutsideTakesTheModesAgainAndAsksForARepaint) {
  TerminalChild child([](Checks& checks) {
    const Terminal terminal;
    const termios programModes = modesOf(STDIN_FILENO);
    sayReady();
    // The modes are compared right after this wake, so they have to be back by the time the
    // descriptor becomes readable.
    checks.expect(readable(terminal.wakeFd(), 5000), "continuing did not wake the keyboard");
    checks.expect(sameModes(modesOf(STDIN_FILENO), programModes), "the program's modes were not taken again");
    checks.expect(Terminal::takeResize(), "no repaint asked for");
  });
  ASSERT_TRUE(child.waitForOutput("ready"));
  // SIGSTOP cannot be caught, so Terminal gets no chance to put the settings back first; SIGCONT
  // is the first it hears of the stop.
  kill(child.pid(), SIGSTOP);
  ASSERT_TRUE(child.waitUntilStopped());
  // What a shell does when a job stops: its own line settings back.
  child.setModes(child.startModes());
  kill(child.pid(), SIGCONT);
  expectCleanExit(child.finish());
}

TEST(Terminal, AHangUpAsksForTheEndAndWritingGivesUpQuietly) {
  TerminalChild child([](Checks& checks) {
    const Terminal terminal;
    sayReady();
    checks.expect(readable(terminal.wakeFd(), 5000), "the hang-up did not wake the keyboard");
    checks.expect(Terminal::endRequested(), "the hang-up did not ask for the end");
    // Writing to a terminal that has hung up fails. An exception from here would reach runChild
    // and come back as a "threw:" fault, so passing means that write returned without one.
    terminal.write(std::string(1 << 20, 'x')); // more than any terminal buffers
  });
  ASSERT_TRUE(child.waitForOutput("ready"));
  // Closing the master side makes the kernel send SIGHUP to the child, the session leader.
  child.hangUp();
  expectCleanExit(child.finish());
}

TEST(Terminal, RefusesWhatIsNotAUsableTerminalWithoutTouchingIt) {
  struct Case {
    const char* term;
    bool inputFromFile;
    const char* reason;
  };
  for (const auto& c : {Case{"xterm-256color", true, "must be a terminal"}, Case{"dumb", false, "cannot move"},
                        Case{"vt100", false, "cannot show colours"}, Case{"no-such-terminal", false, "is unknown"},
                        Case{nullptr, false, "TERM is not set"}}) {
    TerminalChild child(
        [&c](Checks& checks) {
          if (c.inputFromFile) {
            // Only the input is replaced; the output stays on the terminal, so one good descriptor
            // must not be enough.
            dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
          }
          try {
            const Terminal terminal;
            // Reached when the constructor did not throw, which is the fault.
            checks.expect(false, "accepted");
          } catch (const TerminalUnavailable& unavailable) {
            const std::string reason = unavailable.what();
            checks.expect(reason.find(c.reason) != std::string::npos, "gave the reason: " + reason);
            checks.expect(reason.find('\n') == std::string::npos, "the reason is not one line");
          }
        },
        c.term);
    const auto outcome = child.finish();
    // A null pointer cannot be made into a string, so the case without TERM gets a name of its
    // own.
    const std::string name = c.term != nullptr ? c.term : "no TERM";
    expectCleanExit(outcome);
    // A refusal must come before a single byte is sent, for the terminal may not understand the
    // sequences.
    EXPECT_EQ(outcome.output, "") << name;
    EXPECT_TRUE(sameModes(child.modes(), child.startModes())) << name;
  }
}

} // namespace
} // namespace colorsetup
