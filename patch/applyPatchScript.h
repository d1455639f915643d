#pragma once

#include "ports/ColorSettings.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {

// How the debugger reads a script, and the part of its assembler a patch
// script uses. Constant expressions, so that the script's own table can be
// assembled while it is compiled.
namespace debugger {

// The debugger loads a file at this offset of its work segment, so a script's
// address is the file offset plus this.
inline constexpr std::size_t loadAddress = 0x100;
inline constexpr std::size_t segmentSize = 0x10000;

// The debugger takes blanks and tabs alike between the parts of a line.
inline constexpr std::string_view blanks = " \t";

constexpr std::string_view withoutBlanksAround(std::string_view text) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Letter case means nothing to the debugger; upper case is what it shows.
constexpr char upperCaseLetter(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool sameLetters(std::string_view text, std::string_view upperCaseText) {
  return std::ranges::equal(text, upperCaseText, {}, upperCaseLetter);
}

std::string upperCase(std::string_view text);

// The value of 1 to `maxDigits` hexadecimal digits in either letter case, and
// nothing else; no value for any other text.
constexpr std::optional<unsigned> parseHex(std::string_view digits, std::size_t maxDigits) {
  if (digits.empty() || digits.size() > maxDigits) {
    return std::nullopt;
  }
  unsigned value = 0;
  for (const char c : digits) {
    const char digit = upperCaseLetter(c);
    const bool decimal = digit >= '0' && digit <= '9';
    if (!decimal && (digit < 'A' || digit > 'F')) {
      return std::nullopt;
    }
    value = value * 16 + static_cast<unsigned>(decimal ? digit - '0' : digit - 'A' + 10);
  }
  return value;
}

// The bytes of one instruction: three at most for those a script assembles.
struct MachineCode {
  std::array<std::uint8_t, 3> bytes{};
  std::size_t size = 0;

  [[nodiscard]] constexpr std::span<const std::uint8_t> span() const { return std::span(bytes).first(size); }
};

namespace detail {

constexpr std::uint8_t callNear = 0xE8;
constexpr std::uint8_t movDxWord = 0xBA;
constexpr std::uint8_t movAlByte = 0xB0;
constexpr std::uint8_t outDxAl = 0xEE;
constexpr std::uint8_t returnNear = 0xC3;
constexpr std::size_t callLength = 3;
constexpr std::size_t mostOperands = 2;

struct Instruction {
  std::string_view mnemonic;
  std::array<std::string_view, mostOperands> operands{};
  std::size_t operandCount = 0; // more than mostOperands: one too many
};

constexpr Instruction splitInstruction(std::string_view line) {
  line = withoutBlanksAround(line);
  const std::size_t blank = std::min(line.find_first_of(blanks), line.size());
  Instruction instruction{line.substr(0, blank)};
  if (blank == line.size()) {
    return instruction;
  }
  std::string_view operands = withoutBlanksAround(line.substr(blank));
  while (instruction.operandCount < mostOperands) {
    const std::size_t comma = operands.find(',');
    instruction.operands.at(instruction.operandCount++) = withoutBlanksAround(operands.substr(0, comma));
    if (comma == std::string_view::npos) {
      return instruction;
    }
    operands.remove_prefix(comma + 1);
  }
  ++instruction.operandCount;
  return instruction;
}

constexpr MachineCode code(std::uint8_t opcode) {
  return {{opcode}, 1};
}

constexpr MachineCode withByte(std::uint8_t opcode, unsigned byte) {
  return {{opcode, static_cast<std::uint8_t>(byte)}, 2};
}

constexpr MachineCode withWord(std::uint8_t opcode, unsigned word) {
  return {{opcode, static_cast<std::uint8_t>(word & 0xFFU), static_cast<std::uint8_t>(word >> 8U)}, 3};
}

constexpr std::optional<MachineCode> assembleCall(std::string_view target, std::uint16_t address) {
  const auto destination = parseHex(target, 4);
  if (!destination) {
    return std::nullopt;
  }
  // The displacement counts from the instruction that follows and wraps
  // round the segment.
  return withWord(callNear, (*destination - address - callLength) & 0xFFFFU);
}

constexpr std::optional<MachineCode> assembleMove(std::string_view target, std::string_view source) {
  if (sameLetters(target, "DX")) {
    if (const auto word = parseHex(source, 4)) {
      return withWord(movDxWord, *word);
    }
  } else if (sameLetters(target, "AL")) {
    if (const auto byte = parseHex(source, 2)) {
      return withByte(movAlByte, *byte);
    }
  }
  return std::nullopt;
}

} // namespace detail

// The machine code at `address` of one of the instructions a patch script
// assembles: CALL hhhh (near, relative), MOV DX,hhhh, MOV AL,hh, OUT DX,AL and
// RET, in any letter case. Nothing for any other line.
constexpr std::optional<MachineCode> assembleInstruction(std::string_view line, std::uint16_t address) {
  const detail::Instruction instruction = detail::splitInstruction(line);
  const auto& operands = instruction.operands;
  const std::size_t count = instruction.operandCount;
  if (sameLetters(instruction.mnemonic, "CALL") && count == 1) {
    return detail::assembleCall(operands[0], address);
  }
  if (sameLetters(instruction.mnemonic, "MOV") && count == 2) {
    return detail::assembleMove(operands[0], operands[1]);
  }
  if (sameLetters(instruction.mnemonic, "OUT") && count == 2 && sameLetters(operands[0], "DX") &&
      sameLetters(operands[1], "AL")) {
    return detail::code(detail::outDxAl);
  }
  if (sameLetters(instruction.mnemonic, "RET") && count == 0) {
    return detail::code(detail::returnNear);
  }
  return std::nullopt;
}

// The lines of a debugger script's text, up to its end-of-file mark if it has
// one. A line ends at LF, and a CR before the LF is not part of it; a last
// line without a line end counts as well.
std::vector<std::string_view> scriptLines(std::string_view text);

// A line as a message quotes it: a file that is no script may hold a line of
// any length.
std::string quotedLine(std::string_view line);

} // namespace debugger

// What a patch script writes, and the colours it leaves in it.
struct PatchedDriver {
  std::vector<std::uint8_t> bytes;
  // The bytes at the cell and border places of what was written, unchecked.
  ColorSettings colors;
  // Bytes written that neither the driver nor the script filled: the
  // debugger's memory holds zeros there.
  std::size_t zeroFilled = 0;
};

// The script this program writes is 256 bytes; a file many times that size
// was not written by it, even by hand from it.
inline constexpr std::size_t largestScript = 4096;

// Carries out a patch script's debugger commands on `driver`, the contents of
// IBM0COLO.DRV, as the debugger would, and gives what its write puts in
// TD.DRV. The script may name only those two files, and must load the first
// before it writes the second, enough bytes to hold the colours and none past
// the last that the driver or the script filled. Raises
// FileRefused naming the first line it cannot carry out, before anything is
// written, or saying why the file is no script at all.
PatchedDriver applyPatchScript(std::string_view script, std::span<const std::uint8_t> driver);

} // namespace colorsetup
