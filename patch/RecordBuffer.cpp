/*
 * Text passes byte by byte through the single-byte `store`, so one string may straddle two records
 * without special handling.
 */
#include "patch/RecordBuffer.h"

namespace colorsetup {

void RecordBuffer::store(std::uint8_t byte) {
  if (filled_ == buffer_.size()) {
    writeOut();
  }
  buffer_[filled_++] = byte;
}

void RecordBuffer::store(std::string_view text) {
  for (const char c : text) {
    store(static_cast<std::uint8_t>(c));
  }
}

void RecordBuffer::writeOut() {
  file_.writeRecord(buffer_);
  filled_ = 0;
}

} // namespace colorsetup
