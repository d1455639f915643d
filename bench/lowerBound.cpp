/*
 * Estimates how few bytes each screen could cost after the one before it. Only the UTF-8 bytes of
 * changed, non-blank glyphs count; colours, cursor moves and erasing are free. Each screen is
 * compared with its forerunner in place and after small scrolls, and the cheapest result stands;
 * the first is compared with default cells.
 */
#include "lowerBound.h"

#include "terminal/utf8.h"

#include <algorithm>
#include <optional>
#include <string>

namespace colorsetup::bench {

namespace {

using testing::ScreenCell;
using Cells = decltype(CapturedScreen::cells);

// Nothing for a scrolled-in cell, which may be a blank in any colour.
using Before = std::optional<ScreenCell>;
using Shown = std::array<std::array<Before, screenColumns>, screenRows>;

constexpr int mostRowsScrolled = 3;

std::size_t utf8Length(char32_t glyph) {
  std::string bytes;
  appendUtf8(bytes, glyph);
  return bytes.size();
}

bool blank(const ScreenCell& cell) {
  return cell.glyph == U' ' && !cell.reverse;
}

bool looksTheSame(const Before& before, const ScreenCell& now) {
  if (!before) {
    return blank(now);
  }
  if (before->glyph != now.glyph || before->background != now.background || before->reverse != now.reverse) {
    return false;
  }
  // A blank shows no ink, so with the background already equal its other colours and attributes
  // cannot be seen.
  return blank(now) || (before->foreground == now.foreground && before->blink == now.blink && before->bold == now.bold);
}

// The screen before as the terminal shows it after moving rows `top` to
// `bottom` (0-based) up by `count`.
Shown scrolled(const Cells& cells, std::size_t top, std::size_t bottom, std::size_t count) {
  Shown moved{};
  for (std::size_t row = 0; row < cells.size(); ++row) {
    for (std::size_t column = 0; column < cells[row].size(); ++column) {
      const bool inRegion = row >= top && row <= bottom;
      if (!inRegion) {
        moved.at(row).at(column) = cells.at(row).at(column);
      } else if (row + count <= bottom) {
        // With `top` 1, `bottom` 23 and `count` 2, row 21 takes row 23, while rows 22 and 23 stay
        // empty as scrolled in.
        moved.at(row).at(column) = cells.at(row + count).at(column);
      }
    }
  }
  return moved;
}

std::size_t bytesToPaint(const Shown& before, const Cells& now) {
  std::size_t bytes = 0;
  for (std::size_t row = 0; row < now.size(); ++row) {
    for (std::size_t column = 0; column < now[row].size(); ++column) {
      const ScreenCell& cell = now.at(row).at(column);
      // A changed blank is free too, since one erase sequence can clear many cells.
      bytes += blank(cell) || looksTheSame(before.at(row).at(column), cell) ? 0 : utf8Length(cell.glyph);
    }
  }
  return bytes;
}

std::size_t leastBytes(const Cells& before, const Cells& now) {
  // A count of 0 moves nothing, so this is the cost of painting in place.
  std::size_t least = bytesToPaint(scrolled(before, 0, screenRows - 1, 0), now);
  // The screen scrolls rows 1 to 24, or 2 to 24 below the first row.
  for (const std::size_t top : {0U, 1U}) {
    for (std::size_t count = 1; count <= mostRowsScrolled; ++count) {
      least = std::min(least, bytesToPaint(scrolled(before, top, screenRows - 2, count), now));
    }
  }
  return least;
}

} // namespace

std::vector<std::size_t> changedGlyphBytes(const std::vector<CapturedScreen>& screens) {
  std::vector<std::size_t> bytes;
  const Cells* before = nullptr;
  for (const CapturedScreen& screen : screens) {
    if (before == nullptr) {
      Shown terminalOwn{};
      for (auto& row : terminalOwn) {
        row.fill(ScreenCell{});
      }
      bytes.push_back(bytesToPaint(terminalOwn, screen.cells));
    } else {
      bytes.push_back(leastBytes(*before, screen.cells));
    }
    // Points into `screens`, which saves copying a whole screen and holds because the list does
    // not change during the loop.
    before = &screen.cells;
  }
  return bytes;
}

} // namespace colorsetup::bench
