#include "control/parseOptions.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {
namespace {

std::string readSource(const char* path) {
  std::ifstream file(std::string(COLORSETUP_SOURCE_DIR) + "/" + path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The manual page's source as its reader sees the names: roff's escapes for
// the minus, the backslash and the quote undone, its font changes dropped.
std::string manualPageText() {
  std::string text = readSource("doc/colorsetup.1.in");
  for (const std::string_view font : {"\\fB", "\\fI", "\\fR", "\\fP", "\\c"}) {
    replaceAll(text, font, "");
  }
  replaceAll(text, "\\-", "-");
  replaceAll(text, "\\(aq", "'");
  replaceAll(text, "\\e", "\\");
  return text;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

// The lines of the help's section that starts with `heading`, up to an empty line.
std::vector<std::string> section(const std::string& help, std::string_view heading) {
  std::vector<std::string> lines;
  bool inside = false;
  for (const std::string& line : linesOf(help)) {
    if (inside && line.empty()) {
      break;
    }
    if (inside) {
      lines.push_back(line);
    }
    inside = inside || line == heading;
  }
  return lines;
}

// Each word of an option's line before its description that starts with a
// minus, without its argument: "-C, --directory=DIR" gives -C and --directory.
std::vector<std::string> optionsOf(const std::string& help) {
  std::vector<std::string> options;
  for (const std::string& line : section(help, "Options:")) {
    // An option's line starts with it within the first columns; a
    // description's wrapped line, or a blank one, starts further in.
    constexpr std::size_t lastOptionStart = 6;
    const std::size_t start = line.find_first_not_of(' ');
    if (start > lastOptionStart || line[start] != '-') {
      continue;
    }
    std::istringstream words(line.substr(start, line.find("  ", start) - start));
    for (std::string word; words >> word;) {
      if (word.starts_with('-')) {
        options.push_back(word.substr(0, word.find_first_of(",=")));
      }
    }
  }
  return options;
}

// The names in the key column ("Left (Ctrl+]), Right (Ctrl+\), End (Ctrl+N)"),
// and the keys the help names as refused, one word each.
std::vector<std::string> keysOf(const std::string& help) {
  std::vector<std::string> keys;
  std::string refused;
  for (const std::string& line : section(help, "Keys:")) {
    if (line.starts_with("  ")) {
      const std::string column = line.substr(2, line.find("  ", 2) - 2);
      for (std::size_t start = 0; start < column.size();) {
        const std::size_t end = std::min(column.find_first_of(" ,()", start), column.size());
        if (end > start) {
          keys.push_back(column.substr(start, end - start));
        }
        start = end + 1;
      }
    } else {
      refused += line + " ";
    }
  }
  // The sentence that ends in "refused with a beep".
  refused.erase(refused.find(" refused"));
  std::istringstream items(refused.substr(refused.rfind(". ") + 2));
  for (std::string item; std::getline(items, item, ',');) {
    item.erase(0, item.find_first_not_of(' '));
    if (item.find(' ') == std::string::npos) {
      keys.push_back(item);
    }
  }
  return keys;
}

bool isNamePart(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '+';
}

// `name` as a name of its own: "-q" is not in "--quiet", nor "End" in "Ctrl+End".
bool namesIt(const std::string& text, const std::string& name) {
  for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const std::size_t after = at + name.size();
    const bool startsAlone = at == 0 || !isNamePart(text[at - 1]);
    const bool endsAlone = after == text.size() || !isNamePart(text[after]) || !isNamePart(name.back());
    if (startsAlone && endsAlone) {
      return true;
    }
  }
  return false;
}

// The help, the README and the manual page are written apart; a user who
// reads only one of them must still meet every option and key.
TEST(HelpInDocumentsTest, EveryOptionAndKeyOfTheHelpIsInTheReadmeAndTheManualPage) {
  const std::string help = parseOptions({"colorsetup", "--help"}, "1").output;
  const std::vector<std::string> options = optionsOf(help);
  const std::vector<std::string> keys = keysOf(help);
  for (const char* expected : {"-C", "--directory", "--apply", "-q", "--quiet", "-V", "--version"}) {
    EXPECT_NE(std::find(options.begin(), options.end(), expected), options.end())
        << expected << " not read from the help's options";
  }
  for (const char* expected : {"Enter", "Ctrl+]", "Ctrl+\\", "Del", "Ctrl+Z", "Home", "Ctrl+_"}) {
    EXPECT_NE(std::find(keys.begin(), keys.end(), expected), keys.end())
        << expected << " not read from the help's keys";
  }
  const std::string readme = readSource("README.md");
  const std::string manual = manualPageText();
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(manual.empty());
  for (const std::vector<std::string>* names : {&options, &keys}) {
    for (const std::string& name : *names) {
      EXPECT_TRUE(namesIt(readme, name)) << name << " is not in README.md";
      EXPECT_TRUE(namesIt(manual, name)) << name << " is not in the manual page";
    }
  }
}

} // namespace
} // namespace colorsetup
