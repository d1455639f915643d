#include "control/readNamedFile.h"

#include "ports/Failure.h"

#include <string>

namespace colorsetup {

std::string aboutFile(std::string_view shownName, std::string_view reason) {
  // Appended piece by piece: GCC 12 takes a text added to the front of
  // another for overlapping copies in an optimised build.
  std::string text = "'";
  text += shownName;
  text += "': ";
  text += reason;
  return text;
}

FileRefused refusalOf(std::string_view shownName, std::string_view reason) {
  return FileRefused(aboutFile(shownName, reason));
}

std::vector<std::uint8_t> readNamedFile(Disk& disk, std::string_view name, std::string_view shownName) {
  try {
    return disk.readFile(name, namedFileLimit);
  } catch (const Failure& failure) {
    throw refusalOf(shownName, failure.what());
  }
}

} // namespace colorsetup
