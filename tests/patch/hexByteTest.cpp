#include "patch/writePatchScript.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace colorsetup {
namespace {

TEST(HexByteTest, GivesTwoUpperCaseDigitsMostSignificantFirst) {
  // 171 is 10 * 16 + 11, hence AB; values below 16 keep their leading zero.
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "00"},  {7, "07"},   {9, "09"},   {10, "0A"},  {15, "0F"},  {16, "10"},
      {48, "30"}, {127, "7F"}, {128, "80"}, {171, "AB"}, {200, "C8"}, {255, "FF"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(hexByte(value), text) << "value " << value;
  }
}

TEST(HexByteTest, RefusesWhatIsNotAByte) {
  // -1 and 256 lie just outside the range.
  for (const int value : {-1, 256, 4096}) {
    EXPECT_THROW(hexByte(value), std::out_of_range) << "value " << value;
  }
}

} // namespace
} // namespace colorsetup
