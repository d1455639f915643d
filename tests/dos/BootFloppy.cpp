#include "BootFloppy.h"

#include "support/rowText.h"

#include <filesystem>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace colorsetup::testing {

namespace {

constexpr std::string_view imageName = "floppy.img";
constexpr std::chrono::seconds toolTimeout{30};

BootFloppy::Bytes bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

} // namespace

BootFloppy::BootFloppy() {
  const std::filesystem::path image = folder_.path() / imageName;
  std::filesystem::copy_file(storedDosFile("freedos-boot-1440k.img"), image);
  std::filesystem::permissions(image, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

ToolRun BootFloppy::runTool(std::vector<std::string> command, std::chrono::milliseconds timeout) const {
  SessionOptions options;
  options.folder = folder_.path();
  // env looks the tool up on PATH, and says so when it is not there.
  options.command = {"/usr/bin/env"};
  options.command.insert(options.command.end(), std::make_move_iterator(command.begin()),
                         std::make_move_iterator(command.end()));
  // The copy is a plain file; mtools would otherwise refuse its geometry
  // for want of a partition table.
  options.environment = {"MTOOLS_SKIP_CHECK=1"};
  options.outputIsTerminal = false;
  options.errorsToTerminal = false;
  PtySession session(options);
  const ProcessEnd end = session.waitForExit(timeout);
  return {end, session.pipedOutput(), session.pipedErrors()};
}

ToolRun BootFloppy::mtools(std::vector<std::string> command) const {
  command.insert(command.begin() + 1, {"-i", std::string(imageName)});
  ToolRun run = runTool(std::move(command), toolTimeout);
  if (run.end != ProcessEnd::exitedWith(0)) {
    std::ostringstream message;
    message << "mtools on the floppy: " << run;
    throw std::runtime_error(message.str());
  }
  return run;
}

void BootFloppy::put(const std::map<std::string, Bytes>& files) const {
  const ScratchFolder staging;
  std::vector<std::string> command = {"mcopy", "-o"};
  for (const auto& [name, bytes] : files) {
    staging.writeFile(name, asText(bytes));
    command.push_back((staging.path() / name).string());
  }
  command.emplace_back("::");
  static_cast<void>(mtools(std::move(command)));
}

std::vector<std::string> BootFloppy::names() const {
  std::istringstream listing(mtools({"mdir", "-b", "::"}).output);
  std::vector<std::string> names;
  for (std::string line; std::getline(listing, line);) {
    names.push_back(line.substr(line.rfind('/') + 1));
  }
  return names;
}

BootFloppy::Bytes BootFloppy::read(const std::string& name) const {
  return bytesOf(mtools({"mcopy", "-n", "::" + name, "-"}).output);
}

ToolRun BootFloppy::boot(std::chrono::seconds timeout) const {
  // Without a reboot after a fault, a crash ends qemu at once instead of
  // booting again until the timeout.
  return runTool({"qemu-system-i386", "-drive", "if=floppy,format=raw,file=" + std::string(imageName), "-boot", "a",
                  "-display", "none", "-nic", "none", "-no-reboot", "-device",
                  "isa-debug-exit,iobase=0xf4,iosize=0x04"},
                 timeout);
}

BootFloppy::Bytes poweroffProgram() {
  // mov dx,0F4h; mov al,poweroffByte; out dx,al; mov ax,4C00h; int 21h
  return {0xBA, 0xF4, 0x00, 0xB0, poweroffByte, 0xEE, 0xB8, 0x00, 0x4C, 0xCD, 0x21};
}

std::optional<std::string> whyTheFloppyCannotBoot() {
  const BootFloppy floppy;
  floppy.put({{"AUTOEXEC.BAT", bytesOf("POWEROFF\r\n")}, {"POWEROFF.COM", poweroffProgram()}});
  constexpr std::chrono::seconds bootTimeout{60};
  const ToolRun run = floppy.boot(bootTimeout);
  if (run.end == ProcessEnd::exitedWith(poweredOff)) {
    return std::nullopt;
  }
  std::ostringstream why;
  why << "qemu-system-i386 cannot boot the FreeDOS floppy here: " << run;
  return why.str();
}

std::ostream& operator<<(std::ostream& out, const ToolRun& run) {
  if (run.end.way == ProcessEnd::Way::stillRunning) {
    out << "still running at the timeout, and killed";
  } else {
    out << run.end;
  }
  if (!run.errors.empty()) {
    out << "; it said: " << run.errors;
  }
  return out;
}

} // namespace colorsetup::testing
