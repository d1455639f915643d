/*
 * Checks how text is made safe to print on a terminal, as tables of inputs with the exact output
 * wanted. The first test gives escapeText control bytes, backslashes and broken UTF-8, which must
 * come out as visible escapes, while valid characters pass unchanged. The second gives
 * escapeTextWithin a column limit too, which applies to the escaped form. Both loops print the
 * input on a failure, so the row at fault can be told.
 */
#include "terminal/escapeText.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace colorsetup {
namespace {

struct Case {
  std::string_view text;
  std::string_view shown;
};

TEST(escapeText, ShowsWhatCouldDriveTheTerminalAsBytesAndLeavesTheRest) {
  using namespace std::string_view_literals;
  for (const auto& [text, shown] : {
           Case{"xterm-256color", "xterm-256color"},
           Case{"", ""},
           Case{"Farben/\xc3\xa4\xe2\x82\xac\xf0\x9f\x8e\xa8", "Farben/\xc3\xa4\xe2\x82\xac\xf0\x9f\x8e\xa8"},
           Case{"x\x1b]0;PWNED\a", R"(x\x1b]0;PWNED\x07)"},
           Case{"\x1b]52;c;aGk=\x1b\\", R"(\x1b]52;c;aGk=\x1b\\)"},
           Case{"a\tb\nc\rd\x7f", R"(a\x09b\x0ac\x0dd\x7f)"},
           Case{"nul\0end"sv, "nul\\x00end"},
           Case{"back\\slash", "back\\\\slash"},
           // C1 controls, as UTF-8 and as lone eight-bit bytes.
           Case{"\xc2\x9b"
                "31m\xc2\x80\xc2\x9f\xc2\xa0",
                "\\xc2\\x9b31m\\xc2\\x80\\xc2\\x9f\xc2\xa0"},
           Case{"\x9b"
                "2J",
                "\\x9b2J"},
           // Not UTF-8: overlong forms, surrogates, past U+10FFFF, cut short.
           Case{"\xc0\xaf\xe0\x80\xaf", R"(\xc0\xaf\xe0\x80\xaf)"},
           Case{"\xed\xa0\x80", R"(\xed\xa0\x80)"},
           Case{"\xf4\x90\x80\x80", R"(\xf4\x90\x80\x80)"},
           Case{"\xe2\x82", "\\xe2\\x82"},
           Case{"\xe2\x82z", "\\xe2\\x82z"},
           Case{"\xff\xfe", "\\xff\\xfe"},
       }) {
    EXPECT_EQ(escapeText(text), shown) << testing::PrintToString(std::string(text));
  }
}

struct FittedCase {
  std::string_view text;
  // Counted after escaping, so a lone ESC takes the four columns of \x1b: seven letters and an ESC
  // fit in 11 but not in 10.
  std::size_t columns;
  std::string_view shown;
};

// A text too wide loses its middle, never half of a character or of an
// escape, and a character that may be wide counts as two columns.
TEST(escapeText, WithinColumnsGivesUpTheMiddle) {
  // The dots take three columns and the front gets the odd one left over: 10 leaves 7, split into
  // 4 and 3, hence "abcd...ijk". A part that cannot hold a whole escape or wide character stays
  // shorter, so the result may be narrower than the limit.
  for (const auto& [text, columns, shown] : {
           FittedCase{"/home/ann/sheet", 15, "/home/ann/sheet"},
           FittedCase{"", 3, ""},
           FittedCase{"abcdefghijk", 10, "abcd...ijk"},
           FittedCase{"abcdefghijkl", 11, "abcd...ijkl"},
           FittedCase{"a\x1b"
                      "bcdefgh",
                      10, "a...fgh"},
           FittedCase{"abcdefg\x1b", 11, "abcdefg\\x1b"},
           FittedCase{"abcdefg\x1b", 10, "abcd..."},
           FittedCase{"ab\\cdefghij", 10, "ab\\\\...hij"},
           FittedCase{"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc", 6,
                      "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc"},
           FittedCase{"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe8\xa1\xa8", 9, "\xe6\x97\xa5...\xe8\xa1\xa8"},
       }) {
    const std::string fitted = escapeTextWithin(text, columns);
    EXPECT_EQ(fitted, shown) << testing::PrintToString(std::string(text)) << " in " << columns;
  }
}

} // namespace
} // namespace colorsetup
