#include "control/runSelectionCycle.h"

namespace colorsetup {

void runSelectionCycle(TextScreen& /*screen*/, LineInput& /*input*/, ColorSettings& /*settings*/) {}

} // namespace colorsetup
