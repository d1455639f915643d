#include "terminal/TerminalRenderer.h"

#include "harness/VirtualTerminal.h"
#include "terminal/cp437.h"
#include "terminal/movingRowsUp.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace colorsetup {
namespace {

using testing::CursorShape;
using testing::ScreenCell;
using testing::terminalDefaultColor;
using testing::VirtualTerminal;

struct TerminalKind {
  const char* term;
  bool trueColor;
  bool eightColors;
  [[nodiscard]] std::string name() const { return std::string(term) + (trueColor ? " truecolor" : ""); }
};

const std::array terminalKinds{TerminalKind{"xterm-256color", true, false},
                               TerminalKind{"xterm-256color", false, false},
                               TerminalKind{"tmux-256color", false, false},
                               TerminalKind{"screen-256color", false, false}, TerminalKind{"linux", false, true}};

// What the text screen holds, as the renderer is given it.
struct ScreenImage {
  CellGrid cells{};
  CursorState cursor;
  int borderRegister = 0;
  [[nodiscard]] ScreenView view() const { return {cells, cursor, borderRegister}; }
};

void setCell(ScreenImage& image, int row, int column, Cell cell) {
  image.cells.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1)) = cell;
}

Cell cellOf(const ScreenImage& image, int row, int column) {
  return image.cells.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(column - 1));
}

ScreenImage uniformImage(std::uint8_t attribute) {
  ScreenImage image;
  for (auto& row : image.cells) {
    row.fill(Cell{' ', attribute});
  }
  return image;
}

// What a cell of the grid must look like on the terminal: an 8-colour
// terminal shows a bright foreground as its dark form in bold.
ScreenCell expectedCell(Cell cell, bool eightColors) {
  const int foreground = cell.attribute & 15;
  return {glyphOf(cell.code), eightColors ? foreground % 8 : foreground, (cell.attribute >> 4) & 7,
          (cell.attribute & 128) != 0, eightColors && foreground >= 8};
}

// The renderer drawing into libvterm, as the display draws into a terminal.
class RenderedTerminal {
public:
  RenderedTerminal(const TerminalKind& kind, TerminalSize size)
      : RenderedTerminal(kind, size, loadCapabilities(kind.term, ColorEnvironment{kind.trueColor ? "truecolor" : ""})) {
  }
  RenderedTerminal(const TerminalKind& kind, TerminalSize size, TerminalCapabilities capabilities)
      : kind_(kind), wrapsAtOnce_(capabilities.autoMargins && !capabilities.eatsNewline),
        capabilities_(std::move(capabilities)), renderer_(capabilities_), terminal_(size.rows, size.columns),
        size_(size) {}

  std::string render(const ScreenImage& image) { return feed(renderer_.render(image.view(), size_)); }
  // The last present and the bytes that give the terminal back.
  std::string release(const ScreenImage& image) {
    released_ = true;
    render(image);
    return feed(renderer_.release(size_));
  }
  void forget() { renderer_.forget(); }
  void resize(TerminalSize size) {
    size_ = size;
    terminal_.resize(size.rows, size.columns);
  }
  VirtualTerminal& terminal() { return terminal_; }

  // Where the terminal differs from the image, the first few cells.
  [[nodiscard]] std::string differences(const ScreenImage& image) const {
    std::ostringstream out;
    int found = 0;
    for (int row = 1; row <= size_.rows; ++row) {
      for (int column = 1; column <= size_.columns; ++column) {
        // A terminal that wraps at once would scroll on its last cell.
        if (wrapsAtOnce_ && row == size_.rows && column == size_.columns) {
          continue;
        }
        ScreenCell shown = terminal_.cell(row, column);
        // The terminal's own background is black where it answered so.
        if (capabilities_.blackDefaultBackground && shown.background == terminalDefaultColor) {
          shown.background = 0;
        }
        const bool underCursor = image.cursor.position == ScreenPosition{row, column};
        // Under the cursor even a blank's foreground shows.
        const bool alike =
            underCursor ? shown == wanted(image, row, column) : looksLike(shown, wanted(image, row, column));
        if (!alike && ++found <= 5) {
          out << "row " << row << " column " << column << ": " << shown << ", wanted " << wanted(image, row, column)
              << "\n";
        }
      }
    }
    return out.str();
  }

private:
  [[nodiscard]] ScreenCell wanted(const ScreenImage& image, int row, int column) const {
    if (row <= screenRows && column <= screenColumns) {
      return expectedCell(cellOf(image, row, column), kind_.eightColors);
    }
    if (released_) {
      return {};
    }
    const int border = image.borderRegister & 15;
    const int shownBorder = kind_.eightColors ? border % 8 : border;
    return {U' ', shownBorder, shownBorder, false, kind_.eightColors && border >= 8};
  }

