/*
 * Reads an SVG picture of a screen back into a grid of cells and throws on whatever does not fit
 * the grid. Expat's callbacks reach a shared ParseState through the user data and pass each
 * element to PictureReader, which sizes the grid at the svg element, paints backgrounds from
 * rectangles and holds a text until its end tag. The svg element has to come first, since the grid
 * has no cells before it. The picture is moved out of the reader only after the whole parse has
 * succeeded.
 */
#include "readScreenSvg.h"

#include "drawScreenSvg.h"

#include <expat.h>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace colorsetup::testing {

namespace {

using Attributes = std::map<std::string, std::string, std::less<>>;

std::string attribute(const Attributes& attributes, std::string_view name) {
  const auto found = attributes.find(name);
  if (found == attributes.end()) {
    throw std::runtime_error("an element without " + std::string(name));
  }
  return found->second;
}

// std::stoi throws when the value does not begin with a number or does not fit an int.
int number(const Attributes& attributes, std::string_view name) {
  return std::stoi(attribute(attributes, name));
}

// A coordinate that must fall on a cell boundary, as a 0-based cell index.
int cellIndex(int coordinate, int cellSize, std::string_view what) {
  // With a cell size of 8, 24 gives index 3, while 20 leaves a remainder of 4 and throws. A
  // negative multiple passes here, so -8 gives -1, which cellAt then rejects.
  if (coordinate % cellSize != 0) {
    throw std::runtime_error(std::string(what) + " " + std::to_string(coordinate) + " is off the grid");
  }
  return coordinate / cellSize;
}

// The code points of UTF-8 text, each as its own bytes.
std::vector<std::string> splitGlyphs(std::string_view text) {
  std::vector<std::string> glyphs;
  for (const char byte : text) {
    // A byte of the form 10xxxxxx continues the current glyph and any other starts a new one: in
    // C3 A9, C3 opens a glyph and A9 joins it. The test for an empty list keeps back() valid when
    // the text begins with a continuation byte.
    if (glyphs.empty() || (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U) {
      glyphs.emplace_back();
    }
    glyphs.back() += byte;
  }
  return glyphs;
}

class PictureReader {
public:
  void start(std::string_view element, const Attributes& attributes) {
    if (element == "svg") {
      picture_.columns = cellIndex(number(attributes, "width"), svgCellWidth, "width");
      picture_.rows = cellIndex(number(attributes, "height"), svgCellHeight, "height");
      picture_.cells.assign(static_cast<std::size_t>(picture_.rows),
                            std::vector<PictureCell>(static_cast<std::size_t>(picture_.columns)));
    } else if (element == "rect") {
      PictureRect rect{number(attributes, "x"), number(attributes, "y"), number(attributes, "width"),
                       number(attributes, "height"), attribute(attributes, "fill")};
      // The cursor's rectangle is kept apart and not painted, so the cells under it keep their own
      // background.
      if (attributes.contains("id") && attribute(attributes, "id") == "cursor") {
        picture_.cursor = rect;
      } else {
        paint(rect);
      }
    } else if (element == "text") {
      // The x attribute stays a string because it lists one position per glyph, and the glyphs are
      // not complete until the end tag.
      text_ = Text{attribute(attributes, "x"), number(attributes, "y"), attribute(attributes, "fill"), ""};
    } else {
      throw std::runtime_error("an unexpected element " + std::string(element));
    }
  }

  void characters(std::string_view data) {
    if (text_) {
      // Expat may deliver one text in several pieces, so they are joined here. Characters outside
      // a text element, such as line breaks between elements, are dropped.
      text_->glyphs += data;
    }
  }

  void end(std::string_view element) {
    if (element == "text" && text_) {
      place(*text_);
      text_.reset();
    }
  }

  [[nodiscard]] ScreenPicture picture() && { return std::move(picture_); }

private:
  struct Text {
    std::string xs;
    int y;
    std::string fill;
    std::string glyphs;
  };

  PictureCell& cellAt(int row, int column) {
    if (row < 0 || row >= picture_.rows || column < 0 || column >= picture_.columns) {
      throw std::runtime_error("a cell outside the picture");
    }
    return picture_.cells.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
  }

  void paint(const PictureRect& rect) {
    const int firstRow = cellIndex(rect.y, svgCellHeight, "y");
    const int firstColumn = cellIndex(rect.x, svgCellWidth, "x");
    const int rows = cellIndex(rect.height, svgCellHeight, "height");
    const int columns = cellIndex(rect.width, svgCellWidth, "width");
    // A later rectangle overwrites the background of an earlier one, and one that reaches past the
    // grid throws in cellAt.
    for (int row = firstRow; row < firstRow + rows; ++row) {
      for (int column = firstColumn; column < firstColumn + columns; ++column) {
        cellAt(row, column).background = rect.fill;
      }
    }
  }

  // The baseline lies within the cell's row, below its top.
  void place(const Text& text) {
    // A baseline at y = 28 gives 28 / 16 = row 1, counted from 0; y = 32 would lie on a boundary
    // and throws.
    const int row = text.y / svgCellHeight;
    if (text.y % svgCellHeight == 0) {
      throw std::runtime_error("a text on a row boundary");
    }
    std::istringstream xs(text.xs);
    for (const std::string& glyph : splitGlyphs(text.glyphs)) {
      int x = 0;
      if (!(xs >> x)) {
        throw std::runtime_error("a text with fewer x positions than glyphs: " + text.glyphs);
      }
      PictureCell& cell = cellAt(row, cellIndex(x, svgCellWidth, "x"));
      cell.glyph = glyph;
      cell.foreground = text.fill;
    }
    // Every glyph has taken its position by now, so another number in the list means the two do
    // not match.
    int extra = 0;
    if (xs >> extra) {
      throw std::runtime_error("a text with more x positions than glyphs: " + text.glyphs);
    }
  }

  ScreenPicture picture_;
  std::optional<Text> text_;
};

// Lets unique_ptr free the parser on every way out of readScreenSvg, exceptions included.
struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// Expat cannot carry an exception through its callbacks, so the first one
// stops the parser and is thrown again afterwards.
struct ParseState {
  XML_Parser parser = nullptr;
  PictureReader reader;
  std::exception_ptr failure;

  template <typename Step> void guard(Step step) {
    try {
      step();
    } catch (...) {
      failure = std::current_exception();
      // XML_FALSE makes the stop final rather than a pause, and XML_Parse then reports an error.
      XML_StopParser(parser, XML_FALSE);
    }
  }
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** pairs) {
  auto& state = *static_cast<ParseState*>(data);
  state.guard([&] {
    Attributes attributes;
    // Expat passes names and values in turn, ended by a null pointer, hence the step of two.
    for (const XML_Char** pair = pairs; *pair != nullptr; pair += 2) {
      attributes.emplace(pair[0], pair[1]);
    }
    state.reader.start(name, attributes);
  });
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
  auto& state = *static_cast<ParseState*>(data);
  state.guard([&] { state.reader.end(name); });
}

void XMLCALL onCharacters(void* data, const XML_Char* text, int length) {
  auto& state = *static_cast<ParseState*>(data);
  state.guard([&] { state.reader.characters({text, static_cast<std::size_t>(length)}); });
}

} // namespace

// Row and column count from 1. An index of 0 wraps to a huge unsigned value, which at() rejects
// with std::out_of_range.
const PictureCell& ScreenPicture::cell(int row, int column) const {
  return cells.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1));
}

std::string ScreenPicture::rowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns; ++column) {
    text += cell(row, column).glyph;
  }
  return text;
}

ScreenPicture readScreenSvg(std::string_view svg) {
  const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate("UTF-8"));
  ParseState state;
  state.parser = parser.get();
  XML_SetUserData(parser.get(), &state);
  XML_SetElementHandler(parser.get(), &onStart, &onEnd);
  XML_SetCharacterDataHandler(parser.get(), &onCharacters);
  const bool parsed = XML_Parse(parser.get(), svg.data(), static_cast<int>(svg.size()), XML_TRUE) == XML_STATUS_OK;
  // Checked before the parse result, because a stopped parse also counts as not parsed and would
  // otherwise be reported as malformed XML.
  if (state.failure) {
    std::rethrow_exception(state.failure);
  }
  if (!parsed) {
    throw std::runtime_error("not well-formed XML, line " + std::to_string(XML_GetCurrentLineNumber(parser.get())) +
                             ": " + XML_ErrorString(XML_GetErrorCode(parser.get())));
  }
  return std::move(state.reader).picture();
}

} // namespace colorsetup::testing
