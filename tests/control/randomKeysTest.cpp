#include "control/runProgram.h"
#include "input/LineInput.h"
#include "input/actionForKey.h"
#include "input/enterColorNumber.h"
#include "input/extractAnswer.h"
#include "ports/Failure.h"
#include "ports/RunEnded.h"
#include "support/ExpectedScript.h"
#include "support/MemoryDisk.h"
#include "support/MemoryDisplay.h"
#include "support/RecordingSpeaker.h"
#include "support/linePrompts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Random operators at the keyboard: every key the line input knows, in
// every order, through the line input alone, the colour number entry and
// whole runs. The seed changes from run to run and is printed when a check
// fails; COLORSETUP_SEED=<seed> replays it.

namespace colorsetup {
namespace {

using testing::expectedScript;
using testing::linePrompts;
using testing::MemoryDisk;
using testing::PromptForm;
using testing::RecordingSpeaker;
using Rng = std::mt19937_64;

constexpr Key enter = Key::character(13);
constexpr Key escape = Key::character(27);
constexpr Key ctrlC = Key::character(3);
constexpr std::size_t longestLine = 255;
constexpr std::array beep{Tone{1000, 1}, Tone{500, 1}};

// A check that failed: the run stops there and the test tells where.
struct Fault {
  std::string what;
};

[[noreturn]] void fault(const std::string& what) {
  throw Fault{what};
}

std::uint64_t seedOfThisRun() {
  if (const char* chosen = std::getenv("COLORSETUP_SEED")) { // NOLINT(concurrency-mt-unsafe): one thread
    return std::stoull(chosen);
  }
  std::random_device device;
  return (std::uint64_t{device()} << 32U) | device();
}

int roll(Rng& rng, int sides) {
  return std::uniform_int_distribution<int>(0, sides - 1)(rng);
}

// Cells counted along the rows, as text runs on from column 80 to the next row.
int indexOf(ScreenPosition position) {
  return (position.row - 1) * screenColumns + position.column - 1;
}

bool insideGrid(ScreenPosition position) {
  return position.row >= 1 && position.row <= screenRows && position.column >= 1 && position.column <= screenColumns;
}

std::string shown(ScreenPosition position) {
  return "row " + std::to_string(position.row) + " column " + std::to_string(position.column);
}

// The last cell a line may use without the screen scrolling under it: typing
// into the bottom right cell of row 24 scrolls.
constexpr int lastQuietIndex = (screenRows - 1) * screenColumns - 2;

std::string withoutTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Tells the operator about every cell changed between two presents and
// refuses a cursor off the grid at a present. Its cells and cursor are the
// text screen's own when it watches one, else what was last presented.
class WatchedDisplay : public DisplayPort {
public:
  void watch(const TextScreen& screen) { watched_ = &screen; }

  void present(const ScreenView& screen) override {
    if (!insideGrid(screen.cursor.position)) {
      fault("the cursor left the grid: " + shown(screen.cursor.position));
    }
    const testing::ScreenPicture now(screen);
    for (int row = 1; row <= screenRows; ++row) {
      for (int column = 1; column <= screenColumns; ++column) {
        if (now.cell(row, column) != shown_.cell(row, column)) {
          written.push_back({row, column});
        }
      }
    }
    shown_ = now;
  }

  [[nodiscard]] Cell cell(int row, int column) const {
    return grid().at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1));
  }
  [[nodiscard]] CursorState cursor() const { return watched_ != nullptr ? watched_->view().cursor : shown_.cursor(); }
  [[nodiscard]] std::string text(int row, int column, int length) const {
    return testing::textIn(grid(), row, column, length);
  }
  [[nodiscard]] std::string row(int row) const { return text(row, 1, screenColumns); }

  // The text of `length` cells from `index` on, along the rows.
  [[nodiscard]] std::string run(int index, int length) const {
    std::string text;
    for (int i = index; i < index + length && i < screenRows * screenColumns; ++i) {
      text += static_cast<char>(cell(i / screenColumns + 1, i % screenColumns + 1).code);
    }
    return text;
  }