  std::string feed(std::string bytes) {
    terminal_.feed(bytes);
    return bytes;
  }

  TerminalKind kind_;
  bool wrapsAtOnce_;
  TerminalCapabilities capabilities_;
  TerminalRenderer renderer_;
  VirtualTerminal terminal_;
  TerminalSize size_;
  bool released_ = false; // the area beyond the grid is the terminal's own again
};

constexpr TerminalSize gridSize{25, 80};

// Every attribute byte once: background by row, foreground and blink by column.
ScreenImage everyAttribute() {
  ScreenImage image = uniformImage(7);
  for (int background = 0; background < 8; ++background) {
    for (int column = 0; column < 32; ++column) {
      const auto attribute = static_cast<std::uint8_t>((column >= 16 ? 128 : 0) + 16 * background + column % 16);
      setCell(image, background + 1, column + 1, Cell{'A', attribute});
    }
  }
  return image;
}

TEST(TerminalRenderer, DrawsEveryAttributeWithItsColoursAndBlink) {
  for (const auto& kind : terminalKinds) {
    RenderedTerminal rendered(kind, gridSize);
    const ScreenImage image = everyAttribute();
    const std::string bytes = rendered.render(image);
    EXPECT_EQ(rendered.differences(image), "") << kind.name();
    // Exact colours where the terminal takes them: brown is not ANSI yellow.
    EXPECT_EQ(bytes.find("\x1b[38;2;170;85;0m") != std::string::npos, kind.trueColor) << kind.name();
  }
}

TEST(TerminalRenderer, NeverLeavesACellInTheTerminalsOwnColours) {
  for (const auto& kind : terminalKinds) {
    RenderedTerminal rendered(kind, {30, 100});
    rendered.render(uniformImage(7));
    const std::string blank = rendered.terminal().cellsNotMatching({1, 1, 30, 100}, [](const ScreenCell& cell) {
      return cell.foreground != terminalDefaultColor && cell.background != terminalDefaultColor;
    });
    EXPECT_EQ(blank, "") << kind.name();
  }
}

TEST(TerminalRenderer, ShowsEveryCharacterCodeAsItsGlyphWithoutSendingControlBytes) {
  ScreenImage image = uniformImage(7);
  for (int code = 0; code < 256; ++code) {
    setCell(image, code / 80 + 1, code % 80 + 1, Cell{static_cast<std::uint8_t>(code), 7});
  }
  RenderedTerminal rendered(terminalKinds[1], gridSize);
  const std::string bytes = rendered.render(image);
  EXPECT_EQ(rendered.differences(image), "");
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    ASSERT_TRUE(value >= 0x20 || value == 0x1b) << "control byte " << int{value} << " sent";
  }
  struct Case {
    int code;
    char32_t glyph;
  };
  for (const auto& c : {Case{0, U' '}, Case{1, U'☺'}, Case{7, U'•'}, Case{10, U'◙'}, Case{13, U'♪'}, Case{27, U'←'},
                        Case{127, U'⌂'}, Case{176, U'░'}, Case{255, U' '}}) {
    EXPECT_EQ(rendered.terminal().cell(c.code / 80 + 1, c.code % 80 + 1).glyph, c.glyph) << "code " << c.code;
  }
}

TEST(TerminalRenderer, PaintsTheAreaBeyondTheGridInTheBorderColour) {
  for (const auto& kind : terminalKinds) {
    RenderedTerminal rendered(kind, {30, 100});
    ScreenImage image = everyAttribute();
    image.borderRegister = 16 + 4; // red, with the high-background flag
    rendered.render(image);
    EXPECT_EQ(rendered.differences(image), "") << kind.name();
    EXPECT_EQ(rendered.terminal().cell(30, 100).background, 4) << kind.name();

    image.borderRegister = 9;
    rendered.render(image);
    EXPECT_EQ(rendered.differences(image), "") << kind.name();
  }
}

