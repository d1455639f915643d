/*
 * Reads through the disk and turns a Failure into a FileRefused, so callers handle one kind of
 * refusal; a missing file is told apart by the failure's text.
 */
#include "control/readNamedFile.h"

#include "patch/FileRefused.h"
#include "ports/Failure.h"

#include <string>

namespace colorsetup {

std::vector<std::uint8_t> readNamedFile(Disk& disk, std::string_view name, std::string_view what) {
  try {
    return disk.readFile(name, namedFileLimit);
  } catch (const Failure& failure) {
    if (std::string_view(failure.what()) == failureText::fileNotFound) {
      throw FileRefused("cannot find " + std::string(what));
    }
    throw FileRefused("cannot read " + std::string(what) + ": " + failure.what());
  }
}

} // namespace colorsetup
