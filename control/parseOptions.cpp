/*
 * Turns the command line into a CommandLine that holds the action, its options and, where nothing
 * is to be run, the text to print and the exit status. parseOptions lets getopt_long read copies
 * of the arguments and hands each option to takeOption, which fills in one CommandLine; help,
 * version and refusals end the reading at once. Rules that involve several options or the operand
 * are checked after the loop, so the options may come in any order.
 */
#include "control/parseOptions.h"

#include <array>
#include <getopt.h>
#include <utility>

namespace colorsetup {

namespace {

// Printed as it stands. Nothing ties it to the option table or the exit statuses, so a change to
// either has to be made here by hand as well.
constexpr std::string_view helpText =
    R"(Usage: colorsetup [OPTION]...
Shows a mock-up of the spreadsheet's screen and a chart of the 128 text
attributes, asks for the four cell colours and the border colour, and on
confirmation writes newcolor.in, a script for DEBUG.COM that patches a copy of
the colour screen driver IBM0COLO.DRV and saves it as TD.DRV.

Files, in the working directory, in any letter case:
  DEBUG.COM      needed; only tested for opening
  IBM0COLO.DRV   needed; only tested for opening
  newcolor.in    written once the colours are confirmed
  TD.DRV         written only by --apply

Options:
  -C, --directory=DIR    look for the files in DIR and write the script there
      --color-mode=MODE  colours to draw with: auto (as the terminal's
                         answers, its description and COLORTERM say),
                         24bit, 256, 16 or 8
      --from=FILE        start from the colours in FILE, a script this
                         program wrote or a driver patched by one
      --apply [SCRIPT]   no dialogue: carry out SCRIPT (newcolor.in) on
                         IBM0COLO.DRV as DEBUG.COM would and write TD.DRV
  -q, --quiet            say nothing of what was written
      --check-terminal   no dialogue: say what the terminal answered, the
                         colours chosen and why, and show the 16 PC colours
  -h, --help             show this help and exit
  -V, --version          show the version and exit

Keys:
  Enter                   take the line
  Esc                     blank the line and start it again
  Backspace, Del          delete before / under the cursor
  Left (Ctrl+]), Right (Ctrl+\), End (Ctrl+N)
                          move in the line
  Ctrl+End (Ctrl+E)       delete to the end of the line
  Ins (Ctrl+R)            insert or overwrite
  Tab                     blanks to the next multiple of 8
  Ctrl+C                  break off: the run ends, nothing is written
  Ctrl+Z                  (the terminal's suspend key) suspend; fg goes on
Other characters, control characters included, are typed as PC characters.
Home, Up, Down, Ctrl+Left, Ctrl+Right, Ctrl+B, Ctrl+F, Ctrl+J, Ctrl+K, Ctrl+L,
Ctrl+^, Ctrl+_, function keys, Alt combinations and characters the PC
character set lacks are refused with a beep.

Exit status: 0 when the dialogue ran, however it ended, or TD.DRV was
written; 1 when the terminal cannot show the dialogue or TD.DRV is not
written; 2 for a command line refused, a DIR that cannot be entered or a
--from FILE that cannot be taken.

Report problems as the Issues section of colorsetup's README says.
)";

constexpr std::string_view versionNotice = R"(Copyright (C) 2026 the colorsetup authors.
License MIT: <https://opensource.org/licenses/MIT>.
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";

// Options without a short form get keys beyond the characters.
constexpr int colorModeKey = 0x100;
// These keys must differ from one another and from the letters in the table, since takeOption
// tells the options apart by them alone.
constexpr int applyKey = 0x101;
constexpr int fromKey = 0x102;
constexpr int checkTerminalKey = 0x103;

// Only C has a colon after it, so only C takes an argument. getopt_long gets the bare pointer and
// relies on the literal's closing null.
constexpr std::string_view shortOptions = ":hVqC:"; // ':' first: a missing argument is told apart
// With a null flag pointer getopt_long returns the last field, so a long option with a letter
// there is handled just like its short form. The entry of nulls marks the end of the table for
// getopt_long and must stay last.
constexpr std::array<option, 9> longOptions{{
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"directory", required_argument, nullptr, 'C'},
    {"color-mode", required_argument, nullptr, colorModeKey},
    {"apply", optional_argument, nullptr, applyKey},
    {"from", required_argument, nullptr, fromKey},
    {"quiet", no_argument, nullptr, 'q'},
    {"check-terminal", no_argument, nullptr, checkTerminalKey},
    {nullptr, 0, nullptr, 0},
}};

