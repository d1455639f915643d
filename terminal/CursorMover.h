#pragma once

#include "ports/DisplayPort.h"
#include "terminal/TerminalCapabilities.h"

#include <functional>
#include <optional>
#include <string>

namespace colorsetup {

// A place of the terminal's cursor, from 0. A column one past the last means
// the cursor waits there for the wrap.
struct Place {
  int row = 0;
  int column = 0;
  friend bool operator==(const Place&, const Place&) = default;
};

// The place of a position of the text screen, which counts from 1.
constexpr Place placeOf(ScreenPosition position) {
  return {position.row - 1, position.column - 1};
}

// Picks the shortest bytes that take a terminal's cursor from one place to
// another, among the moves its terminfo description offers.
class CursorMover {
public:
  // The glyphs that rewrite the cells of a row from one column up to another
  // where they show in the colours set; nothing where they do not.
  using Reprint = std::function<std::optional<std::string>(int row, int from, int to)>;

  // The description is the terminal's, held by its owner for the mover's life.
  explicit CursorMover(const TerminalCapabilities& capabilities) : capabilities_(capabilities) {}
  explicit CursorMover(TerminalCapabilities&&) = delete;

  // `from` is nothing where the cursor's place is not known; `columns` is the
  // terminal's width.
  [[nodiscard]] std::string move(std::optional<Place> from, Place to, int columns, const Reprint& reprint) const;

private:
  [[nodiscard]] std::optional<std::string> byLineFeed(Place from, Place to, int columns, const Reprint& reprint) const;
  [[nodiscard]] std::optional<std::string> alongColumn(int from, int to) const;
  void keepShorter(std::optional<std::string>& best, std::optional<std::string> candidate) const;
  [[nodiscard]] std::optional<std::string> alongRow(int row, int from, int to, const Reprint& reprint) const;

  const TerminalCapabilities& capabilities_;
};

} // namespace colorsetup