TEST(TerminalRenderer, ShowsTheCursorWhereAndAsTheScreenSays) {
  struct Case {
    CursorState cursor;
    CursorShape shape = CursorShape::block;
  };
  RenderedTerminal rendered(terminalKinds[1], gridSize);
  ScreenImage image = uniformImage(7);
  for (const auto& c :
       {Case{{{2, 1}, true, false}, CursorShape::underline}, Case{{{2, 5}, true, true}, CursorShape::block},
        Case{{{25, 80}, true, false}, CursorShape::underline}, Case{{{1, 1}, false, false}, {}},
        Case{{{12, 40}, true, true}, CursorShape::block}}) {
    image.cursor = c.cursor;
    rendered.render(image);
    const auto& terminal = rendered.terminal();
    const std::string where = std::to_string(c.cursor.position.row) + "," + std::to_string(c.cursor.position.column);
    EXPECT_EQ(terminal.cursorVisible(), c.cursor.visible) << where;
    if (c.cursor.visible) {
      EXPECT_EQ(terminal.cursor(), c.cursor.position) << where;
      EXPECT_EQ(terminal.cursorShape(), c.shape) << where;
    }
  }
}

TEST(TerminalRenderer, UsesTheVeryVisibleCursorAsTheBlockWhereTheShapeCannotBeSet) {
  RenderedTerminal rendered(terminalKinds[4], gridSize);
  ScreenImage image = uniformImage(7);
  image.cursor = {{3, 3}, true, true};
  EXPECT_NE(rendered.render(image).find("\x1b[?25h\x1b[?8c"), std::string::npos);
  image.cursor.insertShape = false;
  EXPECT_EQ(rendered.render(image), "\x1b[?25h\x1b[?0c");
}

TEST(TerminalRenderer, GivesTheCursorAndColoursBackAtTheEnd) {
  for (const auto& kind : terminalKinds) {
    RenderedTerminal rendered(kind, {30, 100});
    ScreenImage image = uniformImage(0x1e);
    image.cursor = {{2, 5}, false, true};
    rendered.render(image);
    image.cursor.position = {3, 1};
    const std::string bytes = rendered.release(image);
    auto& terminal = rendered.terminal();
    EXPECT_EQ(rendered.differences(image), "") << kind.name();
    EXPECT_TRUE(terminal.cursorVisible()) << kind.name();
    EXPECT_EQ(terminal.cursor(), (ScreenPosition{3, 1})) << kind.name();
    // The shell's next words come in the terminal's own colours.
    terminal.feed("$");
    EXPECT_EQ(terminal.cell(3, 1), (ScreenCell{U'$', terminalDefaultColor, terminalDefaultColor})) << kind.name();
    // The terminal's own shape, not the steady block of terminfo's reset string.
    const bool setsShapes = std::string(kind.term) != "linux" && std::string(kind.term) != "screen-256color";
    EXPECT_EQ(bytes.find("\x1b[0 q") != std::string::npos, setsShapes) << kind.name();
    EXPECT_EQ(bytes.find("\x1b[2 q"), std::string::npos) << kind.name();
  }
}

// The bytes, and the work, of an update follow the grid and not the window:
// where the terminal erases in the current colour, the border is erased a
// row at a time right of the grid and all at once below it.
TEST(TerminalRenderer, AHugeWindowCostsTheGridAndTheBorderRowsBesideIt) {
  const TerminalCapabilities xterm = loadCapabilities("xterm-256color", ColorEnvironment{""});
  TerminalRenderer renderer(xterm);
  ScreenImage image = everyAttribute();
  const TerminalSize huge{65535, 65535};
  const std::string first = renderer.render(image.view(), huge);
  const std::string alone = TerminalRenderer(xterm).render(image.view(), gridSize);
  EXPECT_LT(first.size(), alone.size() + 2000);
  EXPECT_EQ(renderer.render(image.view(), huge), "");

  image.borderRegister = 4;
  const std::string border = renderer.render(image.view(), huge);
  EXPECT_EQ(std::ranges::count(border, 'K'), screenRows) << "one erase to the row's end beside each grid row";
  EXPECT_NE(border.find("\x1b[J"), std::string::npos) << "one erase to the screen's end below";
  EXPECT_LT(border.size(), 400U);
}