// Starts from a fresh CommandLine, so nothing taken from earlier options survives a refusal.
CommandLine refused(const std::string& reason) {
  CommandLine line;
  line.action = CommandLine::Action::refuse;
  line.errors = "colorsetup: " + reason + "\n" + std::string(tryHelp);
  line.exitStatus = exitUsage;
  return line;
}

std::optional<ColorMode> colorModeNamed(std::string_view name) {
  for (const auto& [word, mode] : colorModeNames) {
    if (word == name) {
      return mode;
    }
  }
  return std::nullopt;
}

// The null name has to be tested: an unknown long option arrives here with key 0, which would
// otherwise match the closing entry, whose name is null.
const option* longOptionFor(int key) {
  for (const option& candidate : longOptions) {
    if (candidate.name != nullptr && candidate.val == key) {
      return &candidate;
    }
  }
  return nullptr;
}

// getopt_long's own messages go straight to standard error; these say the
// same in the words of the option as it was written.
std::string whatIsWrong(int result, int key, std::string_view written) {
  const option* known = longOptionFor(key);
  const bool longForm = written.starts_with("--");
  // The table's full name is preferred, so an abbreviation such as --dir is reported as
  // --directory.
  const std::string longName = known != nullptr ? std::string("--") + known->name : std::string(written);
  // A colon means a missing argument; what follows deals with the other result, a question mark.
  if (result == ':') {
    return longForm ? "option '" + longName + "' requires an argument"
                    : "option requires an argument -- '" + std::string(1, static_cast<char>(key)) + "'";
  }
  // A known long option that failed without lacking an argument was given one it does not take, as
  // in --quiet=yes.
  if (known != nullptr && longForm) {
    return "option '" + longName + "' doesn't allow an argument";
  }
  // A key left over here is the letter of an unknown short option, such as x for -x; an unknown
  // long option leaves 0 and is quoted as written.
  if (key != 0) {
    return "invalid option -- '" + std::string(1, static_cast<char>(key)) + "'";
  }
  return "unrecognized option '" + std::string(written) + "'";
}

// --apply and --check-terminal each run in place of the dialogue, so at
// most one of them can; false when the other came first.
bool takeInsteadOfDialogue(CommandLine::Action action, CommandLine& line) {
  // Giving the same action twice is accepted; only the other one is refused.
  if (line.action != CommandLine::Action::runDialogue && line.action != action) {
    line = refused("--check-terminal and --apply exclude each other");
    return false;
  }
  line.action = action;
  return true;
}

// Takes one option into `line`; false when it ends the reading.
bool takeOption(int key, const char* argument, CommandLine& line, std::string_view version) {
  switch (key) {
  // Replaces any action taken before, so "--apply --help" shows the help, and whatever follows on
  // the line is not looked at.
  case 'h':
    line.action = CommandLine::Action::showHelp;
    line.output = helpText;
    return false;
  case 'V':
    line.action = CommandLine::Action::showVersion;
    line.output = "colorsetup " + std::string(version) + "\n" + std::string(versionNotice);
    return false;
  case 'C':
    line.options.directory = argument;
    return true;
  case 'q':
    line.options.quiet = true;
    return true;
  case applyKey:
    // The script's name is not taken here: parseOptions stores it, as it may also come as an
    // operand.
    return takeInsteadOfDialogue(CommandLine::Action::applyPatch, line);
  case fromKey:
    line.options.colorsFrom = argument;
    return true;
  case checkTerminalKey:
    return takeInsteadOfDialogue(CommandLine::Action::checkTerminal, line);
  case colorModeKey:
    if (const auto mode = colorModeNamed(argument)) {
      line.options.colorMode = *mode;
      return true;
    }
    line = refused("invalid color mode '" + std::string(argument) + "': use " + colorModeChoices());
    return false;
  default:
    return true;
  }
}

} // namespace

