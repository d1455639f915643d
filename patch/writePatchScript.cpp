#include "patch/writePatchScript.h"

#include "ports/Failure.h"

#include <stdexcept>

namespace colorsetup {

namespace {

constexpr std::uint8_t endOfFile = 0x1A;

// Location numbers of the steps that can fail.
constexpr int creating = 1110;
constexpr int writingLines = 1330; // only the first record goes out on the way
constexpr int closing = 1400;

std::string slotText(Slot slot, const ColorSettings& settings) {
  switch (slot) {
  case Slot::none:
    break;
  case Slot::driverName:
    return std::string(driverFile.shown());
  case Slot::copyName:
    return std::string(copyFile.shown());
  case Slot::cellColors:
    return attributesLine(settings);
  case Slot::borderColor:
    return hexByte(settings.border);
  }
  return {};
}

void writeScript(RecordBuffer& buffer, const ColorSettings& settings) {
  for (const ScriptLine& line : scriptTable) {
    buffer.store(line.text);
    buffer.store(slotText(line.slot, settings));
    buffer.store("\r\n");
  }
}

} // namespace

std::string hexByte(int value) {
  if (value < 0 || value > 255) {
    throw std::out_of_range("hexByte: " + std::to_string(value) + " is not a byte");
  }
  constexpr const char* digits = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), digits[value % 16]);
    value /= 16;
  } while (value != 0);
  if (text.size() < 2) {
    text.insert(text.begin(), '0');
  }
  return text;
}

std::string attributesLine(const ColorSettings& settings) {
  return hexByte(settings.protectedCell) + " " + hexByte(settings.protectedCursor) + " " +
         hexByte(settings.unprotectedCell) + " " + hexByte(settings.unprotectedCursor);
}

std::string colorsSummary(const ColorSettings& settings) {
  return "cells " + attributesLine(settings) + ", border " + hexByte(settings.border);
}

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

void writePatchScript(Disk& disk, const ColorSettings& settings) {
  const auto file = atLocation(creating, [&] { return disk.createReplacement(scriptFile.onDisk()); });
  RecordBuffer buffer(*file);
  atLocation(writingLines, [&] { writeScript(buffer, settings); });
  atLocation(closing, [&] {
    buffer.store(endOfFile);
    buffer.writeOut();
    file->commit();
  });
}

} // namespace colorsetup
