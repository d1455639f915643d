/*
 * Builds the text of the terminal check from findings gathered beforehand; it sends no query and
 * prints nothing itself. The description, the answers and the chosen form come first, then a table
 * with a row for each of the sixteen PC colours. For a row, the colour the chosen form produces is
 * looked up and measured against the PC's. The rows share one flag, raised by a colour that is off
 * or unknown, and the closing advice depends on it, so the table has to be built before the flag
 * is read.
 */
#include "terminal/terminalReport.h"

#include "terminal/ColorEncoder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

namespace colorsetup {

namespace {

// Indexed by PC number, in the order of pcPalette: 6 is brown here and AA5500 there.
constexpr std::array<std::string_view, 16> colorNames{
    "black",     "blue",       "green",       "cyan",       "red",       "magenta",       "brown",  "light grey",
    "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white"};

std::string_view nameOf(int color) {
  return colorNames.at(static_cast<std::size_t>(color));
}

// Seven characters and the closing null fill the buffer exactly, so each channel must lie in 0 to
// 255: {170, 85, 0} gives #AA5500.
std::string hex(Rgb rgb) {
  std::array<char, 8> text{};
  (void)std::snprintf(text.data(), text.size(), "#%02X%02X%02X", rgb.red, rgb.green, rgb.blue);
  return text.data();
}

std::string describedColors(const TerminalCapabilities& capabilities) {
  const TerminfoColors& colors = capabilities.describedColors;
  std::string text = std::to_string(colors.colors) + " colours";
  if (colors.rgbFlag || colors.countsRgb()) {
    text += ", 24-bit colour (RGB)";
  }
  if (colors.tcFlag) {
    text += ", 24-bit colour (Tc)";
  }
  if (colors.setsRgb) {
    text += ", setrgbf and setrgbb";
  }
  return text + (capabilities.readsControlStrings ? "; reads control strings" : "");
}

// The reason gets its full stop here, so it must come without one. After asking, colours told and
// the fence are judged separately: colours may have arrived although the device attributes answer
// did not, and that answer may come with no colours at all.
std::string answered(const TerminalFindings& findings) {
  if (!findings.notAsked.empty()) {
    return "Not asked, because\n  " + std::string(findings.notAsked) + ".\n";
  }
  const TerminalAnswers& answers = findings.answers;
  std::string told;
  const auto add = [&told](const std::string& part) { told += "  " + part + "\n"; };
  if (answers.palette256) {
    add("a 256-colour palette: it answered for an entry beyond its own 16");
  }
  if (const auto own = std::ranges::count_if(answers.ownColors, [](const auto& rgb) { return rgb.has_value(); })) {
    add(std::to_string(own) + " of its own 16 colours");
  }
  if (answers.foreground) {
    add("its default foreground " + hex(*answers.foreground));
  }
  if (answers.background) {
    add("its default background " + hex(*answers.background));
  }
  if (told.empty()) {
    return answers.fenced ? "Asked: the terminal told no colours.\n"
                          : "Asked: the terminal did not answer at all within the wait.\n";
  }
  return std::string("Asked: the terminal told") + (answers.fenced ? "" : ", before the wait ran out,") + "\n" + told;
}

// Automatic is worded as eight colours, and shownFor looks it up the same way; the two switches
// must agree.
std::string_view formName(ColorMode mode) {
  switch (mode) {
  case ColorMode::trueColor:
    return "24-bit, the PC's exact colours";
  case ColorMode::palette256:
    return "the nearest entries of the 256-colour palette";
  case ColorMode::colors16:
    return "the terminal's own 16 colours";
  case ColorMode::automatic:
  case ColorMode::colors8:
    break;
  }
  return "the terminal's own 8 colours, bright ones in their dark form";
}

// What the terminal shows for a PC colour as a background, where that is known.
std::optional<Rgb> shownFor(int color, const TerminalFindings& findings) {
  switch (findings.choice.mode) {
  case ColorMode::trueColor:
    return pcColor(color);
  case ColorMode::palette256:
    return paletteEntryRgb(paletteEntryOf(color));
  case ColorMode::colors16:
    return findings.answers.ownColors.at(static_cast<std::size_t>(ansiColorOf(color)));
  case ColorMode::automatic:
  case ColorMode::colors8:
    break;
  }
  // Bright colours fold onto their dark form: 12 becomes 4, which is ANSI colour 1. The result is
  // empty where the terminal did not tell that entry.
  return findings.answers.ownColors.at(static_cast<std::size_t>(ansiColorOf(color % 8)));
}

// Compares by squared distance over all three channels, unlike the largest single difference used
// for the verdict. On a tie the lower number stays.
int nearestPcColor(Rgb rgb) {
  int nearest = 0;
  for (int color = 1; color < 16; ++color) {
    if (distance(pcColor(color), rgb) < distance(pcColor(nearest), rgb)) {
      nearest = color;
    }
  }
  return nearest;
}

// Where the colour shown is off, how far, and which PC colour it looks like.
std::string verdict(int color, const std::optional<Rgb>& shown, bool& anyOff) {
  if (!shown) {
    anyOff = true;
    return "not told";
  }
  const int off = channelDistance(*shown, pcColor(color));
  if (off <= closeEnough) {
    return hex(*shown);
  }
  anyOff = true;
  std::string text = hex(*shown) + "  " + std::to_string(off) + "/255 off";
  if (const int lookalike = nearestPcColor(*shown); lookalike != color) {
    text += ": shown as " + std::string(nameOf(lookalike));
  }
  return text;
}

std::string swatches(const TerminalFindings& findings, bool& anyOff) {
  const ColorEncoder encoder(findings.capabilities);
  std::string text = "          PC colour           PC's     shown\n";
  for (int color = 0; color < 16; ++color) {
    // White on the colour, except on white itself, where black is used.
    const Pen pen{static_cast<std::uint8_t>(color == 15 ? 0 : 15), static_cast<std::uint8_t>(color), false};
    std::array<char, 32> label{};
    (void)std::snprintf(label.data(), label.size(), "  %2d %-15s", color, std::string(nameOf(color)).c_str());
    // The reset comes right after the six blanks, so the swatch's background does not run on into
    // the label and the RGB values.
    text += "  " + encoder.change(std::nullopt, encoder.stateFor(pen)) + "      " +
            findings.capabilities.resetAttributes + label.data() + "  " + hex(pcColor(color)) + "  " +
            verdict(color, shownFor(color, findings), anyOff) + "\n";
  }
  return text;
}

// Reached only with 16 or 8 colours: 24-bit colour is exact, and the palette's nearest entries all
// lie within closeEnough, brown's AF5F00 being off by just 10.
std::string hint(const TerminalFindings& findings) {
  if (!findings.withMoreColors.empty()) {
    return "Some colours cannot be shown as the PC's: try TERM=" + findings.withMoreColors + ".\n";
  }
  return "Some colours cannot be shown as the PC's: try --color-mode=256.\n";
}

} // namespace

std::string terminalReport(const TerminalFindings& findings) {
  std::string text = "TERM=" + findings.terminalName + ": " + describedColors(findings.capabilities) + ".\n";
  text += answered(findings);
  text += "Colours: " + std::string(formName(findings.choice.mode)) + ",\n  because " +
          std::string(findings.choice.reason) + ".\n\n";
  bool anyOff = false;
  text += swatches(findings, anyOff);
  return anyOff ? text + "\n" + hint(findings) : text;
}

} // namespace colorsetup
