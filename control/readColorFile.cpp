/*
 * Reads the named file and hands its bytes to readColorSettings, whose refusals get the name put
 * in front here; those of readNamedFile already carry it.
 */
#include "control/readColorFile.h"

#include "control/readNamedFile.h"
#include "patch/FileRefused.h"
#include "patch/readColorSettings.h"

#include <string>

namespace colorsetup {

ColorSettings readColorFile(Disk& disk, std::string_view name) {
  const std::string nameText(name);
  const auto file = readNamedFile(disk, name, nameText);
  try {
    return readColorSettings(file);
  } catch (const FileRefused& refused) {
    throw FileRefused(nameText + ": " + refused.what());
  }
}

} // namespace colorsetup