  // Forgets the changes so far: those after now are the next call's.
  void startAfresh() {
    written.clear();
    if (watched_ != nullptr) {
      shown_ = testing::ScreenPicture(watched_->view());
    }
  }

  std::vector<ScreenPosition> written; // since the operator last looked

private:
  [[nodiscard]] const CellGrid& grid() const { return watched_ != nullptr ? watched_->view().cells : shown_.grid(); }

  const TextScreen* watched_ = nullptr;
  testing::ScreenPicture shown_;
};

// How an operator types: about one Enter in `enterOneIn` keys, Ctrl+C about
// once in `breakOneIn` (never with 0), and mostly digits for number questions.
struct KeyMix {
  int enterOneIn = 20;
  int breakOneIn = 0;
  bool digitsMostly = false;
};

Key randomKey(Rng& rng, const KeyMix& mix) {
  if (roll(rng, mix.enterOneIn) == 0) {
    return enter;
  }
  if (mix.breakOneIn != 0 && roll(rng, mix.breakOneIn) == 0) {
    return ctrlC;
  }
  const auto code = [&rng](int first, int last) {
    return Key::character(static_cast<std::uint8_t>(first + roll(rng, last - first + 1)));
  };
  switch (roll(rng, 10)) {
  case 0:
  case 1:
  case 2:
  case 3:
    return mix.digitsMostly ? code('0', '9') : code(' ', '~');
  case 4:
    return Key::character(
        static_cast<std::uint8_t>(std::string_view(",\" ").at(static_cast<std::size_t>(roll(rng, 3)))));
  case 5: {
    const Key control = code(1, 31); // Enter and Ctrl+C come only as chosen above
    return control == enter || control == ctrlC ? Key::character(8) : control;
  }
  case 6:
    return code(127, 255);
  default:
    return Key::named(static_cast<KeyName>(1 + roll(rng, static_cast<int>(KeyName::refused))));
  }
}

KeyMix randomMix(Rng& rng, bool digitsMostly, int breakOneIn) {
  constexpr std::array enterOneIn{3, 12, 40, 300, 2000};
  return {enterOneIn.at(static_cast<std::size_t>(roll(rng, enterOneIn.size()))), breakOneIn, digitsMostly};
}

// What the operator saw when it pressed Enter.
struct EnterPress {
  int row = 0;
  // The answer the line on the screen makes, where the screen shows the
  // whole line: nothing before the reading and nothing after it in its cells.
  std::optional<std::optional<std::string>> lineOnScreen;
};

// One reading of a line, from its first wait for a key to Enter.
struct Reading {
  ScreenPosition fieldStart;
  int start = 0;
  // Room for the longest line before the bottom right cell: nothing scrolls.
  bool quiet = false;
  bool blankAtStart = false;
};

// Hands out random keys and, at every wait for a key, checks the screen as
// it stands. Once its budget is spent it ends the run with keys chosen to
// end it (`windDown`), and counts them.
class RandomOperator : public Keyboard {
public:
  using Rule = std::function<bool(ScreenPosition)>;
  using WindDown = std::function<std::vector<Key>(const WatchedDisplay&)>;

  RandomOperator(WatchedDisplay& display, const RecordingSpeaker& speaker, Rng& rng, KeyMix mix, long budget)
      : display_(display), speaker_(speaker), rng_(rng), mix_(mix), budget_(budget) {}

  // Where the callers of the line input may write between two readings.
  Rule mayWriteBetweenReadings = [](ScreenPosition) { return false; };
  // Where nothing at all may be written, once `watchFrom` has said yes to a reading.
  Rule neverWritten = [](ScreenPosition) { return false; };
  std::function<bool(const Reading&)> watchFrom = [](const Reading&) { return true; };
  std::function<void(const Reading&)> onReadingStart = [](const Reading&) {};
  // Each call is one call of the line input, so a second reading in it is
  // the line asked again after "?Redo from start".
  bool callsAreLineInputs = false;
  // Ends each line before its cursor reaches row 22, so that nothing scrolls.
  bool tidy = false;
  WindDown windDown = [](const WatchedDisplay&) { return std::vector<Key>{escape, enter}; };

