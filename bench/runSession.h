#pragma once

#include "CapturedScreen.h"
#include "Session.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace colorsetup::bench {

// How the program is started for a session.
struct RunSetup {
  std::string binary;
  std::string term = "xterm-256color";
  std::optional<std::string> colorterm;
  // What the terminal answers when asked for its default background, as
  // "rgb:rrrr/gggg/bbbb"; nothing: it answers no colour query.
  std::optional<std::string> background = std::nullopt;
};

// What the program did between two keyboard waits: after the start, after
// each key, and the last step up to its exit.
struct Step {
  std::string key; // "start" for the first screen
  std::size_t bytes = 0;
  int writes = 0;
  CapturedScreen screen; // where the step came to rest
  // The screen after each write call: more than one where the program showed
  // something while busy ("WAIT", the waiting message) or ended.
  std::vector<CapturedScreen> frames;
  std::vector<std::size_t> frameBytes; // the bytes of each frame's write call, as received
};

struct SessionRun {
  std::vector<Step> steps;
  std::string output; // every byte the program wrote to the terminal
};

// Runs the program through the session's keys in a pseudo-terminal of 80x25
// with the setup's TERM, in a scratch folder with the two files it insists
// on (or only the driver), under strace to count its write calls. After each key it waits until
// the output has come to rest and the program waits for a key again.
SessionRun runSession(const Session& session, const RunSetup& setup);

// Writes to the terminal, in the order strace logged them with the paths of
// their descriptors (-y) and their bytes (-xx), as the byte counts the
// terminal receives of them: a line feed arrives as CR LF. Calls to other
// files, such as the patch script, are left out.
std::vector<std::size_t> terminalWrites(const std::string& straceLog);

// Gives each step the write calls whose bytes it received; throws where the
// calls and the steps do not hold the same bytes.
void attributeWrites(std::vector<Step>& steps, const std::vector<std::size_t>& writes);

// Gives each step the screens its write calls left, by feeding the run's
// output call by call to a terminal of its own; throws where a step's last
// frame is not the screen it came to rest at.
void captureFrames(SessionRun& run, const std::vector<std::size_t>& writes);

// Every frame of the run, in order, the bytes of each, and a figure per frame
// summed per step.
std::vector<CapturedScreen> framesOf(const SessionRun& run);
std::vector<std::size_t> frameBytesOf(const SessionRun& run);
std::vector<std::size_t> perStep(const SessionRun& run, const std::vector<std::size_t>& perFrame);

} // namespace colorsetup::bench
