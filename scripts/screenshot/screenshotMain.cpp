// Writes the picture of the program's screen at its first question to the
// file named on the command line.
#include "screenshotOfFirstQuestion.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <span>

int main(int argc, char** argv) {
  const std::span arguments(argv, static_cast<std::size_t>(argc));
  if (arguments.size() != 2) {
    std::cerr << "usage: " << arguments[0] << " OUTPUT.svg\n";
    return 2;
  }
  try {
    const std::string svg = colorsetup::testing::screenshotOfFirstQuestion();
    std::ofstream file(arguments[1], std::ios::binary | std::ios::trunc);
    if (!file.write(svg.data(), static_cast<std::streamsize>(svg.size())).flush()) {
      std::cerr << "cannot write " << arguments[1] << "\n";
      return 1;
    }
  } catch (const std::exception& failure) {
    std::cerr << failure.what() << "\n";
    return 1;
  }
  return 0;
}
