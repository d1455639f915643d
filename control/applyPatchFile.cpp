#include "control/applyPatchFile.h"

#include "control/readNamedFile.h"
#include "patch/FileRefused.h"
#include "patch/applyPatchScript.h"
#include "patch/attributesLine.h"
#include "patch/hexByte.h"
#include "ports/Failure.h"

#include <string>
#include <vector>

namespace colorsetup {

namespace {

constexpr const char* driverName = "ibm0colo.drv";
constexpr const char* copyName = "TD.DRV";

PatchedDriver patchedDriver(Disk& disk, std::string_view scriptName) {
  const std::string scriptText = std::string(scriptName);
  const auto script = readNamedFile(disk, scriptName, "the patch script " + scriptText);
  const auto driver = readNamedFile(disk, driverName, "IBM0COLO.DRV, the driver the script patches");
  try {
    return applyPatchScript(std::string_view(reinterpret_cast<const char*>(script.data()), script.size()), driver);
  } catch (const FileRefused& refused) {
    throw FileRefused(scriptText + ": " + refused.what());
  }
}

void writeCopy(Disk& disk, const std::vector<std::uint8_t>& bytes) {
  try {
    const auto file = disk.createReplacement(copyName);
    file->writeBytes(bytes);
    file->commit();
  } catch (const FailureAfterReplacing& failure) {
    throw Failure("cannot finish writing TD.DRV: " + std::string(failure.what()) +
                  "; TD.DRV was replaced all the same");
  } catch (const Failure& failure) {
    throw Failure("cannot write TD.DRV: " + std::string(failure.what()) + "; TD.DRV is as it was");
  }
}

std::string summary(const PatchedDriver& patched) {
  const ColorSettings& colors = patched.colors;
  return "TD.DRV written: " + std::to_string(patched.bytes.size()) + " bytes; cells " + attributesLine(colors) +
         ", border " + hexByte(colors.border);
}

} // namespace

std::string applyPatchFile(Disk& disk, std::string_view scriptName) {
  const PatchedDriver patched = patchedDriver(disk, scriptName);
  writeCopy(disk, patched.bytes);
  return summary(patched);
}

} // namespace colorsetup
