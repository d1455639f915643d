/*
 * Runs one session of the program in a pseudo-terminal under strace and splits its output into
 * steps, write calls and screens. runSession presses the keys and records how many bytes each step
 * brought and where the screen settled; the strace log is read only after the program has ended.
 * terminalWrites turns that log into received byte counts, attributeWrites deals them out to the
 * steps, and captureFrames replays the output in those same portions. That order is needed,
 * because captureFrames relies on the call count that attributeWrites leaves in each step.
 */
#include "runSession.h"

#include "drive.h"
#include "harness/Dialogue.h"
#include "harness/PtySession.h"
#include "harness/ScratchFolder.h"
#include "readWhole.h"

#include <algorithm>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace colorsetup::bench {

namespace {

using namespace std::chrono_literals;
using testing::PtySession;

constexpr auto strace = "/usr/bin/strace";
// Longer than the key decoder's wait after a lone Esc, so that its answer
// and anything after it count as one.
constexpr auto quietPeriod = 60ms;

// strace -xx shows every byte of a path or a buffer as \xHH.
std::string decodedBytes(const std::string& shown) {
  // Whatever stands between the escapes, such as quotes, commas and brackets, is skipped, so the
  // separate buffers of one writev come out joined into one run of bytes.
  static const std::regex hexByte(R"(\\x([0-9a-f]{2}))");
  std::string bytes;
  for (auto byte = std::sregex_iterator(shown.begin(), shown.end(), hexByte); byte != std::sregex_iterator(); ++byte) {
    bytes += static_cast<char>(std::stoi((*byte)[1].str(), nullptr, 16));
  }
  return bytes;
}

bool isTerminal(const std::string& path) {
  return path.starts_with("/dev/pts/") || path.starts_with("/dev/tty");
}

} // namespace

std::vector<std::size_t> terminalWrites(const std::string& straceLog) {
  // write(3</dev/pts/4>, "\x1b..."..., 120) = 120, or writev(1</dev/pts/4>, [...], 2) = 120,
  // the path and the bytes in hex: the program writes to the terminal through
  // a descriptor of its own.
  static const std::regex call(R"(^(?:\d+ +)?(?:write|writev|pwrite64)\(\d+<([^>]*)>, (.*) = (\d+)$)");
  std::vector<std::size_t> writes;
  std::istringstream lines(straceLog);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    // The pattern must fit the whole line and end in a plain number, so a failed call, logged as
    // "= -1" and an error name, is not counted. The path can only be tested once decoded, as -xx
    // shows it in hex too.
    if (std::regex_match(line, match, call) && isTerminal(decodedBytes(match[1].str()))) {
      // The call's result, not the length asked for: after a partial write only the bytes taken
      // may be searched for line feeds.
      const std::size_t written = std::stoul(match[3].str());
      // The terminal's line discipline sends each line feed as CR LF, so the
      // call's bytes arrive one longer for each.
      const std::string bytes = decodedBytes(match[2].str()).substr(0, written);
      // A call of 120 bytes with 3 line feeds counts as 123.
      writes.push_back(written + static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')));
    }
  }
  return writes;
}

void attributeWrites(std::vector<Step>& steps, const std::vector<std::size_t>& writes) {
  std::size_t stepEnd = 0;
  std::size_t written = 0;
  auto write = writes.begin();
  for (Step& step : steps) {
    stepEnd += step.bytes;
    step.writes = 0;
    // Both totals run on from step to step. With steps of 100 and 50 bytes and writes of 60, 40
    // and 50, the first step takes two calls and the second one. A call that crosses a step's end
    // counts wholly for the earlier step.
    for (; write != writes.end() && written < stepEnd; ++write) {
      written += *write;
      ++step.writes;
    }
  }
  if (written != stepEnd || write != writes.end()) {
    throw std::runtime_error("the write calls hold " + std::to_string(written) + " bytes as received, the steps " +
                             std::to_string(stepEnd));
  }
}

