#pragma once

#include "terminal/TerminalCapabilities.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace colorsetup {

// The attributes a cell asks for, in the display's colour numbers 0 to 15.
struct Pen {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool blink = false;
  friend bool operator==(const Pen&, const Pen&) = default;
};

// The attributes a terminal is set to, in the display's colour numbers; -1 is
// the terminal's own colour.
struct PenState {
  int foreground = -1;
  int background = -1;
  bool blink = false;
  bool bold = false;
  friend bool operator==(const PenState&, const PenState&) = default;
};

// The sequences that set a terminal's colours, blink and bold in its colour
// mode: the display's RGB values, the nearest entries of the 256-colour
// palette, or the terminal's 16 or 8 colours with bold for bright.
class ColorEncoder {
public:
  explicit ColorEncoder(const TerminalCapabilities& capabilities);

  // What the terminal is set to for `pen`: bold stands for a bright
  // foreground on eight colours, and blink is dropped where there is none.
  [[nodiscard]] PenState stateFor(const Pen& pen) const;
  // The shortest sequence that takes the terminal from `shown` (nothing where
  // that is unknown) to `wanted`.
  [[nodiscard]] std::string change(const std::optional<PenState>& shown, const PenState& wanted) const;
  // The same, added to the end of `out`.
  void addChange(std::string& out, const std::optional<PenState>& shown, const PenState& wanted) const;

private:
  // Part of a change: "select graphic rendition" parameters, which join those
  // of the parts next to it into one sequence, between texts sent as they are.
  struct Rendition {
    std::string prefix;
    std::string parameters;
    std::string suffix;
  };
  static void join(std::string& out, std::span<const Rendition* const> parts);
  static Rendition recognised(const std::string& sequence, const std::string& standardParameters);
  [[nodiscard]] Rendition colorRendition(const TerminalCapabilities& capabilities, int color, bool isForeground) const;
  static Rendition indexedRendition(const TerminalCapabilities& capabilities, int index,
                                    const std::string& standardParameters, bool isForeground);

  ColorMode mode_;
  bool blackAsDefault_; // black goes as the terminal's default background
  std::array<Rendition, 16> foregrounds_;
  std::array<Rendition, 16> backgrounds_;
  Rendition reset_;
  Rendition defaultBackground_{{}, "49", {}};
  std::optional<Rendition> bold_;
  std::optional<Rendition> blink_;
};

} // namespace colorsetup
