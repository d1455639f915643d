#include "patch/readColorSettings.h"

#include "patch/FileRefused.h"
#include "patch/applyPatchScript.h"
#include "patch/writePatchScript.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {

namespace {

using debugger::quotedLine;
using debugger::sameLetters;

constexpr std::size_t attributesLineIndex = lineOfSlot(Slot::cellColors);
constexpr std::size_t borderLineIndex = lineOfSlot(Slot::borderColor);
constexpr std::string_view borderPrefix = scriptTable[borderLineIndex].text;
constexpr std::string_view loadCommand = scriptTable[lineOfSlot(Slot::driverName)].text;
static_assert(lineOfSlot(Slot::driverName) == 0, "a script is known by its first line");

constexpr int largestCellColor = 127;
constexpr int largestBorderColor = 15;

struct NamedColor {
  const char* name;
  int ColorSettings::*field;
  int largest;
};

constexpr std::array<NamedColor, 5> namedColors = {{
    {"protected data cell", &ColorSettings::protectedCell, largestCellColor},
    {"protected data and cursor", &ColorSettings::protectedCursor, largestCellColor},
    {"unprotected data cell", &ColorSettings::unprotectedCell, largestCellColor},
    {"unprotected data and cursor", &ColorSettings::unprotectedCursor, largestCellColor},
    {"border", &ColorSettings::border, largestBorderColor},
}};
static_assert(namedColors.size() == cellColorCount + 1);

// Two digits, as the script writer puts every value.
std::optional<int> twoDigitByte(std::string_view text) {
  if (text.size() != 2) {
    return std::nullopt;
  }
  const auto value = debugger::parseHex(text, 2);
  return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

[[noreturn]] void refuseScriptLine(std::size_t index, std::string_view line) {
  throw FileRefused("line " + std::to_string(index + 1) + " of the script, " + quotedLine(line) +
                    ", is not as colorsetup writes it");
}

// "hh hh hh hh": the four cell attributes.
bool readAttributes(std::string_view line, ColorSettings& settings) {
  if (line.size() != 3 * cellColorCount - 1) {
    return false;
  }
  for (std::size_t index = 0; index < cellColorCount; ++index) {
    const auto value = twoDigitByte(line.substr(3 * index, 2));
    if (!value || (index > 0 && line[3 * index - 1] != ' ')) {
      return false;
    }
    settings.*namedColors.at(index).field = *value;
  }
  return true;
}

// "MOV AL,hh": the border colour.
bool readBorder(std::string_view line, ColorSettings& settings) {
  const auto value = twoDigitByte(line.substr(std::min(borderPrefix.size(), line.size())));
  if (!sameLetters(line.substr(0, borderPrefix.size()), borderPrefix) || !value) {
    return false;
  }
  settings.border = *value;
  return true;
}

ColorSettings readScript(std::string_view text) {
  const std::vector<std::string_view> lines = debugger::scriptLines(text);
  if (lines.size() <= borderLineIndex) {
    throw FileRefused("the script ends before its MOV AL line");
  }
  ColorSettings settings;
  if (!readAttributes(lines[attributesLineIndex], settings)) {
    refuseScriptLine(attributesLineIndex, lines[attributesLineIndex]);
  }
  if (!readBorder(lines[borderLineIndex], settings)) {
    refuseScriptLine(borderLineIndex, lines[borderLineIndex]);
  }
  return settings;
}

bool isScript(std::string_view text) {
  const std::size_t lineEnd = text.find_first_of("\r\n");
  if (lineEnd == std::string_view::npos) {
    return false;
  }
  const std::string_view line = text.substr(0, lineEnd);
  return sameLetters(line.substr(0, loadCommand.size()), loadCommand) &&
         sameLetters(line.substr(std::min(loadCommand.size(), line.size())), driverFile.shown());
}

bool isPatchedDriver(std::span<const std::uint8_t> file) {
  return file.size() > driverLayout.borderColor && file[driverLayout.borderMove] == driverLayout.borderMoveOpcode;
}

void requireInRange(const ColorSettings& settings) {
  for (const NamedColor& color : namedColors) {
    const int value = settings.*color.field;
    // Only the upper bound needs a test, since both sources yield bytes, never negative values.
    if (value > color.largest) {
      throw FileRefused("the " + std::string(color.name) + " colour is " + std::to_string(value) +
                        ", not one from 0 to " + std::to_string(color.largest));
    }
  }
}

} // namespace

ColorSettings driverColors(std::span<const std::uint8_t> driver) {
  const auto at = [driver](std::size_t offset) -> int { return driver[offset]; };
  const std::size_t cells = driverLayout.cellColors;
  return {at(cells), at(cells + 1), at(cells + 2), at(cells + 3), at(driverLayout.borderColor)};
}

ColorSettings readColorSettings(std::span<const std::uint8_t> file) {
  const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  ColorSettings settings;
  if (isScript(text)) {
    settings = readScript(text);
  } else if (isPatchedDriver(file)) {
    settings = driverColors(file);
  } else {
    throw FileRefused("neither a patch script written by colorsetup nor a driver patched by one");
  }
  requireInRange(settings);
  return settings;
}

} // namespace colorsetup
