#include "screen/drawAttributeChart.h"

#include "screen/dialogueLayout.h"

#include <string>

namespace colorsetup {

namespace {

constexpr int backgrounds = 8;
constexpr int foregrounds = 16;

// The number right-aligned in four cells, so the blanks show the background.
std::string cellText(int number) {
  std::string text = std::to_string(number);
  text.insert(0, 4 - text.size(), ' ');
  return text;
}

} // namespace

void drawAttributeChart(TextScreen& screen) {
  int number = 0;
  for (int background = 0; background < backgrounds; ++background) {
    screen.locate(dialogue::chartPlace.row + background, dialogue::chartPlace.column);
    for (int foreground = 0; foreground < foregrounds; ++foreground) {
      screen.setColor(foreground, background);
      screen.printText(cellText(number));
      ++number;
    }
    // After the sixteenth cell the cursor stands in column 80; the line end
    // takes it down a row, and the chart's left edge is found again there.
    screen.printLine("");
    screen.locate(std::nullopt, dialogue::chartPlace.column);
  }
}

} // namespace colorsetup
