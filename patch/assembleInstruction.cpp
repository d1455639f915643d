/*
 * Turns one line into a mnemonic and operands, then matches both, with the operand count, against
 * four fixed forms. Upper-casing happens once, in the split, so the comparisons need only one
 * spelling. A bad number and an unknown instruction end alike, in no value, and the caller words
 * the refusal.
 */
#include "patch/assembleInstruction.h"

#include "patch/parseHex.h"
#include "patch/scriptText.h"

#include <string>

namespace colorsetup {

namespace {

constexpr std::uint8_t callNear = 0xE8;
constexpr std::uint8_t movDxWord = 0xBA;
constexpr std::uint8_t movAlByte = 0xB0;
constexpr std::uint8_t outDxAl = 0xEE;
constexpr std::uint8_t returnNear = 0xC3;
constexpr std::size_t callLength = 3;

struct Instruction {
  std::string mnemonic;
  std::vector<std::string> operands;
};

// "mov dx, 03d9" gives "MOV" with "DX" and "03D9"; "RET" gives no operands. A trailing comma adds
// an empty operand, which then fails the operand count, the comparison or `parseHex`.
Instruction splitInstruction(std::string_view line) {
  const std::string text = upperCase(withoutBlanksAround(line));
  const std::size_t blank = text.find_first_of(blanks);
  Instruction instruction{text.substr(0, blank), {}};
  if (blank == std::string::npos) {
    return instruction;
  }
  std::string_view operands = withoutBlanksAround(std::string_view(text).substr(blank));
  while (true) {
    const std::size_t comma = operands.find(',');
    instruction.operands.emplace_back(withoutBlanksAround(operands.substr(0, comma)));
    if (comma == std::string_view::npos) {
      return instruction;
    }
    operands.remove_prefix(comma + 1);
  }
}

// The low byte goes first, as the 8086 stores words: MOV DX,03D9 becomes BA D9 03.
std::vector<std::uint8_t> withWord(std::uint8_t opcode, unsigned word) {
  return {opcode, static_cast<std::uint8_t>(word & 0xFFU), static_cast<std::uint8_t>(word >> 8U)};
}

// CALL 15AE at 1269 gives 15AE - 1269 - 3 = 0342, so E8 42 03. A backward call wraps: CALL 122B at
// 15AE gives FC7A, so E8 7A FC.
std::optional<std::vector<std::uint8_t>> assembleCall(const std::string& target, std::uint16_t address) {
  const auto destination = parseHex(target, 4);
  if (!destination) {
    return std::nullopt;
  }
  // The displacement counts from the instruction that follows and wraps
  // round the segment.
  return withWord(callNear, (*destination - address - callLength) & 0xFFFFU);
}

// The register sets the width: a value of more than two digits for AL gives no code.
std::optional<std::vector<std::uint8_t>> assembleMove(const std::string& target, const std::string& source) {
  if (target == "DX") {
    if (const auto word = parseHex(source, 4)) {
      return withWord(movDxWord, *word);
    }
  } else if (target == "AL") {
    if (const auto byte = parseHex(source, 2)) {
      return std::vector<std::uint8_t>{movAlByte, static_cast<std::uint8_t>(*byte)};
    }
  }
  return std::nullopt;
}

} // namespace

std::optional<std::vector<std::uint8_t>> assembleInstruction(std::string_view line, std::uint16_t address) {
  const Instruction instruction = splitInstruction(line);
  const std::vector<std::string>& operands = instruction.operands;
  if (instruction.mnemonic == "CALL" && operands.size() == 1) {
    return assembleCall(operands[0], address);
  }
  if (instruction.mnemonic == "MOV" && operands.size() == 2) {
    return assembleMove(operands[0], operands[1]);
  }
  if (instruction.mnemonic == "OUT" && operands == std::vector<std::string>{"DX", "AL"}) {
    return std::vector<std::uint8_t>{outDxAl};
  }
  if (instruction.mnemonic == "RET" && operands.empty()) {
    return std::vector<std::uint8_t>{returnNear};
  }
  return std::nullopt;
}

} // namespace colorsetup
