#include "control/checkPrerequisites.h"

namespace colorsetup {

void checkPrerequisites(Disk& /*disk*/, LineInput& /*input*/) {}

} // namespace colorsetup
