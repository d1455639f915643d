/*
 * Reads files by the name as spelled, then by its other spellings in the folder, and hands
 * replacements to the folder it owns.
 */
#pragma once

#include "ports/Disk.h"
#include "posix/WorkingFolder.h"

namespace colorsetup {

// The working directory as the default drive.
class PosixDisk : public Disk {
public:
  void probeFile(std::string_view name) override;
  std::vector<std::uint8_t> readFile(std::string_view name, std::size_t limit) override;
  std::unique_ptr<ReplacementFile> createReplacement(std::string_view name) override;
  bool sameFile(std::string_view name, std::string_view replaced) override;

private:
  // Each replacement from createReplacement keeps a reference to this, so the disk must outlive
  // them.
  WorkingFolder folder_;
};

} // namespace colorsetup