// The first argument must be the program's name, which getopt_long skips. Its state lies in global
// variables, so two calls must not run at the same time.
CommandLine parseOptions(const std::vector<std::string>& arguments, std::string_view version) {
  // getopt_long reorders the pointers, never the texts: it gets copies of both.
  std::vector<std::string> texts = arguments;
  std::vector<char*> argv;
  argv.reserve(texts.size() + 1);
  for (std::string& text : texts) {
    // These pointers lead into the strings of `texts`, which must not be changed in number from
    // here on.
    argv.push_back(text.data());
  }
  argv.push_back(nullptr);
  const int argc = static_cast<int>(texts.size());

  CommandLine line;
  bool scriptAfterEquals = false;
  const option* dialogueOnly = nullptr; // the first option that only the dialogue uses
  optind = 0;                           // a fresh start for every call
  // Silences getopt_long's own messages; whatIsWrong words them instead.
  opterr = 0;
  for (;;) {
    const int result = getopt_long(argc, argv.data(), shortOptions.data(), longOptions.data(), nullptr);
    if (result == -1) {
      break;
    }
    if (result == '?' || result == ':') {
      // optind already points past the argument at fault, so the one before it is quoted.
      return refused(whatIsWrong(result, optopt, argv.at(static_cast<std::size_t>(optind - 1))));
    }
    // Only noted for now, because --apply may still follow: "--from=x --apply" is refused after
    // the loop, in a message that names --from.
    if ((result == colorModeKey || result == fromKey) && dialogueOnly == nullptr) {
      dialogueOnly = longOptionFor(result);
    }
    // A name given after '=' rules out an operand later, even if a plain --apply follows.
    if (result == applyKey && optarg != nullptr) {
      line.options.script = optarg;
      scriptAfterEquals = true;
    }
    // An option without its argument is handed an empty one.
    if (!takeOption(result, optarg != nullptr ? optarg : "", line, version)) {
      return line;
    }
  }
  // May be called only while optind is below argc, as the element at argc is the null pointer. It
  // reads optind at the time of the call, so it must come before the increment below.
  const auto operand = [&] { return std::string(argv.at(static_cast<std::size_t>(optind))); };
  // getopt_long takes an optional argument only after '=': the script may
  // also follow as the one operand.
  if (line.action == CommandLine::Action::applyPatch && !scriptAfterEquals && optind == argc - 1) {
    // For "colorsetup --apply a.in" argc is 3 and optind 2, so a.in is the script, and the
    // increment marks it as used. With two operands the condition fails and the first is refused
    // as extra.
    line.options.script = operand();
    ++optind;
  }
  // getopt_long has moved the operands behind the options, so everything from optind on is an
  // operand nobody took.
  if (optind < argc) {
    return refused("extra operand '" + operand() + "'");
  }
  if (line.action == CommandLine::Action::applyPatch && dialogueOnly != nullptr) {
    return refused(std::string("--") + dialogueOnly->name + " has no use with --apply, which opens no dialogue");
  }
  // An empty name would name no file, and the message about it nothing.
  if (line.action == CommandLine::Action::applyPatch && line.options.script.empty()) {
    return refused("option '--apply' takes the name of a patch script, not an empty one");
  }
  if (line.options.colorsFrom && line.options.colorsFrom->empty()) {
    return refused("option '--from' requires a file name, not an empty one");
  }
  // The report shows the colours a mode gives, never those of a file.
  if (line.action == CommandLine::Action::checkTerminal && line.options.colorsFrom) {
    return refused("--from has no use with --check-terminal, which opens no dialogue");
  }
  return line;
}

} // namespace colorsetup