  [[nodiscard]] bool keyWaiting() override { return false; }
  std::optional<Key> waitKey() override {
    lookAtScreen();
    const Key key = chooseKey();
    noteKey(key);
    return key;
  }

  // A new call of the line input (or of the number entry) is about to begin,
  // with its prompt to be written at `place` when the operator is told.
  void beginCall(std::string promptText, std::optional<ScreenPosition> place = std::nullopt) {
    promptText_ = std::move(promptText);
    promptPlace_ = place;
    enter_.reset();
    readingsInCall_ = 0;
    display_.startAfresh();
  }

  // The line input returned `answer`.
  void checkReturn(const std::string& answer) const {
    if (!enter_) {
      fault("the line input returned without Enter");
    }
    if (answer.size() > longestLine) {
      fault("an answer of " + std::to_string(answer.size()) + " characters");
    }
    const CursorState cursor = display_.cursor();
    const ScreenPosition expected{std::min(enter_->row + 1, screenRows - 1), 1};
    if (cursor.visible || cursor.position != expected) {
      fault("after Enter on row " + std::to_string(enter_->row) + " the cursor stands at " + shown(cursor.position) +
            (cursor.visible ? ", shown" : ""));
    }
    if (enter_->lineOnScreen) {
      if (!*enter_->lineOnScreen) {
        fault("the line on the screen has no single answer, yet \"" + answer + "\" was returned");
      }
      if (withoutTrailingBlanks(**enter_->lineOnScreen) != withoutTrailingBlanks(answer)) {
        fault("the screen shows the answer \"" + **enter_->lineOnScreen + "\", the line input returned \"" + answer +
              "\"");
      }
    }
  }

  // The run was broken off: Ctrl+C was the last key, and "*Break*" stands
  // `rowsAbove` rows above the cursor.
  void checkBreak(int rowsAbove) const {
    if (lastKey_ != ctrlC) {
      fault("the run ended without Ctrl+C");
    }
    const ScreenPosition cursor = display_.cursor().position;
    if (cursor.column != 1 || cursor.row <= rowsAbove || display_.text(cursor.row - rowsAbove, 1, 7) != "*Break*") {
      fault("no \"*Break*\" " + std::to_string(rowsAbove) + " rows above the cursor at " + shown(cursor));
    }
  }

  [[nodiscard]] bool spent() const { return budget_ <= 0; }
  [[nodiscard]] long handedOut() const { return handedOut_; }
  [[nodiscard]] long windDownKeys() const { return windDownKeys_; }
  [[nodiscard]] const Key& lastKey() const { return lastKey_; }
  [[nodiscard]] const Reading& reading() const { return reading_; }
  [[nodiscard]] int readingsInCall() const { return readingsInCall_; }
  // The answer of the line at the last Enter, where the screen showed the
  // whole line and it made one; the blanks after it are the screen's.
  [[nodiscard]] std::optional<std::string> answerOnScreen() const {
    if (!enter_ || !enter_->lineOnScreen || !*enter_->lineOnScreen) {
      return std::nullopt;
    }
    return withoutTrailingBlanks(**enter_->lineOnScreen);
  }

private:
  void lookAtScreen() {
    if (!display_.cursor().visible) {
      fault("the cursor is hidden while a key is awaited, at " + shown(display_.cursor().position));
    }
    checkBeep();
    if (readingStarts_) {
      checkWritesBetweenReadings();
      startReading();
    } else {
      checkWritesInReading();
    }
    display_.written.clear();
  }

