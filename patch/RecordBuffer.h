#pragma once

#include "ports/Disk.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace colorsetup {

// Collects bytes into 128-byte records for a file. A record goes out only
// when a byte arrives for a full buffer, or on `writeOut`. The buffer is
// never cleared: a record written before it is full again carries, behind the
// new bytes, what the previous record left there.
class RecordBuffer {
public:
  explicit RecordBuffer(ReplacementFile& file) : file_(file) {}

  void store(std::uint8_t byte);
  void store(std::string_view text);
  // Writes all 128 bytes as the next record and refills from the start.
  void writeOut();

private:
  ReplacementFile& file_;
  Record buffer_{};
  std::size_t filled_ = 0;
};

} // namespace colorsetup
