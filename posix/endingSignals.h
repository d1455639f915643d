#pragma once

namespace colorsetup {

// For a run without the terminal: a signal that ends the process (SIGINT,
// SIGTERM, SIGHUP and the deadly ones) first takes the named temporary file
// away, then ends it as it would have; one its starter ignored stays
// ignored. A write past the file size limit fails with EFBIG, as a full disk
// does, instead of killing the process.
void guardReplacementsAgainstSignals();

// Ends the process by `signal` at its default action, as its starter expects
// of a run that the signal ended. Whatever the program holds must have been
// given back first.
[[noreturn]] void endBySignal(int signal);

} // namespace colorsetup
