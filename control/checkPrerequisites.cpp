#include "control/checkPrerequisites.h"

#include "ports/Failure.h"
#include "ports/RunEnded.h"
#include "ports/fileNames.h"

#include <string>
#include <string_view>

namespace colorsetup {

namespace {

struct RequiredFile {
  FileName name;
  std::string_view prompt;
};

constexpr RequiredFile debugger{debuggerFile, "DEBUG.COM must be on the default drive.   Strike any key when ready."};
constexpr RequiredFile driver{driverFile, "IBM0COLO.DRV must be on the default drive.   Strike any key when ready."};
// The prompts are fixed texts that name the file as the operator knows it.
static_assert(debugger.prompt.starts_with(debugger.name.shown()));
static_assert(driver.prompt.starts_with(driver.name.shown()));
constexpr std::string_view continueOrQuit = "Do you wish to continue or quit? (C/Q) ";

// Failures are caught only inside `passes`, around the file test itself. The
// handlers run outside it, so a failure while the operator is prompted ends
// the run like any other, and nothing is caught once the check has returned.
class PrerequisiteCheck {
public:
  PrerequisiteCheck(Disk& disk, LineInput& input) : disk_(disk), input_(input) {}

  void run() {
    while (!passes(debugger)) {
      handleFailure(debugger);
    }
    // A failure on the driver tests only the driver again: the debugger has
    // already been found.
    while (!passes(driver)) {
      handleFailure(driver);
    }
  }

private:
  // Every kind of failure counts the same: the operator is only ever told
  // that the file must be provided.
  bool passes(const RequiredFile& file) {
    try {
      disk_.probeFile(file.name.onDisk());
      return true;
    } catch (const Failure&) {
      return false;
    }
  }

  void handleFailure(const RequiredFile& file) {
    ++failureCount_;
    if (failureCount_ > 2) {
      askContinueOrQuit();
    }
    // Only Enter ends the wait, whatever the prompt says; the line is ignored.
    input_.inputLine(file.prompt, PromptEnd::asGiven);
  }

  void askContinueOrQuit() {
    const std::string answer = input_.inputLine(continueOrQuit, PromptEnd::questionMark);
    if (answer == "Q" || answer == "q") {
      throw RunEnded{};
    }
    failureCount_ = 0;
  }

  Disk& disk_;
  LineInput& input_;
  // Failed tests in a row, of both files together; a success on the debugger
  // alone does not end the row. The check runs once a run, so the count
  // lives as long as the check.
  int failureCount_ = 0;
};

} // namespace

void checkPrerequisites(Disk& disk, LineInput& input) {
  PrerequisiteCheck(disk, input).run();
}

} // namespace colorsetup
