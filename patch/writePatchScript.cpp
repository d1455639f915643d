#include "patch/writePatchScript.h"

#include "patch/RecordBuffer.h"
#include "patch/attributesLine.h"
#include "patch/hexByte.h"
#include "ports/Failure.h"
#include "ports/fileNames.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace colorsetup {

namespace {

constexpr std::uint8_t endOfFile = 0x1A;

// Location numbers of the steps that can fail.
constexpr int creating = 1110;
constexpr int writingLines = 1330; // only the first record goes out on the way
constexpr int closing = 1400;

// Load the driver and move to the four cell attributes, which follow.
constexpr std::array<std::string_view, 3> loadLines = {"NIBM0COLO.DRV", "L", "E17D"};

// Hook a routine that sets the border colour, whose value follows.
constexpr std::array<std::string_view, 6> borderRoutineLines = {"A1269", "CALL 15AE", "",
                                                                "A15AE", "CALL 122B", "MOV DX,03D9"};

// End the routine, patch two more bytes, and save the driver up to the
// routine's end as the new copy.
constexpr std::array<std::string_view, 12> saveLines = {"OUT DX,AL", "RET", "",     "E1262",   "1E", "E100",
                                                        "B8",        "RCX", "14B8", "NTD.DRV", "W",  "Q"};

void writeLine(RecordBuffer& buffer, std::string_view line) {
  buffer.store(line);
  buffer.store("\r\n");
}

void writeLines(RecordBuffer& buffer, std::span<const std::string_view> lines) {
  for (const std::string_view line : lines) {
    writeLine(buffer, line);
  }
}

void writeScript(RecordBuffer& buffer, const ColorSettings& settings) {
  writeLines(buffer, loadLines);
  writeLine(buffer, attributesLine(settings));
  writeLines(buffer, borderRoutineLines);
  writeLine(buffer, "MOV AL," + hexByte(settings.border));
  writeLines(buffer, saveLines);
}

} // namespace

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
