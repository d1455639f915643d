#include "keys/terminfoKeyStrings.h"

#include "keys/pcKey.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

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

void add(std::vector<KeyString>& strings, const std::string& bytes, Key key) {
  if (isSequence(bytes)) {
    strings.push_back({bytes, key});
  }
}

void addNamed(const std::vector<KeyCapability>& keys, const std::string& name, Key key,
              std::vector<KeyString>& strings) {
  if (const auto found = std::ranges::find(keys, name, &KeyCapability::name); found != keys.end()) {
    add(strings, found->bytes, key);
  }
}

void addPcKeys(const std::vector<KeyCapability>& keys, std::vector<KeyString>& strings) {
  for (const NamedKey& named : plainKeys) {
    addNamed(keys, std::string(named.name), pcKeyOf(named.key, 0), strings);
  }
  for (const NamedKey& named : modifiedKeys) {
    addNamed(keys, std::string(named.name), pcKeyOf(named.key, shiftHeld), strings);
    for (std::size_t i = 0; i < modifierParameters.size(); ++i) {
      addNamed(keys, std::string(named.name) + std::string(modifierParameters.at(i)),
               pcKeyOf(named.key, static_cast<Modifiers>(i + 2)), strings);
    }
  }
}

} // namespace

// Every other key is known only so that its bytes are taken as one refused key.
KeyStrings terminfoKeyStrings(const std::vector<KeyCapability>& keys) {
  std::vector<KeyString> strings;
  addPcKeys(keys, strings); // first, so that they count where another key sends the same
  for (const KeyCapability& other : keys) {
    add(strings, other.bytes, refusedKey);
  }
  return KeyStrings(std::move(strings));
}

} // namespace colorsetup
