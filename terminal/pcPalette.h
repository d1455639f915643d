#pragma once

#include <array>
#include <cstddef>

namespace colorsetup {

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The PC display's sixteen colours, by its own numbers.
constexpr std::array<Rgb, 16> pcPalette{{{0x00, 0x00, 0x00},
                                         {0x00, 0x00, 0xAA},
                                         {0x00, 0xAA, 0x00},
                                         {0x00, 0xAA, 0xAA},
                                         {0xAA, 0x00, 0x00},
                                         {0xAA, 0x00, 0xAA},
                                         {0xAA, 0x55, 0x00},
                                         {0xAA, 0xAA, 0xAA},
                                         {0x55, 0x55, 0x55},
                                         {0x55, 0x55, 0xFF},
                                         {0x55, 0xFF, 0x55},
                                         {0x55, 0xFF, 0xFF},
                                         {0xFF, 0x55, 0x55},
                                         {0xFF, 0x55, 0xFF},
                                         {0xFF, 0xFF, 0x55},
                                         {0xFF, 0xFF, 0xFF}}};

constexpr Rgb pcColor(int color) {
  return pcPalette.at(static_cast<std::size_t>(color));
}

// The display numbers its colours blue-green-red; ANSI numbers them red-green-blue.
constexpr std::array<int, 8> ansiOrder{0, 4, 2, 6, 1, 5, 3, 7};

// The terminal's own colour that stands for a PC colour: the bright ones are
// the ANSI colours 8 to 15.
constexpr int ansiColorOf(int color) {
  return ansiOrder.at(static_cast<std::size_t>(color % 8)) + (color >= 8 ? 8 : 0);
}

// The largest difference of one channel: what a viewer sees of a colour off.
constexpr int channelDistance(Rgb a, Rgb b) {
  const auto off = [](int x, int y) { return x > y ? x - y : y - x; };
  const int redGreen = off(a.red, b.red) > off(a.green, b.green) ? off(a.red, b.red) : off(a.green, b.green);
  return redGreen > off(a.blue, b.blue) ? redGreen : off(a.blue, b.blue);
}

// As near as a viewer cannot tell apart.
constexpr int closeEnough = 10;

// Entries 16 to 231 of the 256-colour palette are a 6x6x6 cube, 232 to 255 a
// ramp of greys.
constexpr int firstCubeEntry = 16;
constexpr int firstGreyEntry = 232;
constexpr std::array<int, 6> cubeLevels{0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

constexpr Rgb paletteEntryRgb(int entry) {
  if (entry >= firstGreyEntry) {
    const int grey = 8 + 10 * (entry - firstGreyEntry);
    return {grey, grey, grey};
  }
  const int cube = entry - firstCubeEntry;
  return {cubeLevels.at(static_cast<std::size_t>(cube / 36)), cubeLevels.at(static_cast<std::size_t>(cube / 6 % 6)),
          cubeLevels.at(static_cast<std::size_t>(cube % 6))};
}

constexpr int distance(Rgb a, Rgb b) {
  return (a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
         (a.blue - b.blue) * (a.blue - b.blue);
}

// The nearest entry of the cube or the ramp, which terminal themes leave
// alone, unlike the first sixteen.
constexpr int nearestPaletteEntry(int color) {
  const Rgb wanted = pcColor(color);
  int best = firstCubeEntry;
  for (int entry = firstCubeEntry + 1; entry < 256; ++entry) {
    if (distance(paletteEntryRgb(entry), wanted) < distance(paletteEntryRgb(best), wanted)) {
      best = entry;
    }
  }
  return best;
}

// Searched while compiling: at start-up the search took half a million
// instructions, for sixteen answers that never change.
inline constexpr std::array<int, 16> paletteEntries = [] {
  std::array<int, 16> entries{};
  for (std::size_t color = 0; color < entries.size(); ++color) {
    entries.at(color) = nearestPaletteEntry(static_cast<int>(color));
  }
  return entries;
}();

constexpr int paletteEntryOf(int color) {
  return paletteEntries.at(static_cast<std::size_t>(color));
}

} // namespace colorsetup
