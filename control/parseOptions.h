#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {

// The colours the operator asks for instead of those the terminal's
// description promises.
enum class ColorModeOption : std::uint8_t { automatic, trueColor, palette256, colors16, colors8 };

// What the dialogue is to run with.
struct Options {
  std::optional<std::string> directory; // where the files are; nothing for the working directory
  ColorModeOption colorMode = ColorModeOption::automatic;
};

// What a command line asks for: the dialogue, or only a text and an exit.
struct CommandLine {
  enum class Action : std::uint8_t { runDialogue, showHelp, showVersion, refuse };
  Action action = Action::runDialogue;
  Options options;
  std::string output; // for standard output
  std::string errors; // for standard error
  int exitStatus = 0;
};

inline constexpr int exitUsage = 2; // a command line refused, or a folder that cannot be entered

// Reads the arguments, the program's name first, with getopt_long; writes
// nothing anywhere. `version` is what --version shows.
CommandLine parseOptions(const std::vector<std::string>& arguments, std::string_view version);

} // namespace colorsetup
