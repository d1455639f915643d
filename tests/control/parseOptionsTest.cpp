/*
 * Checks parseOptions against a table of command lines, then checks the wording of its help and
 * version texts. A table row pairs the arguments typed after the program's name with the result
 * expected of them, and small builders such as run, apply and refuse fill in what one kind of
 * outcome fixes, so that a row states only what differs. The rows from cases() become one test
 * each through INSTANTIATE_TEST_SUITE_P, and a shared body compares the parsed result with the
 * row. No test depends on another: each builds its own arguments and calls parseOptions anew.
 */
#include "control/parseOptions.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace colorsetup {
namespace {

using Action = CommandLine::Action;

// Ends the errors expected of each refusal. The comparison is exact, so the line feed counts too.
constexpr std::string_view tryHelp = "Try 'colorsetup --help'.\n";

struct Case {
  std::vector<std::string> arguments; // after the program's name
  Action action;
  int exitStatus;
  std::string errors;
  // Compared only when the action is the dialogue, the patch or the terminal check; rows for help,
  // version and refusals leave it at its defaults.
  Options options;

  // googletest prints a failing row with this. The brackets show where an argument begins and
  // ends: {"-C", ""} prints as colorsetup [-C] [], and "--directory=a b" stays in one pair.
  friend std::ostream& operator<<(std::ostream& out, const Case& c) {
    out << "colorsetup";
    for (const std::string& argument : c.arguments) {
      out << " [" << argument << "]";
    }
    return out;
  }
};

// Without options the row expects the defaults of Options, so run({}) also checks that an empty
// command line changes none of them.
Case run(std::vector<std::string> arguments, Options options = {}) {
  return {std::move(arguments), Action::runDialogue, 0, "", std::move(options)};
}

// The color mode and colorsFrom stay at their defaults here, so a row also fails if the parser
// sets either of them.
Case apply(std::vector<std::string> arguments, std::string script, std::optional<std::string> folder = {},
           bool quiet = false) {
  Options options;
  options.directory = std::move(folder);
  options.script = std::move(script);
  options.quiet = quiet;
  return {std::move(arguments), Action::applyPatch, 0, "", std::move(options)};
}

Options startingFrom(std::string file, std::optional<std::string> folder = {}) {
  Options options;
  options.directory = std::move(folder);
  options.colorsFrom = std::move(file);
  return options;
}

Case check(std::vector<std::string> arguments, ColorMode mode = ColorMode::automatic) {
  Options options;
  options.colorMode = mode;
  return {std::move(arguments), Action::checkTerminal, 0, "", std::move(options)};
}

// The table asks only that some help is output and no errors; the wording has a test of its own
// below.
Case help(std::vector<std::string> arguments) {
  return {std::move(arguments), Action::showHelp, 0, "", {}};
}

Case version(std::vector<std::string> arguments) {
  return {std::move(arguments), Action::showVersion, 0, "", {}};
}

// The reason is given without prefix or line end: "invalid option -- 'x'" becomes "colorsetup:
// invalid option -- 'x'", a line feed and the hint to try the help, with exit status 2.
Case refuse(std::vector<std::string> arguments, const std::string& reason) {
  return {std::move(arguments), Action::refuse, 2, "colorsetup: " + reason + "\n" + std::string(tryHelp), {}};
}

// An empty folder still fills the optional, so inFolder("") differs from Options without a
// directory: -C with an empty argument must be kept, not dropped.
Options inFolder(std::string folder, ColorMode mode = ColorMode::automatic) {
  Options options;
  options.directory = std::move(folder);
  options.colorMode = mode;
  return options;
}

// Works on its own copy and returns it, so it can wrap another builder, as in
// quietly(inFolder("d")).
Options quietly(Options options) {
  options.quiet = true;
  return options;
}

Options withColors(ColorMode mode) {
  Options options;
  options.colorMode = mode;
  return options;
}

// googletest numbers the tests by a row's position, so a row put in the middle renumbers those
// after it.
std::vector<Case> cases() {
  using enum ColorMode;
  // Begins with the quote that closes the rejected mode: "invalid color mode 'true" joined to it
  // reads "invalid color mode 'true': use auto, ...", and an empty mode leaves two quotes side by
  // side.
  constexpr std::string_view modes = "': use auto, 24bit, 256, 16 or 8";
  return {
      run({}),
      run({"--"}),
      run({"-C", "spreadsheet"}, inFolder("spreadsheet")),
      run({"-Cspreadsheet"}, inFolder("spreadsheet")),
      run({"--directory=a b"}, inFolder("a b")),
      run({"--directory", "-h"}, inFolder("-h")),
      run({"--dir=x"}, inFolder("x")),
      run({"-C", "one", "-C", "two"}, inFolder("two")),
      run({"-C", ""}, inFolder("")),
      run({"--color-mode=auto"}, withColors(automatic)),
      run({"--color-mode=24bit"}, withColors(trueColor)),
      run({"--color-mode", "256"}, withColors(palette256)),
      run({"--color-mode=16", "-C", "d"}, inFolder("d", colors16)),
      run({"--color=8"}, withColors(colors8)),
      run({"--from", "TD.DRV"}, startingFrom("TD.DRV")),
      run({"--from=old.in", "-C", "d"}, startingFrom("old.in", "d")),
      run({"-q"}, quietly(Options{})),
      run({"--quiet", "-C", "d"}, quietly(inFolder("d"))),
      apply({"--apply", "-q"}, "newcolor.in", {}, true),
      apply({"--apply"}, "newcolor.in"),
      apply({"--apply=blue.in"}, "blue.in"),
      apply({"--apply", "blue.in"}, "blue.in"),
      apply({"blue.in", "--apply"}, "blue.in"),
      apply({"--app", "-C", "d", "x.in"}, "x.in", "d"),
      apply({"--apply", "--", "-odd.in"}, "-odd.in"),
      help({"--apply", "--help"}),
      check({"--check-terminal"}),
      check({"--check", "--color-mode=16"}, colors16),
      help({"--check-terminal", "-h"}),
      refuse({"--check-terminal", "--apply"}, "--check-terminal and --apply exclude each other"),
      refuse({"--apply=a.in", "--check-terminal"}, "--check-terminal and --apply exclude each other"),
      refuse({"--from=TD.DRV", "--check-terminal"}, "--from has no use with --check-terminal, which opens no dialogue"),
      refuse({"--check-terminal", "extra"}, "extra operand 'extra'"),
      refuse({"--check-terminal=yes"}, "option '--check-terminal' doesn't allow an argument"),
      help({"-h"}),
      help({"--help"}),
      help({"--he"}),
      // The first of help and version acts at once, whatever follows it.
      help({"--help", "--bogus"}),
      help({"-hV"}),
      help({"extra", "-h"}),
      version({"-V"}),
      version({"--version", "-h"}),
      version({"-Vx"}),
      refuse({"extra"}, "extra operand 'extra'"),
      refuse({"-C", "d", "extra"}, "extra operand 'extra'"),
      refuse({"--", "-h"}, "extra operand '-h'"),
      refuse({"-x"}, "invalid option -- 'x'"),
      refuse({"-xV"}, "invalid option -- 'x'"),
      refuse({"--bogus"}, "unrecognized option '--bogus'"),
      refuse({"--bogus=1", "--help"}, "unrecognized option '--bogus=1'"),
      refuse({"--help=yes"}, "option '--help' doesn't allow an argument"),
      refuse({"--vers=1"}, "option '--version' doesn't allow an argument"),
      refuse({"-C"}, "option requires an argument -- 'C'"),
      refuse({"--directory"}, "option '--directory' requires an argument"),
      refuse({"--color-mode"}, "option '--color-mode' requires an argument"),
      refuse({"--from"}, "option '--from' requires an argument"),
      refuse({"--apply=a.in", "b.in"}, "extra operand 'b.in'"),
      refuse({"--apply", "a.in", "b.in"}, "extra operand 'a.in'"),
      // Whatever their order, options of the dialogue alone are refused beside --apply.
      refuse({"--apply", "--from", "TD.DRV"}, "--from has no use with --apply, which opens no dialogue"),
      refuse({"--color-mode=256", "--apply"}, "--color-mode has no use with --apply, which opens no dialogue"),
      refuse({"--apply=a.in", "--color-mode=auto"}, "--color-mode has no use with --apply, which opens no dialogue"),
      refuse({"--from=x", "--color-mode=8", "--apply"}, "--from has no use with --apply, which opens no dialogue"),
      refuse({"--apply="}, "option '--apply' takes the name of a patch script, not an empty one"),
      refuse({"--apply", ""}, "option '--apply' takes the name of a patch script, not an empty one"),
      refuse({"--from="}, "option '--from' requires a file name, not an empty one"),
      refuse({"--from", "", "-C", "d"}, "option '--from' requires a file name, not an empty one"),
      refuse({"--color-mode=true"}, "invalid color mode 'true" + std::string(modes)),
      refuse({"--color-mode="}, "invalid color mode '" + std::string(modes)),
      refuse({"--color-mode=16", "--color-mode=AUTO"}, "invalid color mode 'AUTO" + std::string(modes)),
  };
}

class ParseOptionsTest : public ::testing::TestWithParam<Case> {};

TEST_P(ParseOptionsTest, ReadsTheCommandLine) {
  const Case& c = GetParam();
  // The first element is the program's name, as in argv; the row holds only what follows it.
  std::vector<std::string> arguments{"colorsetup"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  // Kept to show that the caller's vector survives the call. Parsers in the manner of getopt_long
  // may move operands behind the options, which would turn {"blue.in", "--apply"} around.
  const std::vector<std::string> before = arguments;

  const CommandLine line = parseOptions(arguments, "9.8.7");

  EXPECT_EQ(line.action, c.action);
  EXPECT_EQ(line.exitStatus, c.exitStatus);
  EXPECT_EQ(line.errors, c.errors);
  // Comparing two truth values checks both directions: help and version must output something, and
  // the other actions must output nothing.
  EXPECT_EQ(line.output.empty(), c.action != Action::showHelp && c.action != Action::showVersion) << line.output;
  // The line feed is part of the prefix, so nothing may follow the version number on its line.
  if (c.action == Action::showVersion) {
    EXPECT_TRUE(line.output.starts_with("colorsetup 9.8.7\n")) << line.output;
  }
  // After a refusal, help or version the options have no agreed content: the parser may have
  // stored some before it stopped.
  if (c.action == Action::runDialogue || c.action == Action::applyPatch || c.action == Action::checkTerminal) {
    EXPECT_EQ(line.options.directory, c.options.directory);
    EXPECT_EQ(line.options.colorMode, c.options.colorMode);
    EXPECT_EQ(line.options.colorsFrom, c.options.colorsFrom);
    EXPECT_EQ(line.options.script, c.options.script);
    EXPECT_EQ(line.options.quiet, c.options.quiet);
  }
  EXPECT_EQ(arguments, before);
}

// The prefix names this suite Table/ParseOptionsTest. That keeps it apart from the plain tests
// below, which use the same suite name with another fixture class, a mix googletest rejects within
// one suite.
INSTANTIATE_TEST_SUITE_P(Table, ParseOptionsTest, ::testing::ValuesIn(cases()));

// The help is the one place a user learns the options and keys from without
// the manual page: every option and the files are named in it.
TEST(ParseOptionsTest, HelpNamesTheOptionsTheFilesAndTheKeys) {
  const std::string help = parseOptions({"colorsetup", "--help"}, "1").output;
  // These are searched as plain substrings, so the spacing between an option's short form, long
  // form and argument must match too.
  for (const char* word :
       {"Usage: colorsetup [OPTION]...", "-C, --directory=DIR", "--color-mode=MODE", "--from=FILE", "--apply [SCRIPT]",
        "-q, --quiet", "--check-terminal", "-h, --help", "-V, --version", "DEBUG.COM", "IBM0COLO.DRV", "newcolor.in",
        "TD.DRV", "Enter", "Esc", "Ctrl+C", "Ctrl+Z", "refused with a beep"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  // Only line feeds and printable ASCII pass; a tab or a byte of a UTF-8 sequence fails. The
  // character is printed as its number, since it may not be visible itself.
  for (const char character : help) {
    EXPECT_TRUE(character == '\n' || (character >= ' ' && character <= '~')) << int{character};
  }
  // The search starts one character before the final line feed, which would otherwise be the one
  // found and leave an empty string. In "a\nb\n" it starts at index 2, finds the line feed at 1
  // and yields "b\n".
  const std::string lastLine = help.substr(help.rfind('\n', help.size() - 2) + 1);
  EXPECT_EQ(lastLine, "Report problems as the Issues section of colorsetup's README says.\n");
}

// The GNU form: the program and version, then the copyright and the licence.
TEST(ParseOptionsTest, VersionNamesTheCopyrightAndTheLicence) {
  std::istringstream version(parseOptions({"colorsetup", "--version"}, "9.8.7").output);
  std::vector<std::string> lines;
  // getline drops the line feeds and yields no empty line after the last one, but a blank line in
  // between would count.
  for (std::string line; std::getline(version, line);) {
    lines.push_back(line);
  }
  // Stops the test here on a wrong count, because the checks below index up to lines[4].
  ASSERT_EQ(lines.size(), 5U) << version.str();
  EXPECT_EQ(lines[0], "colorsetup 9.8.7");
  // The last two digits of the year and the holder's name are left open, so a new year does not
  // break the test.
  EXPECT_TRUE(lines[1].starts_with("Copyright (C) 20") && lines[1].ends_with(".")) << lines[1];
  EXPECT_EQ(lines[2], "License MIT: <https://opensource.org/licenses/MIT>.");
  EXPECT_TRUE(lines[3].starts_with("This is free software")) << lines[3];
  EXPECT_EQ(lines[4], "There is NO WARRANTY, to the extent permitted by law.");
}

} // namespace
} // namespace colorsetup
