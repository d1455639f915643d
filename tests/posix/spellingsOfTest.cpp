#include "posix/spellingsOf.h"

#include "support/buildLocale.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace colorsetup {
namespace {

using testing::buildLocale;
using Names = std::vector<std::string>;

// "T\xc4.DRV" and "\xddBM0COLO.DRV" are TÄ.DRV and İBM0COLO.DRV in ISO-8859-9.
Names folderNames() {
  const std::string dottedCapitalI = "\xdd";
  return {"keep.me",     "TD.DRV", "Td.Drv", "td.drv", "TD.DRV~", "T\xc4.DRV", dottedCapitalI + "BM0COLO.DRV",
          "IBM0COLO.DRV"};
}

// Only ASCII letters are folded: a byte of another character set is a
// letter of its own whatever the locale says.
void expectAsciiFolding() {
  const Names folder = folderNames();
  EXPECT_EQ(spellingsOf("td.drv", folder), (Names{"td.drv", "TD.DRV", "Td.Drv"}));
  EXPECT_EQ(spellingsOf("TD.DRV", folder), (Names{"TD.DRV", "Td.Drv", "td.drv"}));
  EXPECT_EQ(spellingsOf("ibm0colo.drv", folder), (Names{"IBM0COLO.DRV"}));
  EXPECT_EQ(spellingsOf("t\xe4.drv", folder), Names{});
  EXPECT_EQ(spellingsOf("newcolor.in", folder), Names{});
}

TEST(SpellingsOfTest, FindsEveryAsciiSpellingTheExactOneFirst) {
  expectAsciiFolding();
}

// Where a folder cannot be listed, these are all the spellings asked for:
// the name as given first, and only ASCII letters changed.
TEST(SpellingsOfTest, PlainSpellingsAreTheNameAndItsCapitalsAndSmallLetters) {
  const std::pair<std::string, Names> cases[] = {
      {"debug.com", {"debug.com", "DEBUG.COM"}},
      {"TD.DRV", {"TD.DRV", "td.drv"}},
      {"Blue.in", {"Blue.in", "BLUE.IN", "blue.in"}},
      {"t\xe4.drv", {"t\xe4.drv", "T\xe4.DRV"}},
      {"1234.567", {"1234.567"}},
      {"", {""}},
  };
  for (const auto& [name, spellings] : cases) {
    EXPECT_EQ(plainSpellings(name), spellings) << name;
  }
}

// Where the folder cannot be listed, each plain spelling is looked for on its
// own. A file system that folds case answers every spelling with the one
// entry: taking the others for old files of their own would remove the file
// just put in place.
TEST(SpellingsOfTest, SpellingsThatFindOneEntryCountOnce) {
  struct Case {
    const char* what;
    std::vector<FoundSpelling> found;
    Names entries;
  };
  const Case cases[] = {
      {"foldingFindsOneFile", {{"TD.DRV", 1, 7, 1}, {"td.drv", 1, 7, 1}}, {"TD.DRV"}},
      {"twoFiles", {{"TD.DRV", 1, 7, 1}, {"td.drv", 1, 8, 1}}, {"TD.DRV", "td.drv"}},
      {"hardLinkedSpellings", {{"TD.DRV", 1, 7, 2}, {"td.drv", 1, 7, 2}}, {"TD.DRV", "td.drv"}},
      {"sameInodeOnAnotherDevice", {{"TD.DRV", 1, 7, 1}, {"td.drv", 2, 7, 1}}, {"TD.DRV", "td.drv"}},
      {"foldingAmongThree", {{"Blue.in", 1, 5, 1}, {"BLUE.IN", 1, 9, 1}, {"blue.in", 1, 5, 1}}, {"Blue.in", "BLUE.IN"}},
      {"nothingFound", {}, {}},
  };
  for (const Case& tested : cases) {
    EXPECT_EQ(separateEntries(tested.found), tested.entries) << tested.what;
  }
}

// A Turkish locale folds the capital I into the dotless small one, and its
// dotted capital into i; neither may keep IBM0COLO.DRV from being found.
TEST(SpellingsOfTest, TheLocaleDoesNotChangeWhichNamesAreTheSame) {
  char folderTemplate[] = "/tmp/colorsetup-locale-XXXXXX";
  ASSERT_NE(mkdtemp(folderTemplate), nullptr);
  const std::filesystem::path locales(folderTemplate);
  const std::string turkish = "tr_TR.ISO-8859-9";
  const bool built = buildLocale(locales, turkish);
  if (built) {
    ASSERT_EQ(setenv("LOCPATH", locales.c_str(), 1), 0); // NOLINT(concurrency-mt-unsafe): one thread
    ASSERT_NE(std::setlocale(LC_CTYPE, turkish.c_str()), nullptr);
    expectAsciiFolding();
    (void)std::setlocale(LC_CTYPE, "C");
    (void)unsetenv("LOCPATH"); // NOLINT(concurrency-mt-unsafe): one thread
  }
  std::filesystem::remove_all(locales);
  if (!built) {
    GTEST_SKIP() << "localedef could not build " << turkish << " (the locales package is missing)";
  }
}

} // namespace
} // namespace colorsetup
