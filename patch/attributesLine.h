#pragma once

#include "ports/ColorSettings.h"

#include <string>

namespace colorsetup {

// The four cell attributes as a patch script enters them: "hh hh hh hh".
std::string attributesLine(const ColorSettings& settings);

} // namespace colorsetup
