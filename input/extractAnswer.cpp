/*
 * Lets the first non-blank character choose between a quoted and a bare item; a blank line gives
 * an empty answer, not nullopt, so the line input accepts it instead of asking again.
 */
#include "input/extractAnswer.h"

namespace colorsetup {

namespace {

constexpr char blank = ' ';
constexpr char quote = '"';

std::optional<std::string> quotedItem(std::string_view afterQuote) {
  const auto closing = afterQuote.find(quote);
  // Without a closing quote the rest of the line is the answer, commas and trailing blanks
  // included.
  if (closing == std::string_view::npos) {
    return std::string(afterQuote);
  }
  if (afterQuote.find_first_not_of(blank, closing + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(afterQuote.substr(0, closing));
}

std::optional<std::string> bareItem(std::string_view item) {
  if (item.find(',') != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(item.substr(0, item.find_last_not_of(blank) + 1));
}

} // namespace

std::optional<std::string> extractAnswer(std::string_view line) {
  const auto start = line.find_first_not_of(blank);
  if (start == std::string_view::npos) {
    return std::string{};
  }
  if (line[start] == quote) {
    return quotedItem(line.substr(start + 1));
  }
  return bareItem(line.substr(start));
}

} // namespace colorsetup
