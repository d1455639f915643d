#include "patch/applyPatchScript.h"

#include "patch/FileRefused.h"
#include "patch/readColorSettings.h"
#include "patch/writePatchScript.h"
#include "ports/fileNames.h"

#include <algorithm>
#include <optional>
#include <string>

namespace colorsetup {

namespace debugger {

std::string upperCase(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(), upperCaseLetter);
  return result;
}

std::vector<std::string_view> scriptLines(std::string_view text) {
  text = text.substr(0, text.find('\x1A'));
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (end != std::string_view::npos && line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    lines.push_back(line);
  }
  return lines;
}

std::string quotedLine(std::string_view line) {
  constexpr std::size_t longest = 60;
  // Appended piece by piece: GCC 12 at -O3 takes `"\"" + std::string(...)` for an overlapping copy.
  std::string quoted(1, '"');
  quoted.append(line.substr(0, longest));
  quoted.append(line.size() > longest ? "\"..." : "\"");
  return quoted;
}

} // namespace debugger

namespace {

using debugger::loadAddress;
using debugger::segmentSize;
using debugger::withoutBlanksAround;

constexpr std::string_view driverName = driverFile.shown();
constexpr std::string_view copyName = copyFile.shown();

// The debugger's work segment and what the script has done to it. The file
// a load puts at 100 may reach past the segment's end, and so may a write.
class Debugger {
public:
  Debugger(std::string_view script, std::span<const std::uint8_t> driver)
      : lines_(debugger::scriptLines(script)), driver_(driver) {}

  PatchedDriver run() {
    for (; current_ < lines_.size(); ++current_) {
      if (!carryOut(debugger::upperCase(withoutBlanksAround(lines_[current_])))) {
        return finish();
      }
    }
    throw FileRefused(lines_.empty() ? "the script is empty"
                                     : "the script ends after line " + std::to_string(lines_.size()) + " without Q");
  }

private:
  [[noreturn]] void refuse(std::string_view reason) const {
    throw FileRefused("line " + std::to_string(current_ + 1) + ": " + debugger::quotedLine(lines_[current_]) + ": " +
                      std::string(reason));
  }

  // False once the script quits.
  bool carryOut(const std::string& line) {
    if (line.empty()) {
      return true;
    }
    // The operand may touch its letter: "E17D" gives "17D" and "RCX" gives "CX".
    const std::string_view operand = withoutBlanksAround(std::string_view(line).substr(1));
    switch (line.front()) {
    case 'N':
      name(operand);
      break;
    case 'L':
      requireNoOperand(operand);
      load();
      break;
    case 'E':
      enter(address(operand));
      break;
    case 'A':
      assemble(address(operand));
      break;
    case 'R':
      setCx(operand);
      break;
    case 'W':
      requireNoOperand(operand);
      write();
      break;
    case 'Q':
      requireNoOperand(operand);
      return false;
    default:
      refuse("not a command of a patch script");
    }
    return true;
  }

  void requireNoOperand(std::string_view operand) const {
    if (!operand.empty()) {
      refuse("this command takes nothing after it");
    }
  }

  [[nodiscard]] std::size_t address(std::string_view operand) const {
    const auto value = debugger::parseHex(operand, 4);
    if (!value) {
      refuse("not an address");
    }
    return *value;
  }

  // The line after a command, which the command takes as its input.
  std::string_view takeNextLine(std::string_view wanted) {
    // Tested before the index moves, so the refusal quotes the command that lacks its input. After
    // the move, a refusal quotes the input line instead.
    if (current_ + 1 == lines_.size()) {
      refuse("the script ends before " + std::string(wanted));
    }
    return lines_[++current_];
  }

  void store(std::size_t address, std::span<const std::uint8_t> bytes) {
    if (address + bytes.size() > segmentSize) {
      refuse("runs past the end of the segment");
    }
    put(address, bytes);
    enteredEnd_ = std::max(enteredEnd_, address + bytes.size());
  }

  void put(std::size_t address, std::span<const std::uint8_t> bytes) {
    const auto at = static_cast<std::ptrdiff_t>(address);
    std::ranges::copy(bytes, memory_.begin() + at);
    std::fill_n(filled_.begin() + at, bytes.size(), true);
  }

  void name(std::string_view operand) {
    if (operand != driverName && operand != copyName) {
      refuse("names a file other than " + std::string(driverName) + " and " + std::string(copyName));
    }
    name_ = operand;
  }

  void load() {
    if (name_ != driverName) {
      refuse("loads a file other than " + std::string(driverName));
    }
    // The script writes BX:CX bytes but sets only CX.
    if (driver_.size() >= segmentSize) {
      refuse(std::string(driverName) + " is 64 KB or more; the script needs it shorter");
    }
    put(loadAddress, driver_);
    loaded_ = true;
    cx_ = driver_.size();
  }

