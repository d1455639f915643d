/*
 * Checks the two tables that a codeset name yields: the bytes sent for each PC character code, and
 * the code taken from each typed byte. Each case gives a codeset with samples for both directions,
 * and one parameterised test looks the samples up in what charsetNamed returns. For a codeset with
 * a table for typed bytes, the test then goes through all the glyphs and makes sure that none is
 * empty or holds a control byte.
 */
#include "terminal/Charset.h"

#include "support/caseName.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace colorsetup {
namespace {

constexpr std::uint8_t smilingFace = 1;
constexpr std::uint8_t eAcute = 130;
constexpr std::uint8_t florin = 159;
constexpr std::uint8_t horizontalLine = 196;
constexpr std::uint8_t alpha = 224;
constexpr std::uint8_t noBreakSpace = 255;

struct Glyph {
  std::uint8_t code;
  std::string bytes;
};

struct Typed {
  unsigned char byte;
  std::uint8_t code; // 0: none
};

// The two lists need not mirror each other. KOI8-R types byte 0x80 as code 196, yet code 196 goes
// out as "?", because 0x80 lies among the control bytes that are never sent.
struct Case {
  const char* codeset;
  std::vector<Glyph> glyphs;
  std::vector<Typed> typed; // empty: the keyboard decodes UTF-8 itself

  friend std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.codeset; }
};

std::vector<Case> cases() {
  return {
      {"UTF-8", {{smilingFace, "\u263a"}, {eAcute, "\u00e9"}, {'A', "A"}, {horizontalLine, "\u2500"}}, {}},
      {"utf8", {{smilingFace, "\u263a"}}, {}},
      {"ISO-8859-1",
       {{smilingFace, "?"}, {eAcute, "\xe9"}, {'A', "A"}, {horizontalLine, "?"}, {127, "?"}, {0, " "}},
       {{0xe9, eAcute}, {'A', 'A'}, {'~', '~'}, {0x85, 0}, {0xa0, noBreakSpace}, {0xa4, 0}, {0x1b, 0x1b}}},
      {"ANSI_X3.4-1968", {{smilingFace, "?"}, {eAcute, "?"}, {'z', "z"}}, {{0xe9, 0}, {'z', 'z'}, {0x80, 0}}},
      // Windows' Latin-1 puts letters in 0x80 to 0x9F: they may be typed, but
      // never go out.
      {"CP1252", {{florin, "?"}, {eAcute, "\xe9"}}, {{0x83, florin}, {0x80, 0}, {0xe9, eAcute}}},
      // KOI8-R's box drawing starts at 0x80.
      {"KOI8-R", {{horizontalLine, "?"}, {179, "?"}, {201, "\xa5"}}, {{0x80, horizontalLine}, {0xc1, 0}}},
      // Shifting into another set takes ESC.
      {"ISO-2022-JP", {{alpha, "?"}, {'A', "A"}}, {{'A', 'A'}, {0xe9, 0}}},
      {"EUC-JP", {{alpha, "\xa6\xc1"}, {'A', "A"}}, {{'A', 'A'}, {0xa6, 0}}},
      {"no-such-codeset", {{eAcute, "?"}, {'A', "A"}}, {{0xe9, 0}, {'A', 'A'}}},
  };
}

class CharsetTest : public ::testing::TestWithParam<Case> {};

TEST_P(CharsetTest, SendsAndReadsThePcCharactersInTheCodeset) {
  const Case& c = GetParam();
  const Charset charset = charsetNamed(c.codeset);
  for (const Glyph& glyph : c.glyphs) {
    EXPECT_EQ(charset.glyphs.at(glyph.code), glyph.bytes) << "code " << int{glyph.code};
  }
  // This has to stop the test when it fails, since the loop below reads through the optional
  // table.
  ASSERT_EQ(charset.typed.has_value(), !c.typed.empty());
  for (const Typed& typed : c.typed) {
    EXPECT_EQ(charset.typed->at(typed.byte), typed.code) << "byte " << int{typed.byte};
  }
  if (!charset.typed) {
    return; // UTF-8 sends the bytes 0x80 to 0xBF only inside its characters
  }
  for (std::size_t code = 0; code < charset.glyphs.size(); ++code) {
    const std::string& bytes = charset.glyphs.at(code);
    EXPECT_FALSE(bytes.empty()) << "code " << code;
    for (const char byte : bytes) {
      // Where char is signed, a byte such as 0xe9 would be negative and count as below 0x20, so it
      // is made unsigned before the ranges are compared.
      const auto value = static_cast<unsigned char>(byte);
      EXPECT_FALSE(value < 0x20 || (value >= 0x7f && value <= 0x9f)) << "code " << code << " sends byte " << int{value};
    }
  }
}

// GoogleTest accepts only letters, digits and underscores in these names, and codesets such as
// "ANSI_X3.4-1968" hold other characters.
INSTANTIATE_TEST_SUITE_P(Codesets, CharsetTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& c) {
                           return testing::caseIdentifier(c.param.codeset);
                         });

} // namespace
} // namespace colorsetup
