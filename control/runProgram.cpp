/*
 * Takes one run from a cleared screen to the written patch script. runProgram builds one screen
 * and one line input over the platform's ports, and the steps in its try block share them: the
 * prerequisites, the selection cycle that changes the settings, then the writing. A Failure or
 * RunEnded from a step skips the later ones, and both still lead to endRun.
 */
#include "control/runProgram.h"

#include "control/checkPrerequisites.h"
#include "control/runSelectionCycle.h"
#include "input/LineInput.h"
#include "patch/writePatchScript.h"
#include "ports/ColorSettings.h"
#include "ports/Failure.h"
#include "ports/RunEnded.h"
#include "ports/fileNames.h"
#include "screen/TextScreen.h"
#include "screen/dialogueLayout.h"

#include <string>
#include <string_view>

namespace colorsetup {

namespace {

constexpr std::string_view waitingMessage = "Please wait -- Rewriting TD.DRV";
// The message spells the file name out, so a changed copyFile stops the build instead of leaving
// the message wrong.
static_assert(waitingMessage.ends_with(copyFile.shown()));
constexpr int blinkingGreen = 18;

void prepareScreen(TextScreen& screen) {
  screen.setColor(7, 0);
  screen.clearScreen();
}

void finish(TextScreen& screen, Disk& disk, const ColorSettings& settings) {
  screen.locate(dialogue::waitingMessagePlace, 0);
  screen.setColor(blinkingGreen, 0);
  screen.printText(waitingMessage);
  screen.present(); // stands while the script is written, whether that succeeds or not
  writePatchScript(disk, settings);
  // Reached only when the script was written; if writePatchScript throws, the waiting message
  // stays and the failure is reported below it.
  screen.clearScreen();
}

// Written at the cursor in the colours of the moment; the screen stays.
void reportFailure(TextScreen& screen, const Failure& failure) {
  screen.newLine();
  screen.printText(std::string(failure.what()) + " in line " + std::to_string(failure.location()));
  screen.newLine();
}

void endRun(TextScreen& screen) {
  screen.newLine();
  screen.setInsertCursor(false);
  screen.setCursorVisible(true);
  screen.present();
}

} // namespace

std::optional<ColorSettings> runProgram(const Platform& platform, const std::optional<ColorSettings>& startingColors) {
  TextScreen screen(platform.display, platform.speaker);
  LineInput input(screen, platform.keyboard, platform.speaker);
  std::optional<ColorSettings> written;
  try {
    prepareScreen(screen);
    checkPrerequisites(platform.disk, input);
    ColorSettings settings = startingColors.value_or(ColorSettings{});
    runSelectionCycle(screen, input, settings,
                      startingColors ? StartingPreview::settings : StartingPreview::fixedColors);
    finish(screen, platform.disk, settings);
    // Comes last, so a throw from any step above leaves `written` empty, even when the colours
    // were already confirmed.
    written = settings;
  } catch (const Failure& failure) {
    reportFailure(screen, failure);
  } catch (const RunEnded&) {
    // Whatever ended the run has written its own last words.
  }
  // Its present() also sends out the text of reportFailure, which presents nothing itself.
  endRun(screen);
  return written;
}

} // namespace colorsetup
