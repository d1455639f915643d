/*
 * Exercises how Terminal takes over a terminal, answers signals and gives the terminal back. The
 * lambda handed to TerminalChild runs in a child process, so a raised signal, an abort or a
 * hang-up ends that child and not the test runner. Failed checks in the child are collected in
 * Checks and reach the parent as the outcome's faults, next to the exit status and the output.
 * Where the parent must act while a Terminal exists, the child constructs it and then calls
 * sayReady, and the parent waits for "ready" before it types, sends a signal or hangs up.
 */
#include "terminal/Terminal.h"

#include "support/TerminalChild.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace colorsetup {
namespace {

using testing::Checks;
using testing::modesOf;
using testing::readable;
using testing::sameModes;
using testing::say;
using testing::sayReady;
using testing::TerminalChild;

// The faults are compared as text, so a failure prints the child's own messages. The status is
// needed as well, because a child killed by a signal may have recorded no fault at all.
void expectCleanExit(const TerminalChild::Outcome& outcome) {
  EXPECT_EQ(outcome.faults, "");
  EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << "status " << outcome.status;
}

TEST(Terminal, TakesTheLineSettingsItNeedsAndGivesThemBackExactly) {
  TerminalChild child([](Checks& checks) {
    // Read before the constructor runs, as the reference for both the single settings and the
    // final comparison. The inner scope ends Terminal's life before that comparison.
    const termios before = modesOf(STDIN_FILENO);
    {
      const Terminal terminal;
      const termios during = modesOf(STDIN_FILENO);
      checks.expect((during.c_lflag & ICANON) == 0, "keys still wait for a line end");
      checks.expect((during.c_lflag & ECHO) == 0, "keys are still echoed");
      checks.expect((during.c_lflag & IEXTEN) == 0, "extended input processing is still on");
      checks.expect((during.c_lflag & ISIG) != 0, "Ctrl+C no longer raises SIGINT");
      checks.expect((during.c_iflag & IXON) == 0, "Ctrl+S still stops the output");
      checks.expect((during.c_iflag & ICRNL) == 0, "Enter arrives as 10, not 13");
      checks.expect(during.c_cc[VSUSP] == before.c_cc[VSUSP], "the suspend key changed");
      checks.expect(during.c_cc[VQUIT] == _POSIX_VDISABLE, "Ctrl+\\ still quits");
      checks.expect(during.c_cc[VINTR] == before.c_cc[VINTR], "the interrupt key changed");
      // VMIN 1 with VTIME 0 makes a read block until at least one byte is there, with no timeout.
      checks.expect(during.c_cc[VMIN] == 1 && during.c_cc[VTIME] == 0, "reads do not wait for one key");
      checks.expect(during.c_oflag == before.c_oflag && during.c_cflag == before.c_cflag, "output settings changed");
    }
    checks.expect(sameModes(modesOf(STDIN_FILENO), before), "line settings not given back as they were");
  });
  expectCleanExit(child.finish());
}

TEST(Terminal, KeysTypedBeforeTheStartAreKept) {
  TerminalChild child([](Checks& checks) {
    // Canonical input is readable once the line is complete, that is once the
    // keys have reached the terminal's input queue.
    checks.expect(readable(STDIN_FILENO, 5000), "the typed line never arrived");
    const Terminal terminal;
    std::array<char, 16> keys{};
    const ssize_t n = ::read(STDIN_FILENO, keys.data(), keys.size());
    // The line was typed as "ab\r" while ICRNL was still on, so the carriage return was already
    // queued as a newline. Discarding pending input on the change of modes would lose all three
    // bytes.
    checks.expect(n > 0 && std::string(keys.data(), static_cast<std::size_t>(n)) == "ab\n",
                  "the keys typed ahead were lost");
  });
  child.type("ab\r");
  expectCleanExit(child.finish());
}

TEST(Terminal, CtrlBackslashArrivesAsAKeyWhileTheSuspendKeyAndCtrlCRaiseTheirSignals) {
  TerminalChild child([](Checks& checks) {
    const Terminal terminal;
    sayReady();
    std::string keys;
    // The keys may come in one read or in several, so reading goes on until both bytes are there
    // or nothing arrives for five seconds.
    while (keys.size() < 2 && readable(STDIN_FILENO, 5000)) {
      std::array<char, 4> buffer{};
      const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
      // A failed read returns -1, which as a size_t would be a huge length; clamped to 0 it
      // appends nothing.
      keys.append(buffer.data(), static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    }
    // Of the four bytes typed, 0x1a and 0x03 turn into signals and only 0x1c and "x" are left to
    // read. A terminal normally drops its queued input when a signal key arrives, unless NOFLSH is
    // set, and that would lose them.
    checks.expect(keys == "\x1c"
                          "x",
                  "Ctrl+\\ and the key behind Ctrl+Z did not arrive as they were typed");
    checks.expect(readable(terminal.wakeFd(), 5000), "the signals did not wake the keyboard");
    checks.expect(Terminal::takeSuspend(), "Ctrl+Z did not note a suspension");
    checks.expect(Terminal::takeBreakRequest(), "Ctrl+C did not note a break");
  });
  ASSERT_TRUE(child.waitForOutput("ready"));
  // The signals' keys among others: the keys typed around them stay queued.
  child.type("\x1c\x1a"
             "x\x03");
  expectCleanExit(child.finish());
}

TEST(Terminal, SignalsOnlyLeaveANoteAndWakeTheKeyboard) {
  struct Case {
    int signal;
    const char* name;
    bool (*take)();
    // Whether a second call of take still answers true: an end request persists, while the other
    // notes are used up by the first call.
    bool stays;
  };
  // SIGCONT shares takeResize with SIGWINCH, since both call for the screen to be drawn again.
  // Each case gets a fresh child because an end request, once noted, would carry over into the
  // next.
  for (const auto& c :
       {Case{SIGINT, "SIGINT", Terminal::takeBreakRequest, false},
        Case{SIGWINCH, "SIGWINCH", Terminal::takeResize, false}, Case{SIGTSTP, "SIGTSTP", Terminal::takeSuspend, false},
        Case{SIGCONT, "SIGCONT", Terminal::takeResize, false}, Case{SIGTERM, "SIGTERM", Terminal::endRequested, true},
        Case{SIGHUP, "SIGHUP", Terminal::endRequested, true}}) {
    TerminalChild child([&c](Checks& checks) {
      struct sigaction shellAction {};
      sigaction(c.signal, nullptr, &shellAction);
      {
        const Terminal terminal;
        checks.expect(!c.take(), "noted before the signal");
        checks.expect(!readable(terminal.wakeFd(), 0), "woken before the signal");
        // raise returns only after the handler has run, so the checks below can poll with a
        // timeout of 0.
        checks.expect(raise(c.signal) == 0, "the signal could not be raised");
        checks.expect(readable(terminal.wakeFd(), 0), "the keyboard is not woken");
        checks.expect(c.take(), "no note taken");
        checks.expect(c.take() == c.stays, c.stays ? "the end request was forgotten" : "noted twice");
        // The wake is separate from the notes and has to be taken too, or a loop waiting on wakeFd
        // would keep returning at once.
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

// The clean-up says it was there after the terminal was given back.
void sayCleanedUp() noexcept {
  say("cleaned up\n");
}

TEST(Terminal, ASignalThatEndsTheProcessGivesTheTerminalBackAndCleansUpBeforeTheProcessDiesOfIt) {
  struct Case {
    int signal;
    void (*die)();
  };
  // Covers abort, an ordinary signal whose default action is to terminate, and a real-time signal.
  for (const auto& c : {Case{SIGABRT, [] { std::abort(); }}, Case{SIGUSR1, [] { (void)raise(SIGUSR1); }},
                        Case{SIGRTMIN + 3, [] { (void)raise(SIGRTMIN + 3); }}}) {
    TerminalChild child([&c](Checks& checks) {
      Terminal::setFatalCleanup(sayCleanedUp);
      const Terminal terminal;
      sayReady();
      c.die();
      checks.expect(false, "survived the signal");
    });
    ASSERT_TRUE(child.waitForOutput("ready"));
    const auto outcome = child.finish();
    SCOPED_TRACE(sigabbrev_np(c.signal));
    // The child has to die of the very signal it got, not exit with a code, so that its parent
    // still sees the true cause.
    EXPECT_TRUE(WIFSIGNALED(outcome.status) && WTERMSIG(outcome.status) == c.signal) << "status " << outcome.status;
    // No destructor runs when a signal kills the process, so the modes can only have been given
    // back on the way out.
    EXPECT_TRUE(sameModes(child.modes(), child.startModes()));
    // xterm-256color's cnorm and sgr0, after the child's last words and
    // before the clean-up's.
    const std::string lastBytes = outcome.output.substr(outcome.output.find("ready"));
    // find returns npos, the largest size_t, for a missing sequence, so a missing reset fails the
    // comparison. A missing "cleaned up" would pass it, which is why its presence is checked
    // separately below.
    EXPECT_LT(lastBytes.find("\x1b[?12l\x1b[?25h"), lastBytes.find("cleaned up"));
    EXPECT_LT(lastBytes.find("\x1b(B\x1b[m"), lastBytes.find("cleaned up"));
    EXPECT_NE(lastBytes.find("cleaned up"), std::string::npos);
  }
}

TEST(Terminal, SignalsAWriteWouldBringAreIgnoredAndOnesIgnoredAtTheStartStayIgnored) {
  TerminalChild child([](Checks& checks) {
    (void)std::signal(SIGQUIT, SIG_IGN);
    {
      const Terminal terminal;
      // Each of these signals ends a process by default, so merely reaching the check after raise
      // shows that it was ignored. SIGQUIT was already ignored before Terminal was constructed.
      for (const int signal : {SIGPIPE, SIGXFSZ, SIGQUIT}) {
        checks.expect(raise(signal) == 0, std::string("survived no ") + sigabbrev_np(signal));
      }
      std::array<int, 2> pipeEnds{};
      checks.expect(pipe(pipeEnds.data()) == 0 && close(pipeEnds[0]) == 0, "no pipe");
      // The read end is closed, so this write would raise SIGPIPE; with the signal ignored, the
      // caller gets the EPIPE error instead.
      checks.expect(::write(pipeEnds[1], "x", 1) < 0 && errno == EPIPE, "a closed pipe is not refused with EPIPE");
      close(pipeEnds[1]);
    }
    struct sigaction pipeAction {};
    sigaction(SIGPIPE, nullptr, &pipeAction);
    checks.expect(pipeAction.sa_handler == SIG_DFL, "SIGPIPE not given back");
  });
  expectCleanExit(child.finish());
}

// This child leads a session of its own, so no shell can continue it: the
// kernel does not stop it, and the terminal is taken again at once, with the
// screen to be drawn again. Stopping as a shell's job is for the end-to-end
// tests, which have a shell.
TEST(Terminal, SuspendingWithoutJobControlGivesTheTerminalBackAndGoesOn) {
  TerminalChild child([](Checks& checks) {
    Terminal terminal;
    const termios programModes = modesOf(STDIN_FILENO);
    terminal.suspend();
    checks.expect(sameModes(modesOf(STDIN_FILENO), programModes), "the program's modes were not taken again");
    checks.expect(Terminal::takeResize(), "no repaint asked for");
  });
  EXPECT_TRUE(child.waitForOutput("\x1b[?25h")) << "the cursor is not shown while suspended";
  expectCleanExit(child.finish());
}

TEST(Terminal, ContinuingAfterAStopFromOutsideTakesTheModesAgainAndAsksForARepaint) {
  TerminalChild child([](Checks& checks) {
    const Terminal terminal;
    const termios programModes = modesOf(STDIN_FILENO);
    sayReady();
    checks.expect(readable(terminal.wakeFd(), 5000), "continuing did not wake the keyboard");
    // Checked right after the wake, so the modes must already be back by the time the keyboard is
    // woken.
    checks.expect(sameModes(modesOf(STDIN_FILENO), programModes), "the program's modes were not taken again");
    checks.expect(Terminal::takeResize(), "no repaint asked for");
  });
  ASSERT_TRUE(child.waitForOutput("ready"));
  // SIGSTOP cannot be caught, so the child has no chance to give the terminal back first. Only its
  // handling of SIGCONT can repair the modes that the parent changes in between.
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
    // 1 << 20 is 1,048,576 bytes. With the terminal gone the write has to return without throwing
    // or retrying forever, or the child would not exit cleanly.
    terminal.write(std::string(1 << 20, 'x')); // more than any terminal buffers
  });
  ASSERT_TRUE(child.waitForOutput("ready"));
  child.hangUp();
  expectCleanExit(child.finish());
}

TEST(Terminal, RefusesWhatIsNotAUsableTerminalWithoutTouchingIt) {
  struct Case {
    const char* term;
    bool inputFromFile;
    const char* reason;
  };
  // The terminal types fail at different points: "dumb" has no cursor movement, while "vt100" can
  // move the cursor but has no colours. A null term stands for a child without TERM.
  for (const auto& c : {Case{"xterm-256color", true, "must be a terminal"}, Case{"dumb", false, "cannot move"},
                        Case{"vt100", false, "cannot show colours"}, Case{"no-such-terminal", false, "is unknown"},
                        Case{nullptr, false, "TERM is not set"}}) {
    TerminalChild child(
        [&c](Checks& checks) {
          if (c.inputFromFile) {
            // Only standard input is replaced, by a device that is not a terminal, while TERM
            // names a usable type.
            dup2(open("/dev/null", O_RDONLY), STDIN_FILENO);
          }
          try {
            // A constructor that throws leaves no object to destroy, so nothing would undo a
            // change made before the refusal. The parent therefore expects no output and unchanged
            // modes.
            const Terminal terminal;
            checks.expect(false, "accepted");
          } catch (const TerminalUnavailable& unavailable) {
            const std::string reason = unavailable.what();
            checks.expect(reason.find(c.reason) != std::string::npos, "gave the reason: " + reason);
            checks.expect(reason.find('\n') == std::string::npos, "the reason is not one line");
          }
        },
        c.term);
    const auto outcome = child.finish();
    const std::string name = c.term != nullptr ? c.term : "no TERM";
    expectCleanExit(outcome);
    EXPECT_EQ(outcome.output, "") << name;
    EXPECT_TRUE(sameModes(child.modes(), child.startModes())) << name;
  }
}

} // namespace
} // namespace colorsetup
