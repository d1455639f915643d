#include "keys/terminfoKeyStrings.h"

#include "keys/pcKey.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace colorsetup {

namespace {

struct NamedKey {
  std::string_view name;
  TerminalKey key;
};

// The capabilities of the keys that the PC keyboard has. Some entries call
// the keys that send ESC [1~ and ESC [4~ Find and Select; on every keyboard
// that sends them they are Home and End.
constexpr auto plainKeys = std::to_array<NamedKey>({
    {"kcuu1", TerminalKey::up},
    {"kcud1", TerminalKey::down},
    {"kcub1", TerminalKey::left},
    {"kcuf1", TerminalKey::right},
    {"khome", TerminalKey::home},
    {"kfnd", TerminalKey::home},
    {"kend", TerminalKey::end},
    {"kslt", TerminalKey::end},
    {"kich1", TerminalKey::insert},
    {"kdch1", TerminalKey::del},
    {"kent", TerminalKey::enter},
});

// The modified keys are named by the key in capitals, with Shift alone, or
// followed by xterm's modifier parameter: kLFT5 is Ctrl+Left.
constexpr auto modifiedKeys = std::to_array<NamedKey>({
    {"kUP", TerminalKey::up},
    {"kDN", TerminalKey::down},
    {"kLFT", TerminalKey::left},
    {"kRIT", TerminalKey::right},
    {"kHOM", TerminalKey::home},
    {"kFND", TerminalKey::home},
    {"kEND", TerminalKey::end},
    {"kSLT", TerminalKey::end},
    {"kIC", TerminalKey::insert},
    {"kDC", TerminalKey::del},
    {"kNXT", TerminalKey::pageDown},
});
constexpr std::array<std::string_view, 5> modifierParameters{"3", "4", "5", "6", "7"};

// A sequence of its own; a single byte, even Esc, is a key by itself.
bool isSequence(const std::string& bytes) {
  const auto first = bytes.empty() ? 0U : static_cast<unsigned char>(bytes.front());
  return bytes.size() > 1 && (first == 0x1b || (first >= 0x80 && first <= 0x9f));
}

void add(std::vector<KeyString>& strings, std::string bytes, Key key) {
  if (isSequence(bytes)) {
    strings.push_back({std::move(bytes), key});
  }
}

// A PC key the terminal has, with its place among the others: the plain keys
// in their table's order, then each modified key alone and with each
// modifier parameter in turn.
struct RankedKey {
  std::size_t rank;
  Key key;
  std::string* bytes;
};

// kLFT alone is Shift+Left, kLFT3 to kLFT7 take xterm's modifier parameter.
std::optional<RankedKey> rankedModifiedKey(KeyCapability& capability) {
  const std::string_view name = capability.name;
  for (std::size_t i = 0; i < modifiedKeys.size(); ++i) {
    const NamedKey& modified = modifiedKeys.at(i);
    if (!name.starts_with(modified.name)) {
      continue;
    }
    const std::string_view parameter = name.substr(modified.name.size());
    const std::size_t first = plainKeys.size() + i * (1 + modifierParameters.size());
    if (parameter.empty()) {
      return RankedKey{first, pcKeyOf(modified.key, shiftHeld), &capability.bytes};
    }
    if (const auto* held = std::ranges::find(modifierParameters, parameter); held != modifierParameters.end()) {
      const auto index = static_cast<std::size_t>(held - modifierParameters.begin());
      return RankedKey{first + 1 + index, pcKeyOf(modified.key, static_cast<Modifiers>(index + 2)), &capability.bytes};
    }
  }
  return std::nullopt;
}

// Each of the terminal's two hundred keys is matched against the names once,
// rather than each of the 77 names looked for among all the keys; the
// modified keys' names, and only theirs, go on in capitals.
std::optional<RankedKey> rankedKey(KeyCapability& capability) {
  const std::string& name = capability.name;
  if (name.size() > 1 && std::isupper(static_cast<unsigned char>(name[1])) != 0) {
    return rankedModifiedKey(capability);
  }
  if (const auto* plain = std::ranges::find(plainKeys, name, &NamedKey::name); plain != plainKeys.end()) {
    return RankedKey{static_cast<std::size_t>(plain - plainKeys.begin()), pcKeyOf(plain->key, 0), &capability.bytes};
  }
  return std::nullopt;
}

// A PC key's string is taken out of `keys`: given again as a refused key,
// it would never count, since the first one given does.
void addPcKeys(std::vector<KeyCapability>& keys, std::vector<KeyString>& strings) {
  std::vector<RankedKey> ranked;
  for (KeyCapability& capability : keys) {
    if (const auto pcKey = rankedKey(capability)) {
      ranked.push_back(*pcKey);
    }
  }
  std::ranges::sort(ranked, {}, &RankedKey::rank);
  for (const RankedKey& pcKey : ranked) {
    add(strings, std::exchange(*pcKey.bytes, {}), pcKey.key);
  }
}

} // namespace

// Every other key is known only so that its bytes are taken as one refused key.
KeyStrings terminfoKeyStrings(std::vector<KeyCapability> keys) {
  std::vector<KeyString> strings;
  strings.reserve(keys.size());
  addPcKeys(keys, strings); // first, so that they count where another key sends the same
  for (KeyCapability& other : keys) {
    add(strings, std::move(other.bytes), refusedKey);
  }
  return KeyStrings(std::move(strings));
}

} // namespace colorsetup