  // A refused key beeps once, a typed character or Tab beeps only when the
  // line is full, and nothing else ever beeps.
  void checkBeep() {
    const std::size_t signals = speaker_.signals.size() - signalsSeen_;
    signalsSeen_ = speaker_.signals.size();
    if (handedOut_ == 0 || signals == 0) {
      if (handedOut_ > 0 && actionForKey(lastKey_).action == LineAction::refuse) {
        fault("a refused key did not beep");
      }
      return;
    }
    const LineAction action = actionForKey(lastKey_).action;
    const bool mayBeep = action == LineAction::refuse || action == LineAction::type || action == LineAction::tab;
    if (signals > 1 || !mayBeep || !std::ranges::equal(speaker_.signals.back(), beep)) {
      fault("key " + std::to_string(static_cast<int>(lastKey_.name)) + "/" + std::to_string(lastKey_.code) +
            " sounded " + std::to_string(signals) + " signals");
    }
  }

  void startReading() {
    readingStarts_ = false;
    ++readingsInCall_;
    const ScreenPosition start = display_.cursor().position;
    reading_ = {start, indexOf(start), indexOf(start) + static_cast<int>(longestLine) - 1 <= lastQuietIndex, false};
    const std::string cells = display_.run(reading_.start, static_cast<int>(longestLine));
    reading_.blankAtStart = cells.find_first_not_of(' ') == std::string::npos;
    if (readingsInCall_ == 1 && promptFitsQuietly() && reading_.start != promptStart() + promptLength()) {
      fault("the prompt written at " + shown(*promptPlace_) + " left the field start at " + shown(start));
    }
    onReadingStart(reading_);
    watching_ = watching_ || watchFrom(reading_);
  }

  [[nodiscard]] int promptStart() const { return indexOf(*promptPlace_); }
  [[nodiscard]] int promptLength() const { return static_cast<int>(promptText_.size()); }
  [[nodiscard]] bool promptFitsQuietly() const {
    return promptPlace_ && promptStart() + promptLength() - 1 <= lastQuietIndex;
  }

  [[nodiscard]] bool inPrompt(ScreenPosition position) const {
    const int offset = indexOf(position) - (promptPlace_ ? promptStart() : 0);
    return promptPlace_ && readingsInCall_ == 0 && (!promptFitsQuietly() || (offset >= 0 && offset < promptLength()));
  }

  // "?Redo from start" in column 1 below the line, the prompt again below it.
  void checkRedo() const {
    if (enter_->lineOnScreen && *enter_->lineOnScreen) {
      fault("the line on the screen gives the answer \"" + **enter_->lineOnScreen + "\", yet it was asked again");
    }
    const int row = enter_->row;
    if (row + 2 > screenRows - 1) {
      return; // it scrolled
    }
    const ScreenPosition cursor = display_.cursor().position;
    const bool laidOut = display_.text(row + 1, 1, 16) == "?Redo from start" &&
                         display_.text(row + 2, 1, static_cast<int>(promptText_.size())) == promptText_ &&
                         cursor == ScreenPosition{row + 2, static_cast<int>(promptText_.size()) + 1};
    if (!laidOut) {
      fault("the line refused on row " + std::to_string(row) + " is not asked again below it; cursor at " +
            shown(cursor));
    }
  }

  [[nodiscard]] bool inRedoRows(ScreenPosition position) const {
    return enter_ && position.row == enter_->row + 1 && position.column <= 16 && enter_->row + 2 <= screenRows - 1;
  }

  [[nodiscard]] bool inRedoPrompt(ScreenPosition position) const {
    return enter_ && position.row == enter_->row + 2 && position.column <= std::max(1, promptLength());
  }

  void checkWritesBetweenReadings() const {
    if (callsAreLineInputs && enter_ && readingsInCall_ > 0) {
      checkRedo();
    }
    for (const ScreenPosition position : display_.written) {
      checkNeverWritten(position);
      const bool allowed = mayWriteBetweenReadings(position) || inPrompt(position) || inRedoRows(position) ||
                           inRedoPrompt(position) || (enter_ && enter_->row + 2 > screenRows - 1);
      if (!allowed && watching_) {
        fault("between two readings a cell was written at " + shown(position));
      }
    }
  }

