#include "Session.h"

#include <array>
#include <stdexcept>

namespace colorsetup::bench {

namespace {

struct NamedKey {
  std::string_view name;
  std::string_view bytes;
  std::optional<VTermKey> key;
};

constexpr std::array namedKeys{
    NamedKey{"Ins", "", VTERM_KEY_INS},      NamedKey{"Del", "", VTERM_KEY_DEL},
    NamedKey{"Esc", "\x1b", std::nullopt},   NamedKey{"Tab", "\t", std::nullopt},
    NamedKey{"Left", "", VTERM_KEY_LEFT},    NamedKey{"Up", "", VTERM_KEY_UP},
    NamedKey{"Home", "", VTERM_KEY_HOME},    NamedKey{"F1", "", static_cast<VTermKey>(VTERM_KEY_FUNCTION(1))},
    NamedKey{"BS", "", VTERM_KEY_BACKSPACE},
};

Keystroke named(std::string_view name) {
  for (const NamedKey& candidate : namedKeys) {
    if (candidate.name == name) {
      return {std::string(name), std::string(candidate.bytes), candidate.key};
    }
  }
  throw std::invalid_argument("no key is called " + std::string(name));
}

std::string repeated(std::string_view text, int times) {
  std::string all;
  for (int k = 0; k < times; ++k) {
    all += text;
  }
  return all;
}

} // namespace

std::vector<Keystroke> pastedAnswer() {
  std::vector<Keystroke> keys{{std::string(pastedKeys), std::string(255, '0'), std::nullopt}};
  const std::vector<Keystroke> rest = parseKeys("<Esc>\r\r\r\r\ry\r");
  keys.insert(keys.end(), rest.begin(), rest.end());
  return keys;
}

std::vector<Keystroke> parseKeys(std::string_view script) {
  std::vector<Keystroke> keys;
  for (std::size_t at = 0; at < script.size(); ++at) {
    if (script[at] == '<') {
      const std::size_t end = script.find('>', at);
      if (end == std::string_view::npos) {
        throw std::invalid_argument("a key name without its '>'");
      }
      keys.push_back(named(script.substr(at + 1, end - at - 1)));
      at = end;
    } else {
      const std::string bytes(1, script[at]);
      keys.push_back({bytes == "\r" ? "Enter" : bytes, bytes, std::nullopt});
    }
  }
  return keys;
}

std::vector<Session> benchSessions() {
  return {
      {"defaults", parseKeys("\r\r\r\r\ry\r")},
      {"long", parseKeys(
                   // Pass 1: a value; too large, a letter, then a value; a
                   // comma, refused as a whole; insert, delete and Esc; too
                   // large for the border, then Tab before the digit; "n".
                   "127\r"
                   "128\rx\r30\r"
                   "1,2\r45\r"
                   "123<Left><Left><Ins>9<Del><Esc>64\r"
                   "16\r<Tab>9\r"
                   "n\r"
                   // Pass 2: blanks round a value, refused keys among kept and
                   // chosen values; "N".
                   " 5 \r7\r<Up><Home>2\r\r<F1>\rN\r"
                   // Pass 3: Backspace and Del at work, then "y".
                   "48\r113<BS>2\r\r70<Left><Del>\r99<Esc>\ry\r")},
      {"paste", pastedAnswer()},
      // 64 blanks before the value take the answer from row 21 onto row 22.
      {"typed", parseKeys(std::string(64, ' ') + "100\r\r\r\r\ry\r")},
      // Each refused line takes two rows; from the fourth on the screen scrolls.
      {"redo", parseKeys(repeated("1,2\r", 6) + "\r\r\r\r\ry\r")},
      // Two prompts and the question, then after each "continue" three more
      // prompts and the question again: 31 rows, the last the question.
      {"prerequisites", parseKeys(std::string(30, '\r') + "q\r"), false, "DEBUG.COM must be"},
      // After four refused lines the answer starts on row 24: its 79th and
      // 159th digits, in column 80, scroll the screen, and so does its Enter.
      // Too large, so the question comes again.
      {"number", parseKeys(repeated("1,2\r", 4) + std::string(170, '9') + "\r\r\r\r\r\ry\r")},
  };
}

} // namespace colorsetup::bench
