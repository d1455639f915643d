#pragma once

#include "ports/Failure.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace colorsetup {

inline constexpr std::size_t recordSize = 128;
using Record = std::array<std::uint8_t, recordSize>;

// Raised by a commit that failed once the new file had taken the place of the
// named one: the named file is the new one, though the rest of the commit
// (such as bringing the folder to the disk) is not done.
class FailureAfterReplacing : public Failure {
public:
  using Failure::Failure;
};

// A new file that takes the place of a named one only when committed; until
// then the named file stays as it was. Destroying an uncommitted replacement
// discards it.
class ReplacementFile {
public:
  virtual ~ReplacementFile() = default;
  // Writes the next bytes, of any number: a file need not be made of whole
  // records.
  virtual void writeBytes(std::span<const std::uint8_t> bytes) = 0;
  // Writes the next 128-byte record.
  void writeRecord(std::span<const std::uint8_t, recordSize> record) { writeBytes(record); }
  // Flushes the records to the disk, closes the file and puts it in place of
  // the named file, as the one file of that name in any letter case. A
  // failure leaves the named file as it was, except a FailureAfterReplacing.
  virtual void commit() = 0;
};

// The default drive. Names are matched without regard to case; a file made
// anew takes the spelling it is given. Every operation raises a Failure with
// the disk's failure text.
class Disk {
public:
  virtual ~Disk() = default;
  // Opens an existing file for reading, reads its first record and closes it.
  virtual void probeFile(std::string_view name) = 0;
  // Reads a whole file, or its first `limit` bytes when it is longer, and
  // never changes it.
  virtual std::vector<std::uint8_t> readFile(std::string_view name, std::size_t limit) = 0;
  virtual std::unique_ptr<ReplacementFile> createReplacement(std::string_view name) = 0;
  // Whether the existing file `name` is also what stands under `replaced`, in
  // any letter case: a link of either kind, so that replacing `replaced` would
  // replace it too. A symbolic link under `replaced` is not followed, since a
  // replacement takes its place.
  virtual bool sameFile(std::string_view name, std::string_view replaced) = 0;
};

} // namespace colorsetup