TEST(TerminalRenderer, OnATerminalTooSmallShowsANoticeUntilItIsEnlarged) {
  for (const auto& kind : terminalKinds) {
    RenderedTerminal rendered(kind, {20, 64});
    ScreenImage image = everyAttribute();
    image.cursor = {{2, 1}, true, false};
    rendered.render(image);
    auto& terminal = rendered.terminal();
    EXPECT_EQ(terminal.rowText(1), "colorsetup needs a terminal of at least 80 columns and 24 rows  ")
        << kind.name() << "\n"
        << terminal.screenText();
    EXPECT_TRUE(terminal.find("(this one has 64x20). Enlarge it, or press Ctrl+C to leave.")) << kind.name();
    EXPECT_FALSE(terminal.cursorVisible()) << kind.name();
    EXPECT_EQ(rendered.render(image), "") << kind.name();

    rendered.resize({25, 79});
    rendered.render(image);
    EXPECT_TRUE(terminal.find("79x25). Enlarge it")) << kind.name();
    rendered.resize({23, 80});
    rendered.render(image);
    EXPECT_TRUE(terminal.find("80x23). Enlarge it")) << kind.name();

    // The 25th row holds only blanks: 24 rows show the rest.
    rendered.resize({24, 80});
    rendered.render(image);
    EXPECT_EQ(rendered.differences(image), "") << kind.name();
    EXPECT_TRUE(terminal.cursorVisible()) << kind.name();

    rendered.resize({26, 80});
    rendered.render(image);
    EXPECT_EQ(rendered.differences(image), "") << kind.name();
    EXPECT_TRUE(terminal.cursorVisible()) << kind.name();
  }
}

// Leaving while the notice stands ends on a line of its own below it.
TEST(TerminalRenderer, LeavingFromTheNoticeEndsOnAFreshLine) {
  for (const auto& kind : terminalKinds) {
    RenderedTerminal rendered(kind, {10, 40});
    const ScreenImage image = everyAttribute();
    rendered.release(image);
    auto& terminal = rendered.terminal();
    EXPECT_EQ(terminal.rowText(4).substr(0, 6), "leave.") << kind.name() << "\n" << terminal.screenText();
    EXPECT_EQ(terminal.cursor(), (ScreenPosition{5, 1})) << kind.name();
    EXPECT_TRUE(terminal.cursorVisible()) << kind.name();
  }
}

TEST(TerminalRenderer, SendsOnlyWhatChanged) {
  for (const auto& kind : terminalKinds) {
    RenderedTerminal rendered(kind, gridSize);
    ScreenImage image = uniformImage(0x02);
    const std::string first = rendered.render(image);
    // One colour pair for the whole screen: a handful of sequences, not one per cell.
    EXPECT_LE(std::count(first.begin(), first.end(), '\x1b'), 6) << kind.name();
    EXPECT_EQ(rendered.render(image), "") << kind.name();

    setCell(image, 10, 40, Cell{'x', 0x02});
    const std::string oneCell = rendered.render(image);
    EXPECT_LE(oneCell.size(), 10U) << kind.name() << ": " << oneCell.substr(1);
    setCell(image, 10, 42, Cell{'y', 0x02});
    EXPECT_LE(rendered.render(image).size(), 4U) << kind.name();
    setCell(image, 10, 43, Cell{'z', 0x84});
    EXPECT_LE(rendered.render(image).size(), 20U) << kind.name();
    EXPECT_EQ(rendered.differences(image), "") << kind.name();
    EXPECT_EQ(rendered.render(image), "") << kind.name();
  }
}

// Erasing, moving and colour changes the short way, where the terminal has
// the means: each change is checked for its bytes on xterm-256color and for
// its result on every kind of terminal.
TEST(TerminalRenderer, ErasesBlanksAndMovesTheCursorTheShortWay) {
  const auto text = [](ScreenImage& image, int row, int column, std::string_view words, std::uint8_t attribute) {
    for (const char letter : words) {
      setCell(image, row, column++, Cell{static_cast<std::uint8_t>(letter), attribute});
    }
  };
  struct Case {
    const char* change;
    std::function<void(ScreenImage&)> apply;
    std::size_t mostBytes; // on xterm-256color in 256 colours, with the cursor's way back
  };
  const std::array cases{
      Case{"a long text blanked to the end of its row",
           [&](ScreenImage& image) { text(image, 5, 11, std::string(70, ' '), 0x1e); }, 16},
      Case{"a run in the middle of a row blanked",
           [&](ScreenImage& image) { text(image, 7, 15, std::string(30, ' '), 0x1e); }, 20},
      Case{"the last letters of a line blanked, the cursor standing on the first: erased, not written and stepped "
           "back over",
           [&](ScreenImage& image) {
             text(image, 5, 66, "   ", 0x1e);
             image.cursor.position = {5, 66};
           },
           10},
      Case{"the starts of two lines blanked: erased, as the move down from there is shorter too",
           [&](ScreenImage& image) {
             text(image, 5, 1, std::string(8, ' '), 0x1e);
             text(image, 7, 1, std::string(8, ' '), 0x1e);
           },
           24},
      Case{"the cursor one cell to the left", [](ScreenImage& image) { image.cursor.position.column -= 1; }, 1},
      Case{"the cursor to the next row", [](ScreenImage& image) { image.cursor.position.row += 1; }, 4},
      Case{"both colours of a cell",
           [](ScreenImage& image) {
             setCell(image, 9, 9, Cell{'q', 0x52});
           },
           30},
      Case{"every cell blank in another colour", [](ScreenImage& image) { image = uniformImage(0x47); }, 28},
  };
  for (const auto& kind : terminalKinds) {
    for (const Case& c : cases) {
      RenderedTerminal rendered(kind, gridSize);
      ScreenImage image = uniformImage(0x1e);
      text(image, 5, 1, "Some words that run on for most of the row, well past its middle....", 0x1e);
      text(image, 7, 1, "A shorter line of text that ends in the middle", 0x1e);
      image.cursor = {{3, 10}, true, false};
      rendered.render(image);
      c.apply(image);
      image.cursor.visible = true;
      const std::string bytes = rendered.render(image);
      EXPECT_EQ(rendered.differences(image), "") << kind.name() << ": " << c.change;
      EXPECT_EQ(rendered.terminal().cursor(), image.cursor.position) << kind.name() << ": " << c.change;
      if (kind.name() == "xterm-256color") {
        EXPECT_LE(bytes.size(), c.mostBytes) << c.change << ": " << bytes.substr(1);
      }
    }
  }
}

