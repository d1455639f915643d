#pragma once

#include "patch/applyPatchScript.h"
#include "ports/ColorSettings.h"
#include "ports/Disk.h"
#include "ports/fileNames.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace colorsetup {

// What a line of the script holds behind its fixed text.
enum class Slot : std::uint8_t { none, driverName, copyName, cellColors, borderColor };

struct ScriptLine {
  std::string_view text;
  Slot slot = Slot::none;
};

// "newcolor.in", line by line. It loads the driver, enters the four cell
// attributes, hooks in at 1269 a routine at 15AE that sets the border colour,
// patches two more bytes and saves the driver up to the routine's end as the
// copy. Everything the program knows of the driver's layout is read from here.
inline constexpr std::array<ScriptLine, 23> scriptTable{{
    {"N", Slot::driverName},
    {"L"},
    {"E17D"},
    {"", Slot::cellColors},
    {"A1269"},
    {"CALL 15AE"},
    {""},
    {"A15AE"},
    {"CALL 122B"},
    {"MOV DX,03D9"},
    {"MOV AL,", Slot::borderColor},
    {"OUT DX,AL"},
    {"RET"},
    {""},
    {"E1262"},
    {"1E"},
    {"E100"},
    {"B8"},
    {"RCX"},
    {"14B8"},
    {"N", Slot::copyName},
    {"W"},
    {"Q"},
}};

inline constexpr std::size_t cellColorCount = 4;

consteval std::size_t lineOfSlot(Slot slot) {
  for (std::size_t index = 0; index < scriptTable.size(); ++index) {
    if (scriptTable.at(index).slot == slot) {
      return index;
    }
  }
  throw "the script has no line for this slot";
}

// Where the script's bytes land in the driver's file, found by walking the
// table as the debugger reads it, at compile time.
struct DriverLayout {
  std::size_t cellColors = 0;  // the four cell attributes, in the order of the settings
  std::size_t borderMove = 0;  // the new routine's MOV AL
  std::size_t borderColor = 0; // and its operand, the border colour
  std::uint8_t borderMoveOpcode = 0;
  std::size_t routine = 0; // the new routine: the longest driver the patch fits ends here
  std::size_t routineEnd = 0;
  std::size_t shortestDriver = 0; // one past the last place patched before the routine
  std::size_t writtenLength = 0;  // what the write saves
};

namespace detail {

// A line as written for some colours, for the walk: only where the bytes go
// matters, not their values.
struct SampleLine {
  std::array<char, 16> chars{};
  std::size_t size = 0;

  constexpr void append(std::string_view text) {
    for (const char c : text) {
      chars.at(size++) = c;
    }
  }
  [[nodiscard]] constexpr std::string_view text() const { return {chars.data(), size}; }
};

constexpr SampleLine sampleOf(const ScriptLine& line) {
  SampleLine sample;
  sample.append(line.text);
  switch (line.slot) {
  case Slot::none:
    break;
  case Slot::driverName:
    sample.append(driverFile.shown());
    break;
  case Slot::copyName:
    sample.append(copyFile.shown());
    break;
  case Slot::cellColors:
    sample.append("00 00 00 00");
    break;
  case Slot::borderColor:
    sample.append("00");
    break;
  }
  return sample;
}

constexpr std::size_t addressOf(std::string_view command) {
  return debugger::parseHex(command.substr(1), 4).value();
}

constexpr std::size_t valueCount(std::string_view values) {
  std::size_t count = 0;
  while (!(values = debugger::withoutBlanksAround(values)).empty()) {
    values.remove_prefix(std::min(values.find_first_of(debugger::blanks), values.size()));
    ++count;
  }
  return count;
}

consteval DriverLayout layoutOf(std::span<const ScriptLine> table) {
  using debugger::loadAddress;
  enum class Reading : std::uint8_t { command, values, instructions, count };
  DriverLayout layout;
  Reading reading = Reading::command;
  std::size_t address = 0;
  std::size_t blockStart = 0;
  bool blockHoldsBorder = false;
  std::size_t lastPatched = 0;
  for (const ScriptLine& line : table) {
    const SampleLine sample = sampleOf(line);
    const std::string_view text = sample.text();
    switch (reading) {
    case Reading::command:
      if (text.starts_with('E') || text.starts_with('A')) {
        address = blockStart = addressOf(text);
        blockHoldsBorder = false;
        reading = text.starts_with('E') ? Reading::values : Reading::instructions;
      } else if (text == "RCX") {
        reading = Reading::count;
      }
      break;
    case Reading::values:
      if (line.slot == Slot::cellColors) {
        layout.cellColors = address - loadAddress;
      }
      lastPatched = std::max(lastPatched, address + valueCount(text));
      reading = Reading::command;
      break;
    case Reading::instructions:
      if (text.empty()) {
        if (blockHoldsBorder) {
          layout.routine = blockStart - loadAddress;
          layout.routineEnd = address - loadAddress;
        } else {
          lastPatched = std::max(lastPatched, address);
        }
        reading = Reading::command;
        break;
      }
      {
        const debugger::MachineCode code =
            debugger::assembleInstruction(text, static_cast<std::uint16_t>(address)).value();
        if (line.slot == Slot::borderColor) {
          blockHoldsBorder = true;
          layout.borderMove = address - loadAddress;
          layout.borderMoveOpcode = code.bytes[0];
          layout.borderColor = address + code.size - 1 - loadAddress;
        }
        address += code.size;
      }
      break;
    case Reading::count:
      layout.writtenLength = debugger::parseHex(text, 4).value();
      reading = Reading::command;
      break;
    }
  }
  layout.shortestDriver = lastPatched - loadAddress;
  return layout;
}

} // namespace detail

inline constexpr DriverLayout driverLayout = detail::layoutOf(scriptTable);

// A driver the patch takes holds every place patched outside the new routine,
// the cell colours among them, and the write ends with the new routine.
static_assert(driverLayout.cellColors + cellColorCount <= driverLayout.shortestDriver);
static_assert(driverLayout.shortestDriver <= driverLayout.routine);
static_assert(driverLayout.borderMove > driverLayout.routine && driverLayout.borderColor < driverLayout.writtenLength);
static_assert(driverLayout.writtenLength == driverLayout.routineEnd);

// Two upper-case hexadecimal digits for a value from 0 to 255.
std::string hexByte(int value);

// The four cell attributes as the script enters them: "hh hh hh hh".
std::string attributesLine(const ColorSettings& settings);

// All five as the operator is told them: "cells hh hh hh hh, border hh".
std::string colorsSummary(const ColorSettings& settings);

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

// Writes "newcolor.in", the debugger script that patches a copy of the driver
// with the chosen colours. Raises a Failure located at the step that failed;
// an existing script is then left as it was.
void writePatchScript(Disk& disk, const ColorSettings& settings);

} // namespace colorsetup