  // Inside a quiet reading, only the cells of the longest line change, and
  // the cursor stays between the field start and the longest line's end.
  void checkWritesInReading() const {
    for (const ScreenPosition position : display_.written) {
      checkNeverWritten(position);
      const int offset = indexOf(position) - reading_.start;
      if (reading_.quiet && (offset < 0 || offset >= static_cast<int>(longestLine))) {
        fault("the line from " + shown(reading_.fieldStart) + " wrote at " + shown(position));
      }
      if (reading_.fieldStart.row < screenRows && position.row == screenRows) {
        fault("a line above row 25 wrote on row 25 at " + shown(position));
      }
    }
    const int cursorOffset = indexOf(display_.cursor().position) - reading_.start;
    if (reading_.quiet && (cursorOffset < 0 || cursorOffset > static_cast<int>(longestLine))) {
      fault("the cursor of the line from " + shown(reading_.fieldStart) + " stands at " +
            shown(display_.cursor().position));
    }
  }

  void checkNeverWritten(ScreenPosition position) const {
    if (watching_ && neverWritten(position)) {
      fault("a cell that the dialogue never writes was written at " + shown(position));
    }
  }

  Key chooseKey() {
    if (queued_.empty()) {
      if (spent()) {
        const std::vector<Key> keys = windDown(display_);
        queued_.insert(queued_.end(), keys.begin(), keys.end());
        windDownKeys_ += static_cast<long>(keys.size());
      } else if (tidy && display_.cursor().position.row >= 22) {
        budget_ -= 2;
        queued_.insert(queued_.end(), {escape, enter});
      } else if (mix_.digitsMostly && keysInReading_ == 0 && roll(rng_, 3) == 0) {
        answerWithNumber();
      } else {
        --budget_;
        return randomKey(rng_, mix_);
      }
    }
    const Key key = queued_.front();
    queued_.pop_front();
    return key;
  }

  // A whole number around the bounds, sometimes with leading zeros, and Enter.
  void answerWithNumber() {
    std::string digits = std::string(static_cast<std::size_t>(roll(rng_, 3) == 0 ? roll(rng_, 3) : 0), '0') +
                         std::to_string(roll(rng_, 2) == 0 ? roll(rng_, 20) : roll(rng_, 140));
    for (const char digit : digits) {
      queued_.push_back(Key::character(static_cast<std::uint8_t>(digit)));
    }
    queued_.push_back(enter);
    budget_ -= static_cast<long>(queued_.size());
  }

  void noteKey(const Key& key) {
    ++handedOut_;
    ++keysInReading_;
    lastKey_ = key;
    if (key != enter) {
      return;
    }
    EnterPress press{display_.cursor().position.row, std::nullopt};
    if (reading_.quiet && reading_.blankAtStart) {
      press.lineOnScreen = extractAnswer(display_.run(reading_.start, static_cast<int>(longestLine)));
    }
    enter_ = press;
    readingStarts_ = true;
    keysInReading_ = 0;
  }

  WatchedDisplay& display_;
  const RecordingSpeaker& speaker_;
  Rng& rng_;
  KeyMix mix_;
  long budget_;
  std::deque<Key> queued_;
  long handedOut_ = 0;
  long windDownKeys_ = 0;
  int keysInReading_ = 0;
  Key lastKey_;
  std::size_t signalsSeen_ = 0;
  bool readingStarts_ = true;
  bool watching_ = false;
  Reading reading_;
  int readingsInCall_ = 0;
  std::optional<EnterPress> enter_;
  std::string promptText_;
  std::optional<ScreenPosition> promptPlace_;
};

// Runs `body` with a fresh seed until it has handed out `keys` keys; the
// body returns how many keys its run took. A failed check fails the test
// with the seed and the run.
void runUntil(long keys, const std::function<long(Rng&)>& body) {
  const std::uint64_t seed = seedOfThisRun();
  Rng rng(seed);
  long total = 0;
  for (int run = 1; total < keys; ++run) {
    try {
      total += body(rng);
    } catch (const Fault& failed) {
      FAIL() << failed.what << "\n(run " << run << " after " << total << " keys; seed " << seed
             << ", COLORSETUP_SEED=" << seed << " replays it)";
    }
  }
  ::testing::Test::RecordProperty("keys", std::to_string(total));
  ::testing::Test::RecordProperty("seed", std::to_string(seed));
  std::cout << total << " random keys, seed " << seed << "\n";
}

