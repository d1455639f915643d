#include "input/enterColorNumber.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

namespace colorsetup {

namespace {

constexpr int answerRow = 21;
constexpr int promptColumn = 60;
constexpr int messageRow = 23;
constexpr int messageColumn = 16;

struct Bound {
  int largest;
  std::string_view refusal;
};

constexpr Bound cellBound{127, "Pick a number between 0 and 127"};
constexpr Bound borderBound{15, "Pick a number between 0 and 15"};

bool isDigit(char character) {
  return character >= '0' && character <= '9';
}

// The value the digits spell, or one more than the bound for any value above
// it: an answer may have 255 digits, and it must not wrap into range.
int valueWithin(std::string_view digits, int largest) {
  int value = 0;
  for (const char digit : digits) {
    value = 10 * value + (digit - '0');
    if (value > largest) {
      return largest + 1;
    }
  }
  return value;
}

// The prompt's blank with the first three characters of the answer, and the
// longest message.
void eraseAttempt(TextScreen& screen) {
  screen.locate(answerRow, promptColumn);
  screen.printLine("    ");
  screen.locate(messageRow, messageColumn);
  screen.printLine(std::string(32, ' '));
}

std::optional<std::string_view> refusalOf(std::string_view answer, const Bound& bound) {
  if (!std::ranges::all_of(answer, isDigit)) {
    return "Pick numbers only";
  }
  if (valueWithin(answer, bound.largest) > bound.largest) {
    return bound.refusal;
  }
  return std::nullopt;
}

} // namespace

ColorNumber enterColorNumber(TextScreen& screen, LineInput& input, bool borderQuestion) {
  const Bound& bound = borderQuestion ? borderBound : cellBound;
  for (;;) {
    screen.locate(answerRow, promptColumn);
    std::string answer = input.inputLine(" ", false);
    if (answer.empty()) {
      return {};
    }
    eraseAttempt(screen);
    if (const auto refusal = refusalOf(answer, bound)) {
      screen.locate(messageRow, messageColumn);
      screen.printLine(*refusal);
      continue;
    }
    const int value = valueWithin(answer, bound.largest);
    return {std::move(answer), value};
  }
}

} // namespace colorsetup