void captureFrames(SessionRun& run, const std::vector<std::size_t>& writes) {
  // One terminal serves all steps, since each write call only changes the screen the ones before
  // it left.
  testing::VirtualTerminal terminal(screenRows, screenColumns);
  std::size_t offset = 0;
  auto write = writes.begin();
  for (Step& step : run.steps) {
    // The iterator is not checked against the end: the steps' counts must add up to the size of
    // the list, as they do after attributeWrites.
    for (int call = 0; call < step.writes; ++call, ++write) {
      const std::string_view bytes = std::string_view(run.output).substr(offset, *write);
      offset += *write;
      terminal.feed(bytes);
      CapturedScreen frame = captureScreen(terminal);
      // The program sends no other control strings that hold this byte.
      frame.bellRang = bytes.find('\a') != std::string_view::npos;
      step.frames.push_back(frame);
      step.frameBytes.push_back(*write);
    }
    // A step without write calls has no frame to compare and is passed over.
    if (!step.frames.empty() && !firstDifference(step.screen, step.frames.back()).empty()) {
      throw std::runtime_error("step " + step.key + " came to rest otherwise than its output shows: " +
                               firstDifference(step.screen, step.frames.back()));
    }
  }
}

std::vector<CapturedScreen> framesOf(const SessionRun& run) {
  std::vector<CapturedScreen> frames;
  for (const Step& step : run.steps) {
    frames.insert(frames.end(), step.frames.begin(), step.frames.end());
  }
  return frames;
}

// Goes through the steps in the same order as framesOf, so equal indexes in the two lists mean the
// same frame.
std::vector<std::size_t> frameBytesOf(const SessionRun& run) {
  std::vector<std::size_t> bytes;
  for (const Step& step : run.steps) {
    bytes.insert(bytes.end(), step.frameBytes.begin(), step.frameBytes.end());
  }
  return bytes;
}

// Needs one figure for each frame, in the order of framesOf, as the iterator moves on unchecked.
// For steps of 2 and 1 frames, the figures 5, 7, 4 give 12 and 4; a step without frames gives 0.
std::vector<std::size_t> perStep(const SessionRun& run, const std::vector<std::size_t>& perFrame) {
  std::vector<std::size_t> sums;
  auto frame = perFrame.begin();
  for (const Step& step : run.steps) {
    std::size_t sum = 0;
    for (std::size_t k = 0; k < step.frames.size(); ++k) {
      sum += *frame++;
    }
    sums.push_back(sum);
  }
  return sums;
}

SessionRun runSession(const Session& session, const RunSetup& setup) {
  const testing::ScratchFolder folder;
  if (session.debuggerPresent) {
    folder.addPrerequisites();
  } else {
    folder.writeFile("IBM0COLO.DRV");
  }
  // A folder apart keeps the log out of the one the program works in.
  const testing::ScratchFolder logs;
  const auto log = logs.path() / "strace.log";
  testing::SessionOptions options;
  options.folder = folder.path();
  options.term = setup.term;
  options.colorterm = setup.colorterm;
  if (setup.background) {
    options.commandAnswers = [background = *setup.background](std::string_view command) {
      return command == "11;?" ? "\x1b]11;" + background + "\x1b\\" : std::string();
    };
  }
  options.quietPeriod = quietPeriod;
  // The large -s keeps strace from cutting buffers short, which would hide line feeds from the
  // count; -qq and signal=none keep out lines that are not calls.
  options.command = {
      strace, "-qq",         "-y", "-xx",        "-s",        "1048576", "-e", "trace=write,writev,pwrite64",
      "-e",   "signal=none", "-o", log.string(), setup.binary};

  SessionRun run;
  PtySession pty(options);
  if (!testing::waitForPrompt(pty, session.firstPrompt)) {
    throw std::runtime_error("the program shows no first prompt\n" + pty.describe());
  }
  // The count of writes stays 0 and the frames empty until the log has been read.
  run.steps.push_back({"start", pty.terminalOutput().size(), 0, captureScreen(pty.terminal()), {}, {}});
  for (std::size_t k = 0; k < session.keys.size(); ++k) {
    const std::size_t before = pty.terminalOutput().size();
    pressKey(pty, session.keys[k]);
    // Every key but the last must bring the program back to waiting; the last must end it with
    // status 0.
    if (k + 1 < session.keys.size()) {
      waitForAnswer(pty, before);
    } else if (pty.waitForExit() != testing::ProcessEnd::exitedWith(0)) {
      throw std::runtime_error("the session does not end the program\n" + pty.describe());
    }
    run.steps.push_back(
        {session.keys[k].name, pty.terminalOutput().size() - before, 0, captureScreen(pty.terminal()), {}, {}});
  }
  run.output = pty.terminalOutput();
  const std::vector<std::size_t> writes = terminalWrites(readWhole(log));
  attributeWrites(run.steps, writes);
  captureFrames(run, writes);
  return run;
}

} // namespace colorsetup::bench
