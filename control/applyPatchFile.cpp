#include "control/applyPatchFile.h"

#include "control/readNamedFile.h"
#include "patch/FileRefused.h"
#include "patch/applyPatchScript.h"
#include "patch/writePatchScript.h"
#include "ports/Failure.h"
#include "ports/fileNames.h"

#include <string>
#include <vector>

namespace colorsetup {

namespace {

PatchedDriver patchedDriver(Disk& disk, std::string_view scriptName) {
  const std::string scriptText = std::string(scriptName);
  const auto script = readNamedFile(disk, scriptName, "the patch script " + scriptText);
  const auto driver =
      readNamedFile(disk, driverFile.onDisk(), std::string(driverFile.shown()) + ", the driver the script patches");
  try {
    return applyPatchScript(std::string_view(reinterpret_cast<const char*>(script.data()), script.size()), driver);
  } catch (const FileRefused& refused) {
    throw FileRefused(scriptText + ": " + refused.what());
  }
}

void writeCopy(Disk& disk, const std::vector<std::uint8_t>& bytes) {
  try {
    const auto file = disk.createReplacement(copyFile.shown());
    file->writeBytes(bytes);
    file->commit();
  } catch (const FailureAfterReplacing& failure) {
    const std::string copy(copyFile.shown());
    throw Failure("cannot finish writing " + copy + ": " + failure.what() + "; " + copy + " was replaced all the same");
  } catch (const Failure& failure) {
    const std::string copy(copyFile.shown());
    throw Failure("cannot write " + copy + ": " + failure.what() + "; " + copy + " is as it was");
  }
}

// A driver that is TD.DRV under another name would be lost to the patch.
void refuseDriverAsCopy(Disk& disk) {
  const std::string driver(driverFile.shown());
  const std::string copy(copyFile.shown());
  bool same = false;
  try {
    same = disk.sameFile(driverFile.onDisk(), copyFile.onDisk());
  } catch (const Failure& failure) {
    throw FileRefused("cannot read " + driver + ", the driver the script patches: " + failure.what());
  }
  if (same) {
    throw FileRefused(driver + " and " + copy + " are the same file, so the patch would take the unpatched driver " +
                      "away; " + copy + " must be a file of its own");
  }
}

std::string summary(const PatchedDriver& patched) {
  const ColorSettings& colors = patched.colors;
  return std::string(copyFile.shown()) + " written: " + std::to_string(patched.bytes.size()) + " bytes; cells " +
         attributesLine(colors) + ", border " + hexByte(colors.border);
}

} // namespace

std::string applyPatchFile(Disk& disk, std::string_view scriptName) {
  const PatchedDriver patched = patchedDriver(disk, scriptName);
  refuseDriverAsCopy(disk);
  writeCopy(disk, patched.bytes);
  return summary(patched);
}

} // namespace colorsetup
