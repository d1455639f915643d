#include "control/applyPatchFile.h"
#include "control/parseOptions.h"
#include "control/readColorFile.h"
#include "control/runProgram.h"
#include "keys/TerminalKeyboard.h"
#include "patch/FileRefused.h"
#include "patch/writePatchScript.h"
#include "ports/fileNames.h"
#include "posix/PosixDisk.h"
#include "posix/endingSignals.h"
#include "posix/removeNamedTemporaryNow.h"
#include "terminal/Charset.h"
#include "terminal/Terminal.h"
#include "terminal/TerminalDisplay.h"
#include "terminal/TerminalSpeaker.h"
#include "terminal/escapeText.h"
#include "terminal/terminalReport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using namespace colorsetup;

constexpr int exitNoTerminal = 1;
constexpr int exitOutOfMemory = 1;
constexpr int exitNotWritten = 1;
constexpr int exitFailed = 1;
constexpr std::size_t reportColumns = 80;

// Standard output and error are the only places left to say anything; if
// writing there fails too, the exit status still tells.
void say(const std::string& text, std::FILE* stream) {
  (void)std::fputs(text.c_str(), stream);
}

// The parser's messages quote the arguments as typed: each line escaped on its own.
std::string escapedLines(const std::string& text) {
  std::string escaped;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    escaped += escapeText(std::string_view(text).substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return escaped;
}

int answer(const CommandLine& line) {
  say(line.output, stdout);
  say(escapedLines(line.errors), stderr);
  return line.exitStatus;
}

// What was asked for is not done if it never reached standard output: a
// failed write shows only once the buffer is flushed, or the file closed.
int withOutputDelivered(int status) {
  if (std::fflush(stdout) == 0 && std::fclose(stdout) == 0) {
    return status;
  }
  say(std::string("colorsetup: cannot write to standard output: ") + std::strerror(errno) + "\n", stderr);
  return status == 0 ? exitNotWritten : status;
}

bool enterDirectory(const std::string& directory) {
  if (chdir(directory.c_str()) == 0) {
    return true;
  }
  // Appended piece by piece: GCC 12 takes a text added to the front of
  // another for overlapping copies in an optimised build.
  std::string message = "colorsetup: '";
  message += escapeText(directory);
  message += "': ";
  message += std::strerror(errno);
  message += "\n";
  message += tryHelp;
  say(message, stderr);
  return false;
}

// Needs no terminal: one line on standard output when TD.DRV is written.
int applyPatch(const Options& options) {
  guardReplacementsAgainstSignals();
  PosixDisk disk;
  try {
    const std::string summary = applyPatchFile(disk, options.script);
    if (!options.quiet) {
      say(summary + "\n", stdout);
    }
    return 0;
  } catch (const FileRefused& refused) {
    say("colorsetup: " + escapeText(refused.text()) + "\n", stderr);
    return exitNotWritten;
  } catch (const std::runtime_error& error) {
    // File names and lines of the script come from outside.
    say("colorsetup: " + escapeText(error.what()) + "\n", stderr);
    return exitNotWritten;
  } catch (const std::bad_alloc&) {
    say("colorsetup: out of memory\n", stderr);
    return exitOutOfMemory;
  }
}

// Read before the terminal is taken, so that a refusal leaves the screen as it was.
std::optional<ColorSettings> readStartingColors(const Options& options) {
  if (!options.colorsFrom) {
    return std::nullopt;
  }
  PosixDisk disk;
  return readColorFile(disk, *options.colorsFrom);
}

// Once the terminal is given back: below the cleared screen, in the
// terminal's own colours, what was written where and what comes next.
void reportWritten(const ColorSettings& written) {
  std::error_code unknown;
  const std::filesystem::path folder = std::filesystem::current_path(unknown);
  std::string report = std::string(scriptFile.shown()) + " written in ";
  report +=
      unknown ? std::string("the working directory") : escapeTextWithin(folder.native(), reportColumns - report.size());
  report += "\nColours: " + colorsSummary(written) + "\n";
  report += "Next: DEBUG < NEWCOLOR.IN where the debugger is, or colorsetup --apply there\n";
  say(report, stdout);
}

using AnswerDeadline = std::chrono::steady_clock::time_point;

// The questions go out as soon as the terminal is taken, where it may be
// asked, so that what needs no answer is done while the terminal answers;
// the wait for the answers is counted from them. Nothing where it may not.
std::optional<AnswerDeadline> askColors(Terminal& terminal) {
  if (!terminal.reasonNotToAsk().empty()) {
    return std::nullopt;
  }
  terminal.write(terminalQueries());
  return std::chrono::steady_clock::now() + answerWait;
}

// The colours with what the terminal answers, where it was asked: before
// anything is drawn, so that the first screen is in them.
ColorChoice chooseColors(Terminal& terminal, TerminalKeyboard& keyboard, const std::optional<AnswerDeadline>& asked,
                         TerminalAnswers& answers) {
  if (asked) {
    answers = keyboard.awaitAnswers(*asked);
  }
  return terminal.useAnswers(answers);
}

std::string terminalName() {
  const char* name = std::getenv("TERM"); // NOLINT(concurrency-mt-unsafe): one thread
  return name != nullptr ? name : "";
}

// A description of the same terminal with more colours, where the database
// has one: xterm-256color for xterm, linux-16color for the console.
std::string withMoreColors(const std::string& name, int colors) {
  for (const auto& [suffix, count] : {std::pair{"-256color", 256}, std::pair{"-16color", 16}}) {
    if (colors < count && hasDescription(name + suffix)) {
      return name + suffix;
    }
  }
  return "";
}

// Where a mode was given, another mode is what would help.
std::string reportOn(const TerminalCapabilities& capabilities, std::string_view notAsked,
                     const TerminalAnswers& answers, const ColorChoice& choice, ColorMode colorMode) {
  const std::string name = terminalName();
  const std::string moreColors = colorMode == ColorMode::automatic ? withMoreColors(name, capabilities.colors) : "";
  return terminalReport({escapeText(name), capabilities, notAsked, answers, choice, moreColors});
}

// A hang-up or kill caught while the terminal was held ends the run by that
// same signal, now that the terminal is given back.
void endByCaughtSignal() {
  if (const int signal = Terminal::endingSignal(); signal != 0) {
    endBySignal(signal);
  }
}

// Asks the terminal as the dialogue would, where it may, and says what came
// of it once the terminal is given back. The report goes to standard output
// wherever that goes: where it is no terminal, the questions go to the
// terminal on standard input, whose answers arrive there.
std::string askingReport(ColorMode colorMode) {
  Terminal terminal(colorMode, isatty(STDOUT_FILENO) != 0 ? WrittenTo::standardOutput : WrittenTo::inputsTerminal);
  const std::optional<AnswerDeadline> asked = askColors(terminal);
  TerminalKeyboard keyboard(terminal);
  TerminalAnswers answers;
  const ColorChoice choice = chooseColors(terminal, keyboard, asked, answers);
  return reportOn(terminal.capabilities(), terminal.reasonNotToAsk(), answers, choice, colorMode);
}

// With no terminal to read answers from, the description and the
// environment alone say what the dialogue would show.
std::string descriptionReport(ColorMode colorMode) {
  TerminalCapabilities capabilities = loadCapabilities(nullptr, processColorEnvironment(), colorMode);
  const TerminalAnswers none;
  const ColorChoice choice = useAnswers(capabilities, colorMode, none);
  const std::string_view notAsked =
      reasonNotToAsk(capabilities.readsControlStrings, colorMode, STDIN_FILENO, STDOUT_FILENO);
  return reportOn(capabilities, notAsked, none, choice, colorMode);
}

int checkTerminal(ColorMode colorMode) {
  std::string report;
  try {
    report = isatty(STDIN_FILENO) != 0 ? askingReport(colorMode) : descriptionReport(colorMode);
  } catch (const TerminalUnavailable& unavailable) {
    say(std::string("colorsetup: ") + unavailable.what() + "\n", stderr);
    return exitNoTerminal;
  } catch (const std::exception& error) {
    say("colorsetup: " + escapeText(error.what()) + "\n", stderr);
    return exitFailed;
  }
  // Hung up or killed while waiting for the answers: nobody reads a report.
  endByCaughtSignal();
  CommandLine shown;
  shown.output = report;
  return answer(shown);
}

int runDialogue(const Options& options, const std::optional<ColorSettings>& startingColors) {
  // A script written under a hidden name must not outlive a fatal signal.
  Terminal::setFatalCleanup(removeNamedTemporaryNow);
  std::optional<ColorSettings> written;
  try {
    Terminal terminal(options.colorMode);
    const std::optional<AnswerDeadline> asked = askColors(terminal);
    // The terminal's character set is the locale's; the program's own texts
    // are ASCII, and its numbers are read and written in the C locale's way.
    // Nothing before needs it.
    (void)std::setlocale(LC_CTYPE, "");
    const Charset charset = charsetOfLocale();
    TerminalKeyboard keyboard(terminal, charset.typed);
    TerminalAnswers answers;
    chooseColors(terminal, keyboard, asked, answers);
    TerminalDisplay display(terminal, charset.glyphs);
    TerminalSpeaker speaker(terminal, display);
    PosixDisk disk;
    written = runProgram({display, keyboard, speaker, disk}, startingColors);
  } catch (const TerminalUnavailable& unavailable) {
    say(std::string("colorsetup: ") + unavailable.what() + "\n", stderr);
    return exitNoTerminal;
  } catch (const std::bad_alloc&) {
    // The terminal is given back by now; the report starts on a row of its own
    // below the screen's last cursor.
    say("\ncolorsetup: out of memory\n", stderr);
    return exitOutOfMemory;
  } catch (const std::exception& error) {
    say("\ncolorsetup: " + escapeText(error.what()) + "\n", stderr);
    return exitFailed;
  }
  endByCaughtSignal();
  if (written && !options.quiet) {
    reportWritten(*written);
  }
  return 0;
}

int run(int argc, char* argv[]) {
  const CommandLine line = parseOptions({argv, argv + argc}, COLORSETUP_VERSION);
  const bool runs = line.action == CommandLine::Action::runDialogue || line.action == CommandLine::Action::applyPatch ||
                    line.action == CommandLine::Action::checkTerminal;
  if (!runs) {
    return answer(line);
  }
  if (line.options.directory && !enterDirectory(*line.options.directory)) {
    return exitUsage;
  }
  if (line.action == CommandLine::Action::applyPatch) {
    return applyPatch(line.options);
  }
  if (line.action == CommandLine::Action::checkTerminal) {
    return checkTerminal(line.options.colorMode);
  }
  std::optional<ColorSettings> startingColors;
  try {
    startingColors = readStartingColors(line.options);
  } catch (const FileRefused& refused) {
    say("colorsetup: " + escapeText(refused.text()) + "\n", stderr);
    return exitUsage;
  }
  return runDialogue(line.options, startingColors);
}

} // namespace

int main(int argc, char* argv[]) {
  return withOutputDelivered(run(argc, argv));
}
