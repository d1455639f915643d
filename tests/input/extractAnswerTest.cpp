/*
 * Checks how a typed line becomes an answer, or none when it holds more than one item. Outside
 * quotes, blanks at both ends go and a comma splits; inside them, both are kept.
 */
#include "input/extractAnswer.h"

#include <gtest/gtest.h>

namespace colorsetup {
namespace {

TEST(ExtractAnswerTest, AcceptableLinesGiveTheirAnswer) {
  struct Case {
    std::string_view line;
    std::string_view answer;
  };
  for (const auto& c : {
           // An opening quote needs no closing one, and a quote after other text is an ordinary
           // character.
           Case{"", ""},
           Case{"    ", ""},
           Case{"\"\"", ""},
           Case{"\"", ""},
           Case{"   12   ", "12"},
           Case{"1 2", "1 2"},
           Case{"y", "y"},
           Case{"Yes Please", "Yes Please"},
           Case{"\"  12  \"", "  12  "},
           Case{"  \"a b\"   ", "a b"},
           Case{"\"open to the end  ", "open to the end  "},
           Case{"\"with, comma\"", "with, comma"},
           Case{"ab\"cd", "ab\"cd"},
           Case{"ab\"", "ab\""},
           Case{"12\"3\"", "12\"3\""},
       }) {
    EXPECT_EQ(extractAnswer(c.line), std::optional<std::string>(c.answer)) << '[' << c.line << ']';
  }
}

TEST(ExtractAnswerTest, LinesOfMoreThanOneItemHaveNoAnswer) {
  // After a closing quote only blanks may follow, so even a second quoted text makes the line
  // unacceptable.
  for (const std::string_view line : {"1,2", ",", "12,", "  ,  ", "\"12\"x", "\"12\" x", R"("a""b")", "\"1\",2"}) {
    EXPECT_EQ(extractAnswer(line), std::nullopt) << '[' << line << ']';
  }
}

} // namespace
} // namespace colorsetup
