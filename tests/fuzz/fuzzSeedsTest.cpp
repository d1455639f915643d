/*
 * Runs each fuzz target over the files in its own seed folder as an ordinary test, and checks the
 * string that the target returns.
 */
#include "decodeKeys.h"
#include "typeLines.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

// The fuzz targets over their seeds, once, without a fuzzer: the targets'
// own checks hold on every seed.

namespace colorsetup {
namespace {

// The order of the files is whatever the file system gives, and a missing folder throws.
std::vector<std::filesystem::path> seedsOf(const char* target) {
  std::vector<std::filesystem::path> seeds;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(COLORSETUP_FUZZ_CORPUS) / target)) {
    seeds.push_back(entry.path());
  }
  return seeds;
}

std::vector<std::uint8_t> bytesOf(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(FuzzSeeds, EachTargetTakesEachOfItsSeeds) {
  struct Target {
    const char* name;
    std::string (*run)(const std::uint8_t*, std::size_t);
  };
  for (const Target& target : {Target{"decodeKeys", decodeKeys}, Target{"typeLines", typeLines}}) {
    const auto seeds = seedsOf(target.name);
    // Without this check, a folder with no seeds would pass with nothing run.
    EXPECT_FALSE(seeds.empty()) << target.name;
    for (const auto& seed : seeds) {
      const auto bytes = bytesOf(seed);
      // A file that cannot be opened also yields no bytes, so it stops the test here.
      ASSERT_FALSE(bytes.empty()) << seed;
      EXPECT_EQ(target.run(bytes.data(), bytes.size()), "") << seed;
    }
  }
}

} // namespace
} // namespace colorsetup