// On eight colours bold goes off only with a reset and the colours again: an
// update that used a bright foreground ends in the pen of the answer the
// cursor stands in, so that the echo of the next key is its glyph alone, also
// where the answer wrapped onto a row that starts in another pen.
TEST(TerminalRenderer, EndsAnUpdateOnEightColoursInThePenTheEchoNeeds) {
  struct Case {
    const char* what;
    int answerRow;
    int answerFrom; // the answer's cells run to just before the cursor
    ScreenPosition cursor;
  };
  const std::array cases{
      Case{"the cursor within its row", 21, 1, {21, 9}},
      Case{"the cursor at the start of the row below, which starts in another pen", 21, 61, {22, 1}},
  };
  const TerminalKind linux{"linux", false, true};
  for (const Case& c : cases) {
    RenderedTerminal rendered(linux, gridSize);
    ScreenImage image = uniformImage(0x30);
    const int answerTo = c.cursor.row == c.answerRow ? c.cursor.column - 1 : screenColumns;
    for (int column = c.answerFrom; column <= answerTo; ++column) {
      setCell(image, c.answerRow, column, Cell{'?', 0x07});
    }
    image.cursor = {c.cursor, true, false};
    rendered.render(image);
    setCell(image, 2, 2, Cell{'B', 0x3f});
    rendered.render(image);
    setCell(image, c.cursor.row, c.cursor.column, Cell{'1', 0x07});
    image.cursor.position.column += 1;
    EXPECT_EQ(rendered.render(image), "1") << c.what;
    EXPECT_EQ(rendered.differences(image), "") << c.what;
  }
}

// Row labels between coloured sides and the text beside them, drawn pen after
// pen: the terminal shows the image, and the update ends in the pen of the
// answer the cursor stands after, so that its echo is the glyph alone.
TEST(TerminalRenderer, DrawsPenAfterPenAndEndsInTheAnswersPen) {
  for (const TerminalKind& kind : terminalKinds) {
    RenderedTerminal rendered(kind, gridSize);
    ScreenImage image = uniformImage(0x07);
    const auto write = [&image](int row, int column, std::string_view text, std::uint8_t attribute) {
      for (const char letter : text) {
        setCell(image, row, column++, Cell{static_cast<std::uint8_t>(letter), attribute});
      }
    };
    for (int row = 5; row <= 20; ++row) {
      write(row, 1, std::to_string(row) + (row < 10 ? "   " : "  "), 0x30);
      write(row, 5, std::string(8, ' '), 0x70);
      write(row, 13, "text", 0x1e);
      write(row, 17, std::string(64, ' '), 0x70);
    }
    write(21, 16, "Choose a colour", 0x07);
    image.cursor = {{21, 32}, true, false};
    rendered.render(image);
    EXPECT_EQ(rendered.differences(image), "") << kind.name();
    setCell(image, 21, 32, Cell{'1', 0x07});
    image.cursor.position.column = 33;
    EXPECT_EQ(rendered.render(image), "1") << kind.name();
    EXPECT_EQ(rendered.differences(image), "") << kind.name();
  }
}

