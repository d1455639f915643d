#pragma once

namespace colorsetup {

// Thrown to leave the run at once through its ordinary ending, with nothing
// more written: the operator quit, broke off, or the process was told to end.
struct RunEnded {};

} // namespace colorsetup