// Lines typed anywhere on the screen, in any colour, one call after another
// on the same screen, scrolling included.
TEST(RandomKeys, TheLineInputKeepsItsLineInItsFieldAndReturnsWhatTheScreenShows) {
  runUntil(120'000, [](Rng& rng) {
    WatchedDisplay display;
    RecordingSpeaker speaker;
    TextScreen screen(display, speaker);
    display.watch(screen);
    RandomOperator keys(display, speaker, rng, randomMix(rng, false, 3000), 1 + roll(rng, 3000));
    keys.callsAreLineInputs = true;
    LineInput input(screen, keys, speaker);
    while (!keys.spent()) {
      screen.setColor(roll(rng, 32), roll(rng, 16));
      // Row 25 holds no prompt: rows 1 to 24 scroll under it.
      const ScreenPosition place{1 + roll(rng, screenRows - 1), 1 + roll(rng, screenColumns)};
      screen.locate(place.row, place.column);
      const PromptForm& form = linePrompts.at(static_cast<std::size_t>(roll(rng, linePrompts.size())));
      keys.beginCall(std::string(form.text) + (form.end == PromptEnd::questionMark ? "? " : ""), place);
      try {
        const std::string answer = input.inputLine(form.text, form.end);
        keys.checkReturn(answer);
      } catch (const RunEnded&) {
        keys.checkBreak(1);
        break;
      }
    }
    if (keys.windDownKeys() > 2) {
      fault("Esc and Enter did not end the line");
    }
    return keys.handedOut();
  });
}

