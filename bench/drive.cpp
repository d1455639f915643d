/*
 * Plays keystrokes to a program on a pseudo-terminal and throws, with the session's state in the
 * message, once the program stops following. One way of playing watches for fresh output and a
 * visible cursor after each key; the other waits for byte totals known beforehand. Both demand
 * exit status 0 after the last key.
 */
#include "drive.h"

#include "harness/Dialogue.h"

#include <stdexcept>

namespace colorsetup::bench {

namespace {

using namespace std::chrono_literals;
using testing::PtySession;

// How long a key may go without output before it counts as one that changes nothing.
constexpr auto silentKeyWait = 600ms;

void requireExit(PtySession& session, std::chrono::milliseconds timeout) {
  if (session.waitForExit(timeout) != testing::ProcessEnd::exitedWith(0)) {
    throw std::runtime_error("the keys do not end the program\n" + session.describe());
  }
}

} // namespace

void pressKey(PtySession& session, const Keystroke& key) {
  if (key.key) {
    session.press(*key.key);
  } else {
    session.type(key.bytes);
  }
}

void waitForAnswer(PtySession& session, std::size_t before) {
  const auto pressed = std::chrono::steady_clock::now();
  const bool rested = session.waitFor([&] {
    return session.terminalOutput().size() > before || std::chrono::steady_clock::now() - pressed >= silentKeyWait;
  });
  // Output alone does not prove a prompt; the visible cursor does.
  if (!rested || !session.terminal().cursorVisible()) {
    throw std::runtime_error("the program does not wait for a key after \"" + session.terminalOutput().substr(before) +
                             "\"\n" + session.describe());
  }
}

void playToTheEnd(PtySession& session, const std::vector<Keystroke>& keys) {
  if (!testing::waitForPrompt(session)) {
    throw std::runtime_error("the program shows no first prompt\n" + session.describe());
  }
  for (std::size_t k = 0; k < keys.size(); ++k) {
    // Taken before the key goes out, or a quick answer would be counted as old output.
    const std::size_t before = session.terminalOutput().size();
    pressKey(session, keys[k]);
    if (k + 1 < keys.size()) {
      waitForAnswer(session, before);
    }
  }
  requireExit(session, testing::waitCeiling);
}

void playToTheEnd(PtySession& session, const std::vector<Keystroke>& keys, const std::vector<std::size_t>& totals,
                  std::chrono::milliseconds stepCeiling) {
  for (std::size_t k = 0; k < keys.size(); ++k) {
    // `totals[k]` is the output due before key k, so there must be at least as many totals as
    // keys.
    if (!session.waitFor([&] { return session.terminalOutput().size() >= totals.at(k); }, stepCeiling)) {
      throw std::runtime_error("the program wrote less than before\n" + session.describe());
    }
    pressKey(session, keys[k]);
  }
  requireExit(session, stepCeiling);
}

} // namespace colorsetup::bench
