#pragma once

#include "ports/DisplayPort.h"
#include "terminal/CapabilityFillings.h"
#include "terminal/TerminalCapabilities.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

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
// another, among the moves its terminfo description offers. The painter
// weighs far more moves than it sends, so a move is weighed without its
// bytes being put together, and only the one sent is spelt out.
class CursorMover {
public:
  // The glyph that writes a cell of a row again as it shows, where it shows
  // in the colours set; nullptr where it does not. It refers to a callable
  // object or function that lives for the call it is given to, without the
  // cost of a copy.
  class Reprint {
  public:
    using Function = const std::string* (*)(int row, int column);

    template <typename Glyph>
    requires(!std::same_as<Glyph, Reprint> && std::is_invocable_r_v<const std::string*, const Glyph&, int, int>)
        Reprint(const Glyph& glyph) { // NOLINT(google-explicit-constructor): stands for the callable
      if constexpr (std::is_function_v<Glyph>) {
        function_ = &glyph;
        call_ = [](const Reprint& self, int row, int column) { return self.function_(row, column); };
      } else {
        object_ = &glyph;
        call_ = [](const Reprint& self, int row, int column) -> const std::string* {
          return (*static_cast<const Glyph*>(self.object_))(row, column);
        };
      }
    }
    const std::string* operator()(int row, int column) const { return call_(*this, row, column); }

  private:
    const void* object_ = nullptr;
    Function function_ = nullptr;
    const std::string* (*call_)(const Reprint&, int, int) = nullptr;
  };

  // The description is the terminal's, held by its owner for the mover's
  // life. Its moves, whose fillings are kept, stay as they are; the line
  // settings are read as they are now.
  explicit CursorMover(const TerminalCapabilities& capabilities);
  explicit CursorMover(TerminalCapabilities&&) = delete;

  // `from` is nothing where the cursor's place is not known; `columns` is the
  // terminal's width.
  [[nodiscard]] std::string move(std::optional<Place> from, Place to, int columns, const Reprint& reprint) const;
  // What the bytes of that move weigh as the terminal receives them. The
  // painter often asks where the cursor is already.
  [[nodiscard]] std::size_t cost(std::optional<Place> from, Place to, int columns, const Reprint& reprint) const {
    return from == to ? 0 : shortest(from, to, columns, reprint).cost();
  }

private:
  // One part of a move: nothing, a string sent a number of times (a kept
  // filling once), a capability filled in afresh, or the glyphs of the cells
  // from one column up to another of the row moved to written again.
  struct Step {
    enum class Kind : std::uint8_t { nothing, repeated, filled, reprint };
    const std::string* text{}; // what is repeated, or the capability filled in
    int first = 0;             // times, the first parameter, or the first column
    int second = 0;            // the second parameter, or the column after the last
    std::uint32_t bytes = 0;   // as received
    Kind kind = Kind::nothing;
    [[nodiscard]] std::size_t cost() const { return bytes; }
  };
  // A move in up to three parts: one that goes somewhere on its own (the
  // absolute move, home, a carriage return, a line feed), then along the
  // column and along the row.
  struct Route {
    Step start;
    Step vertical;
    Step horizontal;
    [[nodiscard]] std::size_t cost() const { return std::size_t{start.bytes} + vertical.bytes + horizontal.bytes; }
  };
  // A counted move or an address: its fillings, and the fewest bytes any of
  // them sends.
  struct Counted {
    explicit Counted(const std::string& capability);
    CapabilityFillings fillings;
    std::size_t fewestBytes;
  };

  [[nodiscard]] Route shortest(std::optional<Place> from, Place to, int columns, const Reprint& reprint) const;
  [[nodiscard]] std::optional<Route> relative(Place from, Place to, int columns, const Reprint& reprint) const;
  [[nodiscard]] bool carriageReturnMayPay(const std::optional<Step>& carriageReturn,
                                          const std::optional<Step>& fromColumn, Place to) const;
  [[nodiscard]] std::optional<Step> alongColumn(int from, int to) const;
  [[nodiscard]] std::optional<Step> alongRow(int row, int from, int to, const Reprint& reprint) const;
  using Single = CapabilityFillings::Filling;
  [[nodiscard]] std::optional<Step> repeated(const Single& single, int times) const;
  [[nodiscard]] std::optional<Step> filled(const Counted& counted, int parameter,
                                           const std::optional<Step>& best) const;
  [[nodiscard]] Step formatted(const Counted& counted, int first, int second) const;
  [[nodiscard]] std::optional<Step> reprinted(int row, int from, int to, const Reprint& reprint) const;
  static void spell(std::string& bytes, const Step& step, int row, const Reprint& reprint);

  const TerminalCapabilities& capabilities_;
  Counted cursorAddress_;
  Counted rowAddress_;
  Counted columnAddress_;
  Counted upBy_;
  Counted downBy_;
  Counted leftBy_;
  Counted rightBy_;
  // The single steps, each weighed once.
  Single cursorHome_;
  Single carriageReturn_;
  Single lineFeed_;
  Single cursorUp_;
  Single cursorLeft_;
  Single cursorRight_;
  // The fewest bytes of the counted moves right from a row's start, the
  // column address among them; the most there is where there are none.
  std::size_t fewestCountedRight_ = std::numeric_limits<std::uint32_t>::max();
};

} // namespace colorsetup
