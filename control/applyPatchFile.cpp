/*
 * Carries out a patch script on the driver and writes the result as the copy. The patched bytes
 * are made in memory first, after the driver's length has been checked, and the copy is written
 * only once it is known not to be the driver itself. Refusals therefore come before anything on
 * disk is replaced. Errors from the calls below are put into messages that name the file
 * concerned.
 */
#include "control/applyPatchFile.h"

#include "control/readNamedFile.h"
#include "patch/FileRefused.h"
#include "patch/applyPatchScript.h"
#include "patch/writePatchScript.h"
#include "ports/Failure.h"
#include "ports/fileNames.h"

#include <span>
#include <string>
#include <vector>

namespace colorsetup {

namespace {

// The script writes its routine where the driver it was made for ends, and
// patches places below that: a longer driver would lose its bytes from there
// on, and a shorter one than those places cannot be that driver.
void requireDriverFits(std::span<const std::uint8_t> driver) {
  const std::size_t size = driver.size();
  const std::size_t shortest = driverLayout.shortestDriver;
  const std::size_t longest = driverLayout.routine;
  // Both bounds are allowed: a driver that ends exactly where the routine starts loses nothing.
  if (size >= shortest && size <= longest) {
    return;
  }
  std::string reason = size >= namedFileLimit ? std::string("64 KB or more") : std::to_string(size) + " bytes";
  // Within the bounds the function has already returned, so a size that is not too short is too
  // long.
  reason += size < shortest
                ? ", too short to hold the places the patch changes"
                : ", too long: the patch's routine would overwrite its bytes from " + std::to_string(longest) + " on";
  reason += "; the patch fits a driver of " + std::to_string(shortest) + " to " + std::to_string(longest) + " bytes";
  throw refusalOf(driverFile.shown(), reason);
}

PatchedDriver patchedDriver(Disk& disk, std::string_view scriptName) {
  const auto script = readNamedFile(disk, scriptName, scriptName);
  const auto driver = readNamedFile(disk, driverFile.onDisk(), driverFile.shown());
  requireDriverFits(driver);
  // Only the script's own refusals are caught here and given its name; those about reading or
  // fitting the driver arise outside the try and keep theirs.
  try {
    return applyPatchScript(std::string_view(reinterpret_cast<const char*>(script.data()), script.size()), driver);
  } catch (const FileRefused& refused) {
    throw refusalOf(scriptName, refused.text());
  }
}

void writeCopy(Disk& disk, const std::vector<std::uint8_t>& bytes) {
  // The two handlers tell opposite outcomes apart: after FailureAfterReplacing the copy is already
  // the new one, after any other Failure it is still the old.
  try {
    const auto file = disk.createReplacement(copyFile.shown());
    file->writeBytes(bytes);
    file->commit();
  } catch (const FailureAfterReplacing& failure) {
    throw Failure(aboutFile(copyFile.shown(), "cannot finish writing it: " + std::string(failure.what()) +
                                                  "; it was replaced all the same"));
  } catch (const Failure& failure) {
    throw Failure(aboutFile(copyFile.shown(), "cannot write it: " + std::string(failure.what()) + "; it is as it was"));
  }
}

// A driver that is TD.DRV under another name would be lost to the patch.
void refuseDriverAsCopy(Disk& disk) {
  const std::string copy(copyFile.shown());
  bool same = false;
  try {
    same = disk.sameFile(driverFile.onDisk(), copyFile.onDisk());
  } catch (const Failure& failure) {
    // When the two files cannot be compared, the run is refused rather than risking the driver.
    throw refusalOf(driverFile.shown(), failure.what());
  }
  if (same) {
    throw refusalOf(driverFile.shown(), "the same file as " + copy +
                                            ", so the patch would take the unpatched driver away; " + copy +
                                            " must be a file of its own");
  }
}

std::string summary(const PatchedDriver& patched) {
  std::string text = std::string(copyFile.shown()) + " written: " + std::to_string(patched.bytes.size()) + " bytes; " +
                     colorsSummary(patched.colors);
  // With one zero byte the text reads "1 byte missing from IBM0COLO.DRV is written as zeros"; with
  // none the clause is left out.
  if (const std::size_t zeros = patched.zeroFilled; zeros > 0) {
    text += "; " + std::to_string(zeros) + (zeros == 1 ? " byte" : " bytes") + " missing from " +
            std::string(driverFile.shown()) + (zeros == 1 ? " is" : " are") + " written as zeros";
  }
  return text;
}

} // namespace

std::string applyPatchFile(Disk& disk, std::string_view scriptName) {
  const PatchedDriver patched = patchedDriver(disk, scriptName);
  refuseDriverAsCopy(disk);
  writeCopy(disk, patched.bytes);
  return summary(patched);
}

} // namespace colorsetup
