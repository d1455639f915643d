/*
 * Waits for prompts and answers them, taking a visible cursor on a row with the expected text as
 * the sign that the program awaits input.
 */
#include "Dialogue.h"

#include "support/dialogueTexts.h"

namespace colorsetup::testing {

namespace {

bool cursorRowHolds(const VirtualTerminal& terminal, std::string_view text) {
  return terminal.rowText(terminal.cursor().row).find(text) != std::string::npos;
}

} // namespace

bool waitForPrompt(PtySession& session, std::chrono::milliseconds timeout) {
  return waitForPrompt(session, "", timeout);
}

bool waitForPrompt(PtySession& session, std::string_view text, std::chrono::milliseconds timeout) {
  const VirtualTerminal& terminal = session.terminal();
  const auto waiting = [&] { return terminal.cursorVisible() && cursorRowHolds(terminal, text); };
  // The program's end cuts the wait short but does not count as a prompt.
  return session.waitFor([&] { return session.ended() || waiting(); }, timeout) && !session.ended();
}

bool acceptDefaults(PtySession& session) {
  // Five questions and the confirmation, with room for a second pass.
  constexpr int mostAnswers = 12;
  for (int answers = 0; answers < mostAnswers; ++answers) {
    if (!waitForPrompt(session)) {
      // A program that has ended counts as success, a timeout as failure.
      return session.ended();
    }
    if (cursorRowHolds(session.terminal(), confirmationPrompt)) {
      session.type("y\r");
      return true;
    }
    session.type("\r");
    // Otherwise the next round could mistake the old prompt for a new one.
    if (!session.waitForResponse()) {
      return false;
    }
  }
  return false;
}

} // namespace colorsetup::testing
