#include "terminal/ColorEncoder.h"

#include "terminal/pcPalette.h"

#include <array>
#include <span>

namespace colorsetup {

namespace {

// Appended rather than added, which GCC 12's -Wrestrict misreads when optimising.
std::string withNumber(const char* lead, int number) {
  std::string text(lead);
  text += std::to_string(number);
  return text;
}

std::string directParameters(int color, bool isForeground) {
  const Rgb rgb = pcColor(color);
  return std::string(isForeground ? "38" : "48") + ";2;" + std::to_string(rgb.red) + ";" + std::to_string(rgb.green) +
         ";" + std::to_string(rgb.blue);
}

// Where `sequence` holds `rendition`, followed by nothing but control
// characters such as the shift-in of some descriptions' sgr0.
std::optional<std::size_t> renditionAt(const std::string& sequence, const std::string& rendition) {
  const std::size_t at = sequence.rfind(rendition);
  // An escape after the rendition would begin another sequence, whose effect could depend on
  // coming right after it, so such a string is not split.
  if (at == std::string::npos || sequence.find('\x1b', at + rendition.size()) != std::string::npos) {
    return std::nullopt;
  }
  return at;
}

} // namespace

ColorEncoder::ColorEncoder(const TerminalCapabilities& capabilities)
    : mode_(capabilities.colorMode), blackAsDefault_(capabilities.blackDefaultBackground),
      reset_(recognised(capabilities.resetAttributes, "0")) {
  for (int color = 0; color < 16; ++color) {
    foregrounds_.at(static_cast<std::size_t>(color)) = colorRendition(capabilities, color, true);
    backgrounds_.at(static_cast<std::size_t>(color)) = colorRendition(capabilities, color, false);
  }
  if (!capabilities.bold.empty()) {
    bold_ = recognised(capabilities.bold, "1");
  }
  if (!capabilities.blink.empty()) {
    blink_ = recognised(capabilities.blink, "5");
  }
}

PenState ColorEncoder::stateFor(const Pen& pen) const {
  const bool boldForBright = mode_ == ColorMode::colors8 && bold_.has_value();
  const int background = blackAsDefault_ && pen.background == 0 ? -1 : pen.background;
  return {pen.foreground, background, pen.blink && blink_.has_value(), boldForBright && pen.foreground >= 8};
}

std::string ColorEncoder::change(const std::optional<PenState>& shown, const PenState& wanted) const {
  std::string out;
  addChange(out, shown, wanted);
  return out;
}

void ColorEncoder::addChange(std::string& out, const std::optional<PenState>& shown, const PenState& wanted) const {
  // At most a reset, blink, bold and the two colours.
  std::array<const Rendition*, 5> parts{};
  std::size_t count = 0;
  const auto add = [&parts, &count](const Rendition& part) { parts.at(count++) = &part; };
  PenState from = shown.value_or(PenState{});
  // Blink, bold and the terminal's own colours come back only all at once,
  // except the default background where it stands for black.
  const bool toDefaultBackground = wanted.background < 0 && from.background >= 0;
  const bool reset = !shown || (from.blink && !wanted.blink) || (from.bold && !wanted.bold) ||
                     (wanted.foreground < 0 && from.foreground >= 0) || (toDefaultBackground && !blackAsDefault_);
  if (reset) {
    add(reset_);
    from = PenState{};
  } else if (toDefaultBackground) {
    add(defaultBackground_);
  }
  if (wanted.blink && !from.blink) {
    add(*blink_);
  }
  if (wanted.bold && !from.bold) {
    add(*bold_);
  }
  if (wanted.foreground >= 0 && wanted.foreground != from.foreground) {
    add(foregrounds_.at(static_cast<std::size_t>(wanted.foreground)));
  }
  if (wanted.background >= 0 && wanted.background != from.background) {
    add(backgrounds_.at(static_cast<std::size_t>(wanted.background)));
  }
  join(out, std::span(parts).first(count));
}

// "\x1b[0m", "\x1b[37m" and "\x1b[40m" go as "\x1b[0;37;40m".
void ColorEncoder::join(std::string& out, std::span<const Rendition* const> parts) {
  std::string suffixes;
  // Where the parameters of the sequence still open start; none is open at
  // 0, as its introducer comes before them.
  std::size_t parametersAt = 0;
  const auto close = [&] {
    if (parametersAt > 0) {
      if (out.compare(parametersAt, std::string::npos, "0") == 0) {
        out.resize(parametersAt);
      }
      out += 'm';
      parametersAt = 0;
    }
    out += suffixes;
    suffixes.clear();
  };
  for (const Rendition* part : parts) {
    if (!part->prefix.empty()) {
      close();
      out += part->prefix;
    }
    if (!part->parameters.empty()) {
      if (parametersAt > 0) {
        out += ';';
      } else {
        out += "\x1b[";
        parametersAt = out.size();
      }
      out += part->parameters;
    }
    suffixes += part->suffix;
  }
  close();
}

// A terminal sequence that holds the standard rendition joins its neighbours
// there; any other is sent as it is.
ColorEncoder::Rendition ColorEncoder::recognised(const std::string& sequence, const std::string& standardParameters) {
  // The string "\x1b(B\x1b[m" lacks "\x1b[0m" but holds the short form, so it splits into the
  // prefix "\x1b(B", the parameters "0" and an empty suffix.
  std::string rendition = "\x1b[" + standardParameters + "m";
  auto at = renditionAt(sequence, rendition);
  if (!at && standardParameters == "0") {
    rendition = "\x1b[m";
    at = renditionAt(sequence, rendition);
  }
  if (!at) {
    // The whole sequence becomes a prefix without parameters, which joined passes through
    // unchanged.
    return {sequence, {}, {}};
  }
  return {sequence.substr(0, *at), standardParameters, sequence.substr(*at + rendition.size())};
}

ColorEncoder::Rendition ColorEncoder::colorRendition(const TerminalCapabilities& capabilities, int color,
                                                     bool isForeground) const {
  // Colour 12 leaves 4, which maps to ANSI 1, red. With sixteen colours it gets index 9 and
  // parameters 91 or 101; with eight it falls through to index 1 and parameters 31 or 41.
  const int ansi = ansiOrder.at(static_cast<std::size_t>(color % 8));
  switch (mode_) {
  case ColorMode::trueColor:
    return {{}, directParameters(color, isForeground), {}};
  case ColorMode::palette256:
    return {{}, withNumber(isForeground ? "38;5;" : "48;5;", paletteEntryOf(color)), {}};
  case ColorMode::colors16:
    if (color >= 8) {
      return indexedRendition(capabilities, ansi + 8, withNumber(isForeground ? "9" : "10", ansi), isForeground);
    }
    break;
  // An automatic mode still unresolved at this point is encoded like eight colours.
  case ColorMode::automatic:
  case ColorMode::colors8:
    break;
  }
  return indexedRendition(capabilities, ansi, withNumber(isForeground ? "3" : "4", ansi), isForeground);
}

// The terminal's own setaf or setab where its description numbers the index:
// a direct-colour description takes RGB values beyond the first eight.
ColorEncoder::Rendition ColorEncoder::indexedRendition(const TerminalCapabilities& capabilities, int index,
                                                       const std::string& standardParameters, bool isForeground) {
  // Where the description does not number the index, the standard parameters are used without
  // consulting its strings.
  const bool numbered = index < capabilities.colors && (!capabilities.directColor || index < 8);
  if (!numbered) {
    return {{}, standardParameters, {}};
  }
  return recognised(withParameters(isForeground ? capabilities.foreground : capabilities.background, index),
                    standardParameters);
}

} // namespace colorsetup
