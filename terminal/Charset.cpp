/*
 * Builds the tables that translate between the 256 PC character codes and the terminal's codeset.
 * For UTF-8 the glyph table is encoded directly and no table of typed bytes is made. For another
 * codeset two iconv converters do the work: one takes each glyph from UTF-8 to the codeset, the
 * other takes each typed byte to UTF-32LE, from which the PC code is looked up. What cannot be
 * converted becomes '?' on the way out and 0 on the way in.
 */
#include "terminal/Charset.h"

#include "terminal/cp437.h"
#include "terminal/utf8.h"

#include <algorithm>
#include <cctype>
#include <iconv.h>
#include <langinfo.h>

namespace colorsetup {

namespace {

constexpr std::string_view missing = "?";

// Hyphens and case are ignored, so "UTF-8" and "utf8" both match.
bool isUtf8(std::string_view codeset) {
  std::string name;
  for (const char character : codeset) {
    if (character != '-') {
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    }
  }
  return name == "utf8";
}

bool isControl(unsigned char byte) {
  return byte < 0x20 || (byte >= 0x7F && byte <= 0x9F);
}

// One iconv conversion descriptor, from one codeset into another.
class Converter {
public:
  Converter(const std::string& to, const std::string& from) : descriptor_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (descriptor_ != invalid()) {
      iconv_close(descriptor_);
    }
  }
  // The destructor closes the descriptor, so a copy would close it twice.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  Converter(Converter&&) = delete;
  Converter& operator=(Converter&&) = delete;

  [[nodiscard]] bool opened() const { return descriptor_ != invalid(); }

  // The whole text converted from the initial shift state and back to it,
  // or nothing where the target lacks a character of it.
  std::optional<std::string> convert(std::string input) {
    if (!opened()) {
      return std::nullopt;
    }
    // Null buffers return the descriptor to its initial state, so a conversion that failed halfway
    // cannot affect the next one.
    iconv(descriptor_, nullptr, nullptr, nullptr, nullptr);
    // Room for one character and its shift sequences; output that does not fit makes iconv fail,
    // and the result is nothing.
    std::array<char, 32> output{};
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    // A count of irreversible conversions means a stand-in was chosen.
    if (iconv(descriptor_, &in, &inLeft, &out, &outLeft) != 0 || inLeft != 0 ||
        iconv(descriptor_, nullptr, nullptr, &out, &outLeft) != 0) {
      return std::nullopt;
    }
    return std::string(output.data(), out);
  }

private:
  static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); } // NOLINT: iconv's own failure value

  iconv_t descriptor_;
};

std::string glyphIn(Converter& toCodeset, std::uint8_t code) {
  std::string utf8;
  appendUtf8(utf8, glyphOf(code));
  const auto bytes = toCodeset.convert(utf8);
  // A codeset that reaches a glyph through escape sequences also ends here, since the escape is
  // itself a control byte.
  if (!bytes || bytes->empty() ||
      std::ranges::any_of(*bytes, [](char byte) { return isControl(static_cast<unsigned char>(byte)); })) {
    return std::string(missing);
  }
  return *bytes;
}

std::uint8_t codeTypedAs(Converter& fromCodeset, unsigned char byte) {
  if (byte < 0x20 || byte == 0x7F) {
    return byte;
  }
  const auto unit = fromCodeset.convert(std::string(1, static_cast<char>(byte)));
  // One UTF-32LE character is four bytes. A byte that is only the start of a multibyte character
  // fails to convert and yields 0.
  if (!unit || unit->size() != 4) {
    return 0;
  }
  char32_t character = 0;
  // The lowest byte comes first, so reading runs from the last: AC 20 00 00 becomes 0x20AC.
  for (std::size_t k = 4; k-- > 0;) {
    character = character << 8 | static_cast<unsigned char>((*unit)[k]);
  }
  return codeOf(character).value_or(0);
}

} // namespace

GlyphBytes utf8Glyphs() {
  GlyphBytes glyphs;
  for (std::size_t code = 0; code < glyphs.size(); ++code) {
    appendUtf8(glyphs.at(code), glyphOf(static_cast<std::uint8_t>(code)));
  }
  return glyphs;
}

Charset charsetNamed(std::string_view codeset) {
  if (isUtf8(codeset)) {
    return {utf8Glyphs(), std::nullopt};
  }
  // A trial converter shows whether iconv knows the name; the name settled on here then serves
  // both directions.
  const std::string name = Converter(std::string(codeset), "UTF-8").opened() ? std::string(codeset) : "ASCII";
  Charset charset{{}, TypedCodes{}};
  Converter toCodeset(name, "UTF-8");
  for (std::size_t code = 0; code < charset.glyphs.size(); ++code) {
    charset.glyphs.at(code) = glyphIn(toCodeset, static_cast<std::uint8_t>(code));
  }
  Converter fromCodeset("UTF-32LE", name);
  for (std::size_t byte = 0; byte < charset.typed->size(); ++byte) {
    charset.typed->at(byte) = codeTypedAs(fromCodeset, static_cast<unsigned char>(byte));
  }
  return charset;
}

Charset charsetOfLocale() {
  return charsetNamed(nl_langinfo(CODESET));
}

} // namespace colorsetup
