#pragma once

#include "ports/ColorMode.h"
#include "ports/fileNames.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {

// What the dialogue, or applying a patch script, is to run with.
struct Options {
  std::optional<std::string> directory;       // where the files are; nothing for the working directory
  ColorMode colorMode = ColorMode::automatic; // instead of what the terminal is known to show
  std::optional<std::string> colorsFrom;      // a file to take the starting colours from
  std::string script{scriptFile.onDisk()};    // the patch script to apply
  bool quiet = false;                         // no word on what was written, for scripts
};

// What a command line asks for: the dialogue, applying a patch script without
// it, or only a text and an exit.
struct CommandLine {
  enum class Action : std::uint8_t { runDialogue, applyPatch, checkTerminal, showHelp, showVersion, refuse };
  Action action = Action::runDialogue;
  Options options;
  std::string output; // for standard output
  std::string errors; // for standard error
  int exitStatus = 0;
};

// A command line refused, a folder that cannot be entered, or a file of
// starting colours that cannot be taken.
inline constexpr int exitUsage = 2;
// The last line of every refusal with that status.
inline constexpr std::string_view tryHelp = "Try 'colorsetup --help'.\n";

// Reads the arguments, the program's name first, with getopt_long; writes
// nothing anywhere. `version` is what --version shows.
CommandLine parseOptions(const std::vector<std::string>& arguments, std::string_view version);

} // namespace colorsetup