  void enter(std::size_t address) {
    std::string_view values = takeNextLine("the values to enter");
    std::vector<std::uint8_t> bytes;
    while (!(values = withoutBlanksAround(values)).empty()) {
      const std::size_t length = std::min(values.find_first_of(debugger::blanks), values.size());
      const auto value = debugger::parseHex(values.substr(0, length), 2);
      if (!value) {
        refuse("not a line of byte values");
      }
      bytes.push_back(static_cast<std::uint8_t>(*value));
      values.remove_prefix(length);
    }
    store(address, bytes);
  }

  void assemble(std::size_t address) {
    std::string_view line;
    while (!withoutBlanksAround(line = takeNextLine("the empty line that ends the assembly")).empty()) {
      const auto code = debugger::assembleInstruction(line, static_cast<std::uint16_t>(address));
      if (!code) {
        refuse("not an instruction a patch script assembles");
      }
      store(address, code->span());
      address += code->size;
    }
  }

  void setCx(std::string_view operand) {
    if (operand != "CX") {
      refuse("not a command of a patch script");
    }
    const std::string_view line = withoutBlanksAround(takeNextLine("the value for CX"));
    // An empty answer leaves the register as it is.
    if (line.empty()) {
      return;
    }
    const auto value = debugger::parseHex(line, 4);
    if (!value) {
      refuse("not a value for CX");
    }
    cx_ = *value;
  }

  void write() {
    if (name_ != copyName) {
      refuse("writes a file other than " + std::string(copyName));
    }
    if (!loaded_) {
      refuse("writes " + std::string(copyName) + ", but the script has not loaded " + std::string(driverName));
    }
    // The summary tells the colours of what was written, so they must be in it.
    if (cx_ <= driverLayout.borderColor) {
      refuse("writes " + std::to_string(cx_) + " bytes, too few to hold the colours (" +
             std::to_string(driverLayout.borderColor + 1) + " at least)");
    }
    // A write that stops inside the script's changes leaves the new routine
    // cut off, and the driver would run on past its end.
    if (enteredEnd_ > loadAddress && cx_ < enteredEnd_ - loadAddress) {
      refuse("writes " + std::to_string(cx_) + " bytes, short of the " + std::to_string(enteredEnd_ - loadAddress) +
             " that the script's changes reach");
    }
    // Past that, the debugger would write whatever its memory held, which
    // no summary can tell.
    if (const std::size_t filled = filledLength(); cx_ > filled) {
      refuse("writes " + std::to_string(cx_) + " bytes, past the " + std::to_string(filled) + " that " +
             std::string(driverName) + " and the script fill");
    }
    const auto begin = static_cast<std::ptrdiff_t>(loadAddress);
    const auto end = begin + static_cast<std::ptrdiff_t>(cx_);
    std::vector<std::uint8_t> bytes(memory_.begin() + begin, memory_.begin() + end);
    const auto unfilled = static_cast<std::size_t>(std::count(filled_.begin() + begin, filled_.begin() + end, false));
    const ColorSettings colors = driverColors(bytes);
    written_ = PatchedDriver{std::move(bytes), colors, unfilled};
  }

  // The bytes from the load address up to the last one the driver or the
  // script put in memory.
  [[nodiscard]] std::size_t filledLength() const {
    const auto end = static_cast<std::size_t>(filled_.rend() - std::find(filled_.rbegin(), filled_.rend(), true));
    return end > loadAddress ? end - loadAddress : 0;
  }

  [[nodiscard]] PatchedDriver finish() const {
    if (!written_) {
      refuse("quits before " + std::string(copyName) + " is written");
    }
    return *written_;
  }

  std::vector<std::string_view> lines_;
  std::size_t current_ = 0;
  std::span<const std::uint8_t> driver_;
  std::vector<std::uint8_t> memory_ = std::vector<std::uint8_t>(segmentSize + loadAddress);
  std::vector<bool> filled_ = std::vector<bool>(segmentSize + loadAddress);
  std::string name_;
  bool loaded_ = false;
  std::size_t enteredEnd_ = 0; // just past the highest byte entered or assembled
  std::size_t cx_ = 0;
  std::optional<PatchedDriver> written_;
};

// Told apart before any line is read, so that a binary file is not quoted
// as a line of the script.
void requireScriptText(std::string_view script) {
  const std::string_view notOurs = "not a script this program wrote: ";
  const std::string_view firstLine = script.substr(0, script.find_first_of("\r\n\x1A"));
  const auto isText = [](char c) { return (c >= ' ' && c <= '~') || c == '\t'; };
  if (!std::ranges::all_of(firstLine, isText)) {
    throw FileRefused(std::string(notOurs) + "its first line is not text");
  }
  if (script.size() > largestScript) {
    throw FileRefused(std::string(notOurs) + "more than " + std::to_string(largestScript) + " bytes");
  }
}

} // namespace

PatchedDriver applyPatchScript(std::string_view script, std::span<const std::uint8_t> driver) {
  requireScriptText(script);
  return Debugger(script, driver).run();
}

} // namespace colorsetup