// Where the terminal's own background is black, black goes as that, and
// erasures give it even where the terminal does not erase in the colour set:
// a black screen is a clear and its text, and a line's end an erasure.
TEST(TerminalRenderer, ErasesInBlackWhereTheTerminalsOwnBackgroundIsBlack) {
  for (const char* term : {"tmux-256color", "xterm-256color"}) {
    const TerminalKind kind{term, false, false};
    TerminalCapabilities capabilities = loadCapabilities(term, ColorEnvironment{""});
    capabilities.blackDefaultBackground = true;
    RenderedTerminal rendered(kind, gridSize, capabilities);
    ScreenImage image = uniformImage(0x07);
    const std::string words = "Choose the colour of the cells";
    for (std::size_t at = 0; at < words.size(); ++at) {
      setCell(image, 21, static_cast<int>(at) + 1, Cell{static_cast<std::uint8_t>(words[at]), 0x07});
      setCell(image, 5, static_cast<int>(at) + 1, Cell{static_cast<std::uint8_t>(words[at]), 0x1e});
    }
    image.cursor = {{21, 31}, true, false};
    EXPECT_LT(rendered.render(image).size(), 150U) << term;
    EXPECT_EQ(rendered.differences(image), "") << term;
    EXPECT_EQ(rendered.terminal().cell(10, 10).background, terminalDefaultColor) << term;
    for (int column = 12; column <= 30; ++column) {
      setCell(image, 21, column, Cell{' ', 0x07});
    }
    image.cursor.position.column = 12;
    EXPECT_EQ(rendered.render(image), "\x1b[12G\x1b[K") << term;
    EXPECT_EQ(rendered.differences(image), "") << term;
  }
}

// The usual terminals, and two that erase only in their own colours but
// repeat a character: one that wraps at once and moves rows only by deleting
// and inserting lines, and the usual one without its erasing in the colour
// set, as some are described.
struct TerminalEntry {
  TerminalKind kind;
  TerminalCapabilities capabilities;
};

std::vector<TerminalEntry> terminalsRepeatingToo() {
  std::vector<TerminalEntry> entries;
  entries.reserve(terminalKinds.size() + 2);
  for (const TerminalKind& kind : terminalKinds) {
    entries.push_back({kind, loadCapabilities(kind.term, ColorEnvironment{kind.trueColor ? "truecolor" : ""})});
  }
  entries.push_back({TerminalKind{"ansi", false, true}, loadCapabilities("ansi", ColorEnvironment{""})});
  TerminalCapabilities erasingInItsOwn = loadCapabilities("xterm-256color", ColorEnvironment{""});
  erasingInItsOwn.backColorErase = false;
  entries.push_back({TerminalKind{"xterm-256color without bce", false, false}, erasingInItsOwn});
  for (const char* term : {"tmux-256color", "linux"}) {
    TerminalCapabilities blackByDefault = loadCapabilities(term, ColorEnvironment{""});
    blackByDefault.blackDefaultBackground = true;
    entries.push_back({TerminalKind{term, false, std::string_view(term) == "linux"}, blackByDefault});
  }
  return entries;
}

// Rows `top` to `bottom` of the image up by `by`, the rows that come in blank.
void moveUp(ScreenImage& image, int top, int bottom, int by, Cell blank) {
  for (int row = top; row <= bottom; ++row) {
    auto& cells = image.cells.at(static_cast<std::size_t>(row - 1));
    if (row + by <= bottom) {
      cells = image.cells.at(static_cast<std::size_t>(row + by - 1));
    } else {
      cells.fill(blank);
    }
  }
}

