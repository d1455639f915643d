#pragma once

#include "PtySession.h"

#include <string_view>

namespace colorsetup::testing {

// The program shows the cursor only while its line input waits for a key, so
// a shown cursor at rest means it waits at a prompt. False when the run ended
// instead, or the time passed.
bool waitForPrompt(PtySession& session, std::chrono::milliseconds timeout = waitCeiling);
// The same, for a prompt whose row holds `text`.
bool waitForPrompt(PtySession& session, std::string_view text, std::chrono::milliseconds timeout = waitCeiling);

// Answers every question with an empty line, which keeps the value shown, and
// the confirmation with "y", or nothing when the run asks nothing. False when
// the program stopped answering.
bool acceptDefaults(PtySession& session);

} // namespace colorsetup::testing
