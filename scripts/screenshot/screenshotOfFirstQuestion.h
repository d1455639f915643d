#pragma once

#include <string>

namespace colorsetup::testing {

// Runs the program in a fresh folder with the two files it insists on and
// draws the screen as it waits at its first question: the mock-up and the
// chart in their default colours. Throws when the question does not come.
std::string screenshotOfFirstQuestion();

} // namespace colorsetup::testing
