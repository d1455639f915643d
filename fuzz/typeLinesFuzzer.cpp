/*
 * Hands each input to typeLines and aborts on a non-empty message, so that libFuzzer reports the
 * input as a crash.
 */
#include "typeLines.h"

#include <cstdio>
#include <cstdlib>

// The name libFuzzer calls.
// NOLINTNEXTLINE(readability-identifier-naming)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (const std::string failed = colorsetup::typeLines(data, size); !failed.empty()) {
    (void)std::fprintf(stderr, "typeLines: %s\n", failed.c_str());
    std::abort();
  }
  return 0;
}
