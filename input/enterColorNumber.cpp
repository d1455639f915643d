#include "input/enterColorNumber.h"

#include "screen/dialogueLayout.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace colorsetup {

namespace {

struct Bound {
  int largest;
  std::string_view refusal;
};

constexpr Bound cellBound{127, dialogue::cellBoundRefusal};
constexpr Bound borderBound{15, dialogue::borderBoundRefusal};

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
  screen.locate(dialogue::answerPlace);
  screen.printLine(std::string(dialogue::answerEraseWidth, ' '));
  screen.locate(dialogue::messagePlace);
  screen.printLine(std::string(dialogue::messageEraseWidth, ' '));
}

std::optional<std::string_view> refusalOf(std::string_view answer, const Bound& bound) {
  if (!std::ranges::all_of(answer, isDigit)) {
    return dialogue::notDigitsRefusal;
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
    screen.locate(dialogue::answerPlace);
    const std::string answer = input.inputLine(dialogue::answerPrompt, PromptEnd::asGiven);
    if (answer.empty()) {
      return std::nullopt;
    }
    eraseAttempt(screen);
    if (const auto refusal = refusalOf(answer, bound)) {
      screen.locate(dialogue::messagePlace);
      screen.printLine(*refusal);
      continue;
    }
    return valueWithin(answer, bound.largest);
  }
}

} // namespace colorsetup
