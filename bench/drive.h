#pragma once

#include "Session.h"
#include "harness/PtySession.h"

#include <chrono>
#include <cstddef>
#include <vector>

namespace colorsetup::bench {

void pressKey(testing::PtySession& session, const Keystroke& key);

// Waits until the program has answered the key pressed when its output held
// `before` bytes and rests at a prompt again; a key that changes nothing on
// the screen gets no answer, which a short wait tells. Throws when the
// program does not come back to a prompt.
void waitForAnswer(testing::PtySession& session, std::size_t before);

// Plays the keys, each after the program has answered the one before, the
// last one ending the run; throws when the run goes otherwise.
void playToTheEnd(testing::PtySession& session, const std::vector<Keystroke>& keys);

// The same with the output known in advance, as the total number of bytes
// after the start and after each key: each key goes as soon as its count is
// reached, however slowly the program runs.
void playToTheEnd(testing::PtySession& session, const std::vector<Keystroke>& keys,
                  const std::vector<std::size_t>& totals, std::chrono::milliseconds stepCeiling);

} // namespace colorsetup::bench