// A number within the bound, or none for an empty answer; where the screen
// showed the answer, the number it spells.
bool isNumberAnswer(std::optional<int> number, const std::optional<std::string>& onScreen, ColorNumberKind kind) {
  const int bound = kind == ColorNumberKind::borderColor ? 15 : 127;
  if (number && (*number < 0 || *number > bound)) {
    return false;
  }
  if (!onScreen || !number) {
    return !onScreen || onScreen->empty();
  }
  if (!std::ranges::all_of(*onScreen, [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const std::string digits = onScreen->substr(std::min(onScreen->find_first_not_of('0'), onScreen->size()));
  return digits.size() <= 3 && std::stoi("0" + digits) == *number;
}

bool isNumberRefusal(const std::string& messageCells) {
  const auto padded = [](std::string text) {
    text.resize(32, ' ');
    return text;
  };
  return messageCells == padded("Pick numbers only") || messageCells == padded("Pick a number between 0 and 127") ||
         messageCells == padded("Pick a number between 0 and 15");
}

// The number entry's own cells: the prompt and erasure at row 21, the
// message place at row 23.
bool numberEntryCell(ScreenPosition position) {
  return (position.row == 21 && position.column >= 60 && position.column <= 63) ||
         (position.row == 23 && position.column >= 16 && position.column <= 47);
}

constexpr ScreenPosition numberField{21, 61};

TEST(RandomKeys, TheNumberEntryReturnsOnlyNumbersInRangeAndExplainsEveryRefusal) {
  runUntil(40'000, [](Rng& rng) {
    WatchedDisplay display;
    RecordingSpeaker speaker;
    TextScreen screen(display, speaker);
    display.watch(screen);
    RandomOperator keys(display, speaker, rng, randomMix(rng, true, 2000), 1 + roll(rng, 1000));
    keys.tidy = true;
    keys.mayWriteBetweenReadings = numberEntryCell;
    keys.neverWritten = [](ScreenPosition position) { return position.row < 21 || position.row == screenRows; };
    LineInput input(screen, keys, speaker);
    screen.setColor(7, 0);
    while (!keys.spent()) {
      const ColorNumberKind kind = roll(rng, 5) == 0 ? ColorNumberKind::borderColor : ColorNumberKind::cellAttribute;
      keys.beginCall(" ");
      try {
        const std::optional<int> number = enterColorNumber(screen, input, kind);
        if (!isNumberAnswer(number, keys.answerOnScreen(), kind)) {
          fault("the number entry returned " + (number ? std::to_string(*number) : "none") + " for \"" +
                keys.answerOnScreen().value_or("?") + "\"");
        }
      } catch (const RunEnded&) {
        keys.checkBreak(1);
        break;
      }
    }
    return keys.handedOut();
  });
}

// Every refusal of a number answer leaves its message for the next attempt.
TEST(RandomKeys, ARefusedNumberIsAskedAgainWithItsMessage) {
  runUntil(20'000, [](Rng& rng) {
    WatchedDisplay display;
    RecordingSpeaker speaker;
    TextScreen screen(display, speaker);
    display.watch(screen);
    RandomOperator keys(display, speaker, rng, randomMix(rng, true, 0), 1 + roll(rng, 500));
    keys.tidy = true;
    keys.mayWriteBetweenReadings = numberEntryCell;
    LineInput input(screen, keys, speaker);
    keys.onReadingStart = [&keys, &display](const Reading& reading) {
      if (reading.fieldStart == numberField && keys.readingsInCall() > 1 &&
          !isNumberRefusal(display.text(23, 16, 32))) {
        fault("asked again without a message: \"" + display.text(23, 16, 32) + "\"");
      }
    };
    screen.setColor(7, 0);
    while (!keys.spent()) {
      keys.beginCall(" ");
      const ColorNumberKind kind = roll(rng, 2) == 0 ? ColorNumberKind::borderColor : ColorNumberKind::cellAttribute;
      if (enterColorNumber(screen, input, kind) && display.text(23, 16, 32) != std::string(32, ' ')) {
        fault("an accepted number left the message \"" + display.text(23, 16, 32) + "\"");
      }
    }
    return keys.handedOut();
  });
}

// After the preview and the chart, the dialogue never writes between the
// chart and the preview's right edge, nor on row 25 right of the preview.
bool outsideTheDialogue(ScreenPosition p) {
  const bool rightOfPreview = p.column >= 13;
  return rightOfPreview && ((p.row == 11) || (p.row >= 12 && p.row <= 19 && (p.column <= 15 || p.column == 80)) ||
                            p.row == 20 || (p.row == 21 && p.column <= 15) || p.row == screenRows);
}

// What an operator types to end a run from wherever it stands: a break, or
// the answers that quit or accept.
std::vector<Key> endingKeys(const WatchedDisplay& display, bool breakOff) {
  if (breakOff) {
    return {ctrlC};
  }
  const std::string row = display.row(display.cursor().position.row);
  if (row.find("Are you satisfied") != std::string::npos) {
    return {escape, Key::character('y'), enter};
  }
  if (row.find("continue or quit") != std::string::npos) {
    return {escape, Key::character('q'), enter};
  }
  return {escape, enter};
}

// The colours a script was written for, read from its two places.
std::optional<ColorSettings> colorsOfScript(const MemoryDisk::Bytes& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  const auto hex = [&text](std::size_t at) { return std::stoi(text.substr(at, 2), nullptr, 16); };
  const std::size_t attributes = text.find("E17D\r\n");
  const std::size_t border = text.find("MOV AL,");
  if (attributes == std::string::npos || border == std::string::npos) {
    return std::nullopt;
  }
  const std::size_t at = attributes + 6;
  return ColorSettings{hex(at), hex(at + 3), hex(at + 6), hex(at + 9), hex(border + 7)};
}

struct DiskFault {
  const char* text;
  void (*inject)(MemoryDisk&, const char*);
};

constexpr std::array diskFaults{
    DiskFault{failureText::tooManyFiles, [](MemoryDisk& disk, const char* text) { disk.failCreate(1, text); }},
    DiskFault{failureText::diskFull, [](MemoryDisk& disk, const char* text) { disk.failRecord(1, text); }},
    DiskFault{failureText::diskWriteProtect, [](MemoryDisk& disk, const char* text) { disk.failRecord(0, text); }},
    DiskFault{failureText::diskMediaError, [](MemoryDisk& disk, const char* text) { disk.failCommit(1, text); }},
};

bool showsAbove(const WatchedDisplay& display, std::string_view text) {
  for (int row = 1; row < display.cursor().position.row; ++row) {
    if (display.row(row).starts_with(text)) {
      return true;
    }
  }
  return false;
}

// Every ending leaves the cursor shown at the start of a row, and no script
// half written; then each has its own last words.
void checkEnding(const WatchedDisplay& display, const MemoryDisk& disk, const RandomOperator& keys,
                 const DiskFault* injected) {
  const CursorState cursor = display.cursor();
  if (!cursor.visible || cursor.insertShape || cursor.position.column != 1) {
    fault("the run ended with the cursor at " + shown(cursor.position) + (cursor.visible ? "" : ", hidden"));
  }
  if (disk.pendingReplacements() != 0) {
    fault("a script was left half written");
  }
  const auto script = disk.file("newcolor.in");
  const bool bothFiles = disk.file("debug.com") && disk.file("ibm0colo.drv");
  if (script && (!bothFiles || keys.lastKey() == ctrlC)) {
    fault("a script was written by a run that did not finish");
  }
  // The break and the report are followed by their own line end and the ending's.
  const std::string reportRow = display.row(std::max(cursor.position.row - 2, 1));
  if (keys.lastKey() == ctrlC) {
    keys.checkBreak(2);
  } else if (!bothFiles) {
    if (!showsAbove(display, "Do you wish to continue or quit? (C/Q) ? ")) {
      fault("a run without its files ended without the question to quit");
    }
  } else if (script) {
    const auto colors = colorsOfScript(*script);
    if (!colors || expectedScript(*colors) != *script) {
      fault("the script written is not one for any colours");
    }
    if (cursor.position != ScreenPosition{2, 1} || display.cell(1, 1) != Cell{' ', 130}) {
      fault("the finish did not leave the cleared screen");
    }
  } else if (injected == nullptr || !reportRow.starts_with(std::string(injected->text) + " in line ")) {
    fault("no failure report two rows above the cursor: \"" + reportRow + "\"");
  }
}

// Whole runs: files present or missing, a disk that may fail while the
// script is written, random answers, and an ending chosen once the keys are
// spent: a break, or the answers that finish or quit.
TEST(RandomKeys, WholeRunsWriteOnlyTheirOwnCellsAndAlwaysReachAnEnding) {
  runUntil(40'000, [](Rng& rng) {
    WatchedDisplay display;
    RecordingSpeaker speaker;
    MemoryDisk disk;
    if (roll(rng, 8) != 0) {
      disk.addFile("DEBUG.COM", {});
    }
    if (roll(rng, 8) != 0) {
      disk.addFile("IBM0COLO.DRV", {});
    }
    const DiskFault* injected = nullptr;
    if (roll(rng, 4) == 0) {
      injected = &diskFaults.at(static_cast<std::size_t>(roll(rng, diskFaults.size())));
      injected->inject(disk, injected->text);
    }
    RandomOperator keys(display, speaker, rng, randomMix(rng, roll(rng, 2) == 0, 0), roll(rng, 1500));
    keys.tidy = true;
    keys.neverWritten = outsideTheDialogue;
    keys.mayWriteBetweenReadings = [](ScreenPosition) { return true; };
    // The selection phase begins with the first number question.
    keys.watchFrom = [](const Reading& reading) { return reading.fieldStart == numberField; };
    const bool breakOff = roll(rng, 3) == 0;
    keys.windDown = [breakOff](const WatchedDisplay& shownNow) { return endingKeys(shownNow, breakOff); };

    runProgram({display, keys, speaker, disk});

    constexpr long mostKeysToEnd = 40;
    if (keys.windDownKeys() > mostKeysToEnd) {
      fault("the run did not end after " + std::to_string(keys.windDownKeys()) + " keys meant to end it");
    }
    checkEnding(display, disk, keys, injected);
    return keys.handedOut();
  });
}

} // namespace
} // namespace colorsetup