// Random screens and random changes, each brought up to date from the last:
// single cells, runs of one cell and rows moved up. Whatever route the
// renderer takes, the terminal must end up right.
TEST(TerminalRenderer, KeepsTheTerminalRightThroughAnySequenceOfChanges) {
  std::mt19937 random(20261222); // NOLINT(cert-msc32-c,cert-msc51-cpp): a failure must be reproducible
  const auto pick = [&random](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  // A few codes and attributes, so that neighbours often share them.
  const auto anyCell = [&pick] {
    return Cell{static_cast<std::uint8_t>(pick(3) == 0 ? pick(256) : ' ' + pick(3)),
                static_cast<std::uint8_t>(pick(2) == 0 ? pick(256) : 0x17)};
  };
  for (const auto& [kind, capabilities] : terminalsRepeatingToo()) {
    for (const TerminalSize size : {gridSize, TerminalSize{27, 83}}) {
      RenderedTerminal rendered(kind, size, capabilities);
      ScreenImage image = uniformImage(7);
      for (int step = 0; step < 60; ++step) {
        if (pick(5) == 0) {
          const int top = 1 + pick(screenRows - 1);
          const int bottom = top + 1 + pick(screenRows - top);
          moveUp(image, top, bottom, 1 + pick(std::min(3, bottom - top)), anyCell());
        }
        const int changes = pick(4) == 0 ? 400 : 1 + pick(12);
        for (int change = 0; change < changes; ++change) {
          // Often at the edges, where the cursor wraps.
          const int column = pick(4) == 0 ? (pick(2) == 0 ? 1 : screenColumns) : 1 + pick(screenColumns);
          const int row = 1 + pick(screenRows);
          const int end = pick(8) == 0 ? std::min(screenColumns, column + pick(screenColumns)) : column;
          const Cell cell = anyCell();
          for (int at = column; at <= end; ++at) {
            setCell(image, row, at, cell);
          }
        }
        image.borderRegister = pick(8) == 0 ? pick(32) : image.borderRegister;
        image.cursor = {{1 + pick(screenRows), 1 + pick(screenColumns)}, pick(2) == 0, pick(2) == 0};
        rendered.render(image);
        ASSERT_EQ(rendered.differences(image), "") << kind.name() << " step " << step;
        const auto& terminal = rendered.terminal();
        if (!capabilities.hideCursor.empty()) {
          ASSERT_EQ(terminal.cursorVisible(), image.cursor.visible) << kind.name() << " step " << step;
        }
        if (image.cursor.visible) {
          ASSERT_EQ(terminal.cursor(), image.cursor.position) << kind.name() << " step " << step;
        }
      }
    }
  }
}

// A screen full of text in two colours, as the dialogue's messages scroll,
// each row unlike the rows near it.
ScreenImage textOnEveryRow() {
  ScreenImage image = uniformImage(0x07);
  for (int row = 1; row <= screenRows; ++row) {
    const std::string words = "Line " + std::to_string(row) + " of text that the screen will scroll up";
    for (std::size_t at = 0; at < words.size(); ++at) {
      setCell(image, row, static_cast<int>(at) + 1 + row % 7,
              Cell{static_cast<std::uint8_t>(words[at]), static_cast<std::uint8_t>(row % 2 == 0 ? 0x1e : 0x07)});
    }
  }
  image.borderRegister = 1;
  return image;
}

// Rows `top` to 24 up by `by`, and new rows of blanks with a prompt.
void scrollUp(ScreenImage& image, int top, int by) {
  for (int row = top; row <= screenRows - 1 - by; ++row) {
    image.cells.at(static_cast<std::size_t>(row - 1)) = image.cells.at(static_cast<std::size_t>(row + by - 1));
  }
  for (int row = screenRows - by; row <= screenRows - 1; ++row) {
    image.cells.at(static_cast<std::size_t>(row - 1)).fill(Cell{' ', 0x07});
  }
  setCell(image, screenRows - 1, 1, Cell{'?', 0x07});
}

// The ways a terminal may offer of moving rows: whatever its description
// holds, or only one of them, or neither.
enum class RowMoves { offered, regionOnly, linesOnly, neither };

TerminalCapabilities movingRows(TerminalCapabilities capabilities, RowMoves moves) {
  if (moves == RowMoves::regionOnly || moves == RowMoves::neither) {
    capabilities.deleteLine.clear();
    capabilities.deleteLines.clear();
  }
  if (moves == RowMoves::linesOnly || moves == RowMoves::neither) {
    capabilities.scrollRegion.clear();
  }
  return capabilities;
}

// Whatever the terminal offers for it, the screen after a scroll is exactly
// the text screen's, and what the renderer takes it to show is too: a second
// scroll after the first comes out right. Where the terminal moves rows, in a
// scroll region or by deleting and inserting lines, that costs a fraction of
// drawing them again.
TEST(TerminalRenderer, ScrollsWithTheTerminalWhereItCan) {
  const std::array kinds{TerminalKind{"xterm-256color", false, false},
                         TerminalKind{"tmux-256color", false, false},
                         TerminalKind{"screen", false, true},
                         TerminalKind{"linux", false, true},
                         TerminalKind{"ansi", false, true},
                         TerminalKind{"cygwin", false, true}};
  const std::array moves{std::pair{RowMoves::offered, "as offered"}, std::pair{RowMoves::regionOnly, "region"},
                         std::pair{RowMoves::linesOnly, "lines"}};
  for (const auto& kind : kinds) {
    const TerminalCapabilities loaded = loadCapabilities(kind.term, ColorEnvironment{""});
    for (const TerminalSize size : {gridSize, TerminalSize{24, 80}, TerminalSize{27, 84}}) {
      for (const auto& [top, by] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{1, 2}}) {
        RenderedTerminal repainted(kind, size, movingRows(loaded, RowMoves::neither));
        ScreenImage image = textOnEveryRow();
        repainted.render(image);
        scrollUp(image, top, by);
        const std::string repainting = repainted.render(image);
        for (const auto& [way, wayName] : moves) {
          const TerminalCapabilities capabilities = movingRows(loaded, way);
          if (!movesRowsUp(capabilities)) {
            continue;
          }
          const std::string what = kind.name() + " " + std::to_string(size.rows) + "x" + std::to_string(size.columns) +
                                   " from row " + std::to_string(top) + " by " + std::to_string(by) + ", " + wayName;
          RenderedTerminal scrolled(kind, size, capabilities);
          ScreenImage twice = textOnEveryRow();
          scrolled.render(twice);
          scrollUp(twice, top, by);
          const std::string scrolling = scrolled.render(twice);
          EXPECT_EQ(scrolled.differences(twice), "") << what;
          EXPECT_LT(scrolling.size() * 4, repainting.size()) << what;
          scrollUp(twice, top, by);
          scrolled.render(twice);
          EXPECT_EQ(scrolled.differences(twice), "") << what << ", again";
          // A region is the whole screen again: a line feed on the last row
          // scrolls the first too.
          const ScreenCell second = scrolled.terminal().cell(2, 1);
          scrolled.terminal().feed(withParameters("\x1b[%i%p1%d;%p2%dH", size.rows - 1, 0) + "\n");
          EXPECT_EQ(scrolled.terminal().cell(1, 1), second) << what;
        }
        EXPECT_EQ(repainted.differences(image), "") << kind.name();
      }
    }
  }
}

