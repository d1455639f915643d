/*
 * Runs a session in a prepared scratch folder until the first question shows, then draws its
 * terminal.
 */
#include "screenshotOfFirstQuestion.h"

#include "Dialogue.h"
#include "PtySession.h"
#include "ScratchFolder.h"
#include "drawScreenSvg.h"
#include "support/dialogueTexts.h"

#include <stdexcept>

namespace colorsetup::testing {

std::string screenshotOfFirstQuestion() {
  // Declared before the session, so the folder is destroyed only after it.
  ScratchFolder folder;
  folder.addPrerequisites();
  PtySession session(sessionIn(folder.path()));
  if (!waitForPrompt(session, firstQuestion)) {
    throw std::runtime_error("the first question did not come:\n" + session.describe());
  }
  return drawScreenSvg(session.terminal());
}

} // namespace colorsetup::testing
