#include "decodeKeys.h"

#include "keys/KeyDecoder.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace colorsetup {

namespace {

// The terminals whose key strings the decoder reads; the grammar alone
// decodes the keys of the last, which has no description.
constexpr std::array terminals{"xterm-256color",        "tmux-256color", "screen-256color", "linux",
                               "rxvt-unicode-256color", "vt52",          "no-such-terminal"};

// A check that failed: the input ends there.
struct Failed {
  const char* what;
};

void require(bool holds, const char* what) {
  if (!holds) {
    throw Failed{what};
  }
}

void requireKeyboardKey(const Key& key) {
  require(key.name == KeyName::character ? key.code != 0 : key.code == 0, "a key the keyboard never hands out");
}

void takeKeys(KeyDecoder& decoder) {
  while (const auto key = decoder.next()) {
    requireKeyboardKey(*key);
  }
}

// A full decoder is forced, as the keyboard does; it must give up something.
void forceOne(KeyDecoder& decoder) {
  const std::size_t room = decoder.room();
  if (const auto key = decoder.force()) {
    requireKeyboardKey(*key);
  } else {
    require(decoder.room() > room, "forcing gave nothing and freed nothing");
  }
}

void decodeAll(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return;
  }
  KeyDecoder decoder(terminals.at(data[0] % terminals.size()));
  const std::size_t capacity = decoder.room();
  const std::size_t largestRead = 1 + data[0] / terminals.size() * 4;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!bytes.empty()) {
    const std::size_t room = decoder.room();
    const std::size_t offered = std::min({largestRead, room, bytes.size()});
    const std::size_t taken = decoder.push(bytes.substr(0, offered));
    require(taken == offered && decoder.room() + taken >= room, "the decoder took more than its room");
    bytes.remove_prefix(taken);
    takeKeys(decoder);
    if (decoder.room() == 0) {
      forceOne(decoder);
    }
  }
  for (std::size_t forced = 0; decoder.room() < capacity; ++forced) {
    require(forced <= capacity, "the decoder keeps bytes it never gives up");
    forceOne(decoder);
    takeKeys(decoder);
  }
  require(!decoder.waitingForRest(), "an empty decoder still waits for the rest of a key");
}

} // namespace

std::string decodeKeys(const std::uint8_t* data, std::size_t size) {
  try {
    decodeAll(data, size);
  } catch (const Failed& failed) {
    return failed.what;
  }
  return {};
}

} // namespace colorsetup