// Most rows redrawn in new colours right after a scroll, as the preview is
// when an answer is taken below scrolled messages: moving the rows first
// buys nothing there, so a terminal that can scroll must not send more than
// one that cannot.
TEST(TerminalRenderer, AScrollThatTheRestOfTheChangeUndoesCostsNothing) {
  const std::array kinds{TerminalKind{"xterm-256color", false, false}, TerminalKind{"xterm-256color", true, false},
                         TerminalKind{"linux", false, true}};
  const std::function<void(ScreenImage&)> changes[] = {
      [](ScreenImage& image) {
        for (int row = 2; row <= 20; ++row) {
          image.cells.at(static_cast<std::size_t>(row - 1)).fill(Cell{' ', 0x30});
          setCell(image, row, 5, Cell{'A', 0x3f});
        }
      },
      [](ScreenImage& image) {
        for (int row = 3; row <= 22; row += 2) {
          for (int column = 1; column <= screenColumns; column += 3) {
            setCell(image, row, column, Cell{'#', static_cast<std::uint8_t>(row * 16 + column % 16)});
          }
        }
      },
  };
  for (const auto& kind : kinds) {
    for (std::size_t change = 0; change < std::size(changes); ++change) {
      const std::string what = kind.name() + " change " + std::to_string(change);
      RenderedTerminal scrolled(kind, gridSize);
      RenderedTerminal repainted(
          kind, gridSize,
          movingRows(loadCapabilities(kind.term, ColorEnvironment{kind.trueColor ? "truecolor" : ""}),
                     RowMoves::neither));
      ScreenImage image = textOnEveryRow();
      scrolled.render(image);
      repainted.render(image);
      scrollUp(image, 2, 1);
      changes[change](image);
      const std::string scrolling = scrolled.render(image);
      const std::string repainting = repainted.render(image);
      EXPECT_EQ(scrolled.differences(image), "") << what;
      EXPECT_LE(scrolling.size(), repainting.size()) << what;
    }
  }
}

TEST(TerminalRenderer, AfterForgettingDrawsEverythingAgainOverWhateverTheTerminalShows) {
  for (const auto& kind : terminalKinds) {
    RenderedTerminal rendered(kind, {27, 90});
    ScreenImage image = everyAttribute();
    image.borderRegister = 3;
    rendered.render(image);
    // What a shell might leave while the program is suspended.
    rendered.terminal().feed("\x1b[m\x1b[2J\x1b[Hshell prompt $ ls\r\nfiles\r\n");
    rendered.forget();
    rendered.render(image);
    EXPECT_EQ(rendered.differences(image), "") << kind.name();
  }
}

} // namespace
} // namespace colorsetup
