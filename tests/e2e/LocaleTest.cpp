#include "Dialogue.h"
#include "PtySession.h"
#include "ScratchFolder.h"
#include "support/buildLocale.h"
#include "support/caseName.h"
#include "support/dialogueTexts.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <set>
#include <string>

namespace colorsetup {
namespace {

using testing::bellsRung;
using testing::buildLocale;
using testing::byName;
using testing::firstQuestion;
using testing::ProcessEnd;
using testing::PtySession;
using testing::ScratchFolder;
using testing::SessionOptions;
using testing::waitForPrompt;

constexpr int fieldRow = 21;
constexpr int fieldColumn = 61;
constexpr const char* latin1Locale = "en_US.ISO-8859-1";
// Its capital I is not the small i's, and the files are spelled in capitals.
constexpr const char* turkishLocale = "tr_TR.ISO-8859-9";

struct Locale {
  const char* name;
  bool latin1;          // a locale this test builds, with a terminal that speaks Latin-1 (or nearly)
  char32_t smilingFace; // how the PC character 1 shows
  const char* eAcute;   // what the terminal sends for é
  char32_t typedEAcute; // how it shows once typed; a blank where it is refused
  friend std::ostream& operator<<(std::ostream& out, const Locale& locale) { return out << locale.name; }
};

class LocaleTest : public ::testing::TestWithParam<Locale> {
protected:
  // The built locales are built once, from the sources of the locales
  // package, into a folder of their own that LOCPATH names.
  static void SetUpTestSuite() {
    locales_ = std::make_unique<ScratchFolder>();
    for (const char* name : {latin1Locale, turkishLocale}) {
      if (buildLocale(locales_->path(), name)) {
        built_.insert(name);
      }
    }
  }
  static void TearDownTestSuite() { locales_.reset(); }

  [[nodiscard]] SessionOptions optionsFor(const Locale& locale) const {
    SessionOptions options;
    options.folder = folder_.path();
    options.locale = locale.name;
    if (locale.latin1) {
      options.localePath = locales_->path();
      options.latin1Terminal = true;
    }
    return options;
  }

  static bool isBuilt(const std::string& name) { return built_.contains(name); }

  ScratchFolder folder_;

private:
  static inline std::unique_ptr<ScratchFolder> locales_;
  static inline std::set<std::string> built_;
};

// The PC characters go out in the locale's character set, and those it
// lacks as '?'; outside UTF-8 not one byte in 0x80 to 0x9F goes out, which
// many terminals take for the start of a control string. Typed characters
// are read in the same set: é, where the set has it, is the PC's 130, and
// where it does not, its bytes are refused.
TEST_P(LocaleTest, ShowsAndReadsThePcCharactersInTheLocalesCharacterSet) {
  const Locale& locale = GetParam();
  if (locale.latin1 && !isBuilt(locale.name)) {
    GTEST_SKIP() << "localedef could not build " << locale.name << " (the locales package is missing)";
  }
  folder_.addPrerequisites();
  PtySession session(optionsFor(locale));
  ASSERT_TRUE(waitForPrompt(session, firstQuestion)) << session.describe();
  session.type("\x01");
  ASSERT_TRUE(session.waitForResponse()) << session.describe();
  EXPECT_EQ(session.terminal().cell(fieldRow, fieldColumn).glyph, locale.smilingFace) << session.describe();
  const std::ptrdiff_t bells = bellsRung(session);
  session.type(locale.eAcute);
  ASSERT_TRUE(session.waitForResponse()) << session.describe();
  EXPECT_EQ(session.terminal().cell(fieldRow, fieldColumn + 1).glyph, locale.typedEAcute) << session.describe();
  EXPECT_EQ(bellsRung(session) > bells, locale.typedEAcute == U' ');

  session.type("\x03");
  ASSERT_EQ(session.waitForExit(), ProcessEnd::exitedWith(0)) << session.describe();
  if (locale.smilingFace == U'?') {
    const std::string& output = session.terminalOutput();
    EXPECT_TRUE(std::ranges::none_of(output, [](char byte) {
      const auto value = static_cast<unsigned char>(byte);
      return value >= 0x80 && value <= 0x9f;
    }));
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleTest,
                         ::testing::Values(Locale{"C.UTF-8", false, U'\u263a', "\u00e9", U'\u00e9'},
                                           Locale{"C", false, U'?', "\u00e9", U' '},
                                           Locale{latin1Locale, true, U'?', "\xe9", U'\u00e9'},
                                           Locale{turkishLocale, true, U'?', "\xe9", U'\u00e9'}),
                         byName);

} // namespace
} // namespace colorsetup
