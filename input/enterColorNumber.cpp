#include "input/enterColorNumber.h"

#include <algorithm>
#include <string>
#include <string_view>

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

std::optional<int> enterColorNumber(TextScreen& screen, LineInput& input, ColorNumberKind kind) {
  const Bound& bound = kind == ColorNumberKind::borderColor ? borderBound : cellBound;
  for (;;) {
    screen.locate(answerRow, promptColumn);
    const std::string answer = input.inputLine(" ", PromptEnd::asGiven);
    if (answer.empty()) {
      return std::nullopt;
    }
    eraseAttempt(screen);
    if (const auto refusal = refusalOf(answer, bound)) {
      screen.locate(messageRow, messageColumn);
      screen.printLine(*refusal);
      continue;
    }
    return valueWithin(answer, bound.largest);
  }
}

} // namespace colorsetup
