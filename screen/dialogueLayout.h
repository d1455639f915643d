#pragma once

#include "ports/DisplayPort.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace colorsetup::dialogue {

// The dialogue's texts whose lengths set its places and erase widths.

// The five questions in the order they are asked, each at least as long as
// the one before, so that each covers the last without the line being
// cleared.
inline constexpr std::array<std::string_view, 4> cellQuestions{
    "Choose the Protected Data Cell Color     ",
    "Choose the Protected Data and Cursor Color",
    "Choose the Unprotected Data Cell Color    ",
    "Choose the Unprotected Data and Cursor Color",
};
// "the a" and "Boarder" are deliberate, not slips to mend: the question reads
// as it always has, and a test holds it so.
inline constexpr std::string_view borderQuestion = "Choose the a color for the Boarder          ";
inline constexpr std::string_view confirmationPrompt = "Are you satisfied with the colors?  ";
// The colour number's prompt: the answer is typed right after it.
inline constexpr std::string_view answerPrompt = " ";
inline constexpr std::string_view waitMark = "WAIT";

// What the colour number entry says of a refused answer.
inline constexpr std::string_view notDigitsRefusal = "Pick numbers only";
inline constexpr std::string_view cellBoundRefusal = "Pick a number between 0 and 127";
inline constexpr std::string_view borderBoundRefusal = "Pick a number between 0 and 15";

namespace detail {
inline constexpr auto length = [](std::string_view text) { return static_cast<int>(text.size()); };
template <std::size_t Count> constexpr int longest(const std::array<std::string_view, Count>& texts) {
  return length(std::ranges::max(texts, {}, length));
}
inline constexpr std::array questionsInOrder{cellQuestions[0], cellQuestions[1], cellQuestions[2], cellQuestions[3],
                                             borderQuestion};
} // namespace detail

inline constexpr int longestQuestion = detail::longest(detail::questionsInOrder);
inline constexpr int longestRefusal =
    detail::longest(std::array{notDigitsRefusal, cellBoundRefusal, borderBoundRefusal});

// Every text of the dialogue is written at a fixed place; nothing is placed by
// the screen's size or centred.

// The attribute chart: 8 rows of 16 numbers, four cells each.
inline constexpr ScreenPosition chartPlace{12, 16};

// The question line: the questions from its start, the answer's prompt right
// after the longest of them, and the "WAIT" of a pass not confirmed.
inline constexpr int questionRow = 21;
inline constexpr ScreenPosition questionPlace{questionRow, 16};
inline constexpr ScreenPosition answerPlace{questionRow, questionPlace.column + longestQuestion};
inline constexpr ScreenPosition waitMarkPlace{questionRow, 75};
// Where the colour number entry explains a refusal.
inline constexpr ScreenPosition messagePlace{23, 16};
// The finish's message while the script is written.
inline constexpr ScreenPosition waitingMessagePlace{24, 25};

// The runs of blanks that erase what must go, as nothing is cleared as a
// whole. A new attempt at a colour number is typed over the prompt and the first
// three characters of the last answer.
inline constexpr int answerEraseWidth = static_cast<int>(answerPrompt.size()) + 3;
// Before the confirmation: the longest question, the answer's prompt and the
// first eight characters of an answer.
inline constexpr int questionLineEraseWidth = longestQuestion + static_cast<int>(answerPrompt.size()) + 8;
// The longest refusal and one blank more.
inline constexpr int messageEraseWidth = longestRefusal + 1;
inline constexpr int waitMarkEraseWidth = static_cast<int>(waitMark.size());

static_assert(std::ranges::is_sorted(detail::questionsInOrder, {}, detail::length),
              "a question would leave the end of the one before it on the screen");
static_assert(answerPlace.column == 60);
static_assert(questionLineEraseWidth == 53);
static_assert(messageEraseWidth == 32);
static_assert(static_cast<int>(confirmationPrompt.size()) <= questionLineEraseWidth);
static_assert(answerPlace.column + answerEraseWidth <= waitMarkPlace.column);

} // namespace colorsetup::dialogue
