#pragma once

#include <string>

namespace colorsetup {

// Two upper-case hexadecimal digits for a value from 0 to 255.
std::string hexByte(int value);

} // namespace colorsetup
