#pragma once

#include "PtySession.h"
#include "ScratchFolder.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup::testing {

// One of the files kept beside this test: the floppy and the debuggers.
inline std::filesystem::path storedDosFile(std::string_view name) {
  return std::filesystem::path(COLORSETUP_DOS_FILES) / name;
}

// A command run to its end, or to its timeout, with what it said.
struct ToolRun {
  ProcessEnd end;
  std::string output;
  std::string errors;
};

// A copy of the stored FreeDOS boot floppy, changed and read through mtools
// and booted under qemu. The copy goes when the object does.
class BootFloppy {
public:
  using Bytes = std::vector<std::uint8_t>;

  BootFloppy();

  // Puts these files in the floppy's root, replacing any of the same name.
  void put(const std::map<std::string, Bytes>& files) const;
  // The names in the floppy's root, as DOS spells them.
  [[nodiscard]] std::vector<std::string> names() const;
  [[nodiscard]] Bytes read(const std::string& name) const;
  // Boots the floppy until it ends the emulator itself or the timeout passes.
  [[nodiscard]] ToolRun boot(std::chrono::seconds timeout) const;

private:
  [[nodiscard]] ToolRun runTool(std::vector<std::string> command, std::chrono::milliseconds timeout) const;
  [[nodiscard]] ToolRun mtools(std::vector<std::string> command) const;

  ScratchFolder folder_;
};

// The byte `poweroffProgram` writes to the port of qemu's isa-debug-exit
// device, which ends qemu at once with (byte << 1) | 1: a status qemu's own
// failures never have, so it tells that the floppy's AUTOEXEC.BAT ran to its
// end.
inline constexpr std::uint8_t poweroffByte = 0x10;
inline constexpr int poweredOff = poweroffByte * 2 + 1;
// POWEROFF.COM: ends the emulator from DOS.
BootFloppy::Bytes poweroffProgram();

// Why qemu cannot boot the floppy on this machine, or nothing when it can:
// one boot with nothing in AUTOEXEC.BAT but the poweroff program.
std::optional<std::string> whyTheFloppyCannotBoot();

std::ostream& operator<<(std::ostream& out, const ToolRun& run);

} // namespace colorsetup::testing
