/*
 * Turns a named file's bytes into colour settings, and every FileRefused thrown here names the
 * file once.
 */
#include "control/readColorFile.h"

#include "control/readNamedFile.h"
#include "patch/FileRefused.h"
#include "patch/readColorSettings.h"

namespace colorsetup {

ColorSettings readColorFile(Disk& disk, std::string_view name) {
  // Stays outside the try because its refusal already carries the name, which refusalOf would put
  // in front again.
  const auto file = readNamedFile(disk, name, name);
  try {
    return readColorSettings(file);
  } catch (const FileRefused& refused) {
    throw refusalOf(name, refused.text());
  }
}

} // namespace colorsetup
