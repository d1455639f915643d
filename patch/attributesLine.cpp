/*
 * The order of the four values must match the one in which `readAttributes` in
 * patch/readColorSettings.cpp takes them back.
 */
#include "patch/attributesLine.h"

#include "patch/hexByte.h"

namespace colorsetup {

std::string attributesLine(const ColorSettings& settings) {
  return hexByte(settings.protectedCell) + " " + hexByte(settings.protectedCursor) + " " +
         hexByte(settings.unprotectedCell) + " " + hexByte(settings.unprotectedCursor);
}

} // namespace colorsetup
