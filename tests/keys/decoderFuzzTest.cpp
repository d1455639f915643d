#include "input/LineInput.h"
#include "input/actionForKey.h"
#include "keys/KeyDecoder.h"
#include "support/MemoryDisplay.h"
#include "support/RecordingSpeaker.h"
#include "support/ScriptedKeyboard.h"
#include "support/showKey.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// The terminal decoder fed what a terminal, a paste or a line gone bad can
// send, in reads cut anywhere. The seed changes from run to run and is printed
// when a check fails; COLORSETUP_SEED=<seed> replays it.

namespace colorsetup {
namespace {

using testing::MemoryDisplay;
using testing::RecordingSpeaker;
using testing::ScriptedKeyboard;
using testing::showKey;
using testing::showKeys;
using Rng = std::mt19937_64;

constexpr Key refused = Key::named(KeyName::refused);
constexpr Key code(std::uint8_t value) {
  return Key::character(value);
}
constexpr Key named(KeyName name) {
  return Key::named(name);
}

std::uint64_t seedOfThisRun() {
  if (const char* chosen = std::getenv("COLORSETUP_SEED")) { // NOLINT(concurrency-mt-unsafe): one thread
    return std::stoull(chosen);
  }
  std::random_device device;
  return (std::uint64_t{device()} << 32U) | device();
}

std::size_t roll(Rng& rng, std::size_t sides) {
  return std::uniform_int_distribution<std::size_t>(0, sides - 1)(rng);
}

// Reads as the keyboard makes them: never more than the decoder has room
// for, whole keys taken as they come, a key forced out when the decoder is
// full or when no more bytes are coming (the wait for the rest has passed).
// Complains when the decoder takes more than its room or stops making
// progress.
class Reader {
public:
  // Without `rng`, every read is as large as it may be.
  explicit Reader(Rng* rng = nullptr) : rng_(rng) {}

  // Reads of up to `largestRead` bytes; 0: every read as large as the room.
  std::vector<Key> read(std::string_view bytes, std::size_t largestRead) {
    std::vector<Key> keys;
    while (!bytes.empty()) {
      const std::size_t room = decoder_.room();
      const std::size_t largest = largestRead == 0 ? room : largestRead;
      const std::size_t wanted = rng_ == nullptr ? largest : 1 + roll(*rng_, largest);
      const std::size_t offered = std::min({wanted, room, bytes.size()});
      const std::size_t taken = decoder_.push(bytes.substr(0, offered));
      if (taken != offered || decoder_.room() + taken < room) {
        ADD_FAILURE() << "offered " << offered << " bytes with room for " << room << ", it took " << taken
                      << " and has room for " << decoder_.room();
        return keys;
      }
      bytes.remove_prefix(taken);
      takeKeys(keys);
      if (decoder_.room() == 0 && !forceOne(keys)) {
        ADD_FAILURE() << "a full decoder gives no key";
        return keys;
      }
    }
    return keys;
  }

  // The bytes, then no more: every key they make.
  std::vector<Key> readToTheEnd(std::string_view bytes, std::size_t largestRead) {
    std::vector<Key> keys = read(bytes, largestRead);
    const std::vector<Key> rest = finish();
    keys.insert(keys.end(), rest.begin(), rest.end());
    return keys;
  }

  // No more bytes are coming: what is held comes out.
  std::vector<Key> finish() {
    std::vector<Key> keys;
    takeKeys(keys);
    for (int forced = 0; holding(); ++forced) {
      if (!forceOne(keys) || forced > static_cast<int>(capacity_)) {
        ADD_FAILURE() << "the decoder holds " << capacity_ - decoder_.room() << " bytes it never gives up";
        break;
      }
      takeKeys(keys);
    }
    if (decoder_.waitingForRest()) {
      ADD_FAILURE() << "the decoder still waits for the rest of a key it has given up";
    }
    return keys;
  }

  [[nodiscard]] bool holding() const { return decoder_.room() < capacity_; }
  [[nodiscard]] std::size_t capacity() const { return capacity_; }

private:
  void takeKeys(std::vector<Key>& keys) {
    while (const auto key = decoder_.next()) {
      keys.push_back(*key);
    }
  }

  bool forceOne(std::vector<Key>& keys) {
    const std::size_t before = decoder_.room();
    if (const auto key = decoder_.force()) {
      keys.push_back(*key);
      return true;
    }
    return decoder_.room() > before;
  }

  Rng* rng_;
  KeyDecoder decoder_{"xterm-256color"};
  std::size_t capacity_ = decoder_.room();
};

// A key the line input can be handed: a character code 1 to 255, or a key
// without one.
bool isKeyboardKey(const Key& key) {
  return key.name == KeyName::character ? key.code != 0 : key.code == 0;
}

struct Sent {
  std::string_view bytes;
  Key key;
};

// Whole keys as xterm sends them, each decoding on its own to one key. Esc
// alone is left out: what follows it decides what it is.
constexpr auto wholeKeys = std::to_array<Sent>({
    {"a", code('a')},
    {"7", code('7')},
    {" ", code(' ')},
    {",", code(',')},
    {"\"", code('"')},
    {"\r", code(13)},
    {"\t", code(9)},
    {"\x7f", code(8)},
    {"\x01", code(1)},
    {"\x05", code(5)},
    {"\x12", code(18)},
    {"\x1a", code(26)},
    {"\x1c", code(28)},
    {"\x1d", code(29)},
    {"\xc3\xa9", code(130)},
    {"\xe2\x98\xba", code(1)},
    {"\xc2\xa0", code(255)},
    {"\xe2\x82\xac", refused},
    {"\xe4\xb8\xad", refused},
    {"\xf0\x9f\x98\x80", refused},
    {"\x1b[A", named(KeyName::up)},
    {"\x1b[D", named(KeyName::left)},
    {"\x1b[C", named(KeyName::right)},
    {"\x1b[H", named(KeyName::home)},
    {"\x1b[F", named(KeyName::end)},
    {"\x1b[2~", named(KeyName::insert)},
    {"\x1b[3~", named(KeyName::del)},
    {"\x1b[1;5F", named(KeyName::ctrlEnd)},
    {"\x1b[6;5~", named(KeyName::ctrlPageDown)},
    {"\x1bOD", named(KeyName::left)},
    {"\x1bOP", refused},
    {"\x1b[15~", refused},
    {"\x1b[99~", refused},
    {"\x1b[200~", refused},
    {"\x1b[1;2;3;4z", refused},
    {"\x1b[?1;2$y", refused},
    {"\x1b[>0;276;0c", refused},
    {"\x1b"
     "a",
     refused},
    {"\x1b\x7f", refused},
});

TEST(DecoderFuzz, KeepsTheOrderOfAHundredThousandKeysWhereverTheReadsCutThem) {
  const std::uint64_t seed = seedOfThisRun();
  Rng rng(seed);
  std::string bytes;
  std::vector<Key> expected;
  while (expected.size() < 100'000) {
    const Sent& sent = wholeKeys.at(roll(rng, wholeKeys.size()));
    bytes += sent.bytes;
    expected.push_back(sent.key);
  }
  // Reads of a few bytes cut most keys apart; reads as large as the room
  // are a paste arriving faster than it is read.
  for (const std::size_t largestRead : {std::size_t{7}, std::size_t{300}, std::size_t{0}}) {
    Reader reader(&rng);
    const std::vector<Key> decoded = reader.readToTheEnd(bytes, largestRead);
    ASSERT_EQ(decoded.size(), expected.size()) << "reads of up to " << largestRead << " bytes; seed " << seed;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(showKey(decoded[i]), showKey(expected[i]))
          << "key " << i << " of reads of up to " << largestRead << " bytes; seed " << seed;
    }
  }
}

// Bytes that no key sends, or not like this.
std::string malformed(Rng& rng) {
  static constexpr std::array<std::string_view, 14> fragments{"\x1b[",
                                                              "\x1b[1;",
                                                              "\x1bO",
                                                              "\x1b]0;title",
                                                              "\x1bP1$r",
                                                              "\x1b[M",
                                                              "\x80",
                                                              "\xbf\xbf",
                                                              "\xc0\xaf",
                                                              "\xe0\x80\xaf",
                                                              "\xed\xa0\x80",
                                                              "\xf4\x90\x80\x80",
                                                              "\xf8\x88\x80\x80\x80",
                                                              "\x9b"};
  std::string bytes;
  switch (roll(rng, 6)) {
  case 0: // any bytes at all
    for (std::size_t i = 0, n = 1 + roll(rng, 40); i < n; ++i) {
      bytes += static_cast<char>(roll(rng, 256));
    }
    return bytes;
  case 1: // a sequence cut off, or a byte UTF-8 does not use there
    return std::string(fragments.at(roll(rng, fragments.size())));
  case 2: { // an unknown control sequence: parameters, intermediates, a final
    bytes = "\x1b[";
    for (std::size_t i = 0, n = roll(rng, 12); i < n; ++i) {
      bytes += static_cast<char>(0x30 + roll(rng, 16));
    }
    if (roll(rng, 3) == 0) {
      bytes += static_cast<char>(0x20 + roll(rng, 16));
    }
    return bytes + static_cast<char>(0x40 + roll(rng, 63));
  }
  case 3: // a parameter longer than any buffer
    return "\x1b[" + std::string(1 + roll(rng, 1200), static_cast<char>('0' + roll(rng, 10))) +
           (roll(rng, 2) == 0 ? "~" : "");
  case 4: // a whole key cut short by one byte or more
  {
    const std::string_view whole = wholeKeys.at(roll(rng, wholeKeys.size())).bytes;
    return std::string(whole.substr(0, roll(rng, whole.size())));
  }
  default:
    return std::string(wholeKeys.at(roll(rng, wholeKeys.size())).bytes);
  }
}

TEST(DecoderFuzz, RandomAndMalformedBytesGiveOnlyKeysAndLeaveTheDecoderReady) {
  const std::uint64_t seed = seedOfThisRun();
  Rng rng(seed);
  std::size_t fed = 0;
  for (int round = 0; round < 400; ++round) {
    std::string bytes;
    for (std::size_t i = 0, n = 1 + roll(rng, 60); i < n; ++i) {
      bytes += malformed(rng);
    }
    fed += bytes.size();
    Reader reader(&rng);
    const std::vector<Key> keys = reader.readToTheEnd(bytes, 1 + roll(rng, 400));
    ASSERT_FALSE(reader.holding()) << "seed " << seed << ", round " << round;
    for (const Key& key : keys) {
      ASSERT_TRUE(isKeyboardKey(key)) << showKey(key) << "; seed " << seed << ", round " << round;
    }
    // Whatever came before, the next keys decode as they always do.
    EXPECT_EQ(showKeys(reader.read("\x1b[Dx\r", 0)), "left, code 120, code 13")
        << "seed " << seed << ", round " << round;
  }
  EXPECT_GT(fed, 100'000U);
}

// Bytes of characters that, taken alone, would start a control sequence:
// 0x9B ends both ╛ (E2 95 9B) and ś (C5 9B, which the PC lacks), and an
// intermediate and a final follow them.
TEST(DecoderFuzz, CharactersAreNotMistakenForTheControlSequencesTheirBytesResemble) {
  Reader reader;
  EXPECT_EQ(showKeys(reader.readToTheEnd("\xe2\x95\x9b A\xc5\x9b$Z", 1)),
            "code 190, code 32, code 65, refused, code 36, code 90");
}

// A string too long to hold, cut short by an Esc that starts the next key,
// read a byte at a time: the Esc is held again without taking more room than
// the bytes given.
TEST(DecoderFuzz, AnEscThatEndsALongStringTakesItsPlaceAgain) {
  Reader reader;
  EXPECT_EQ(showKeys(reader.readToTheEnd("\x1b]0;" + std::string(600, 'a') + "\x1b[Dx", 1)), "refused, left, code 120");
}

// Each is as many keys as given, all refused: a beep each, and the line goes
// on as if they had not been pressed.
TEST(DecoderFuzz, UnknownKeysAreRefusedKeys) {
  struct Unknown {
    std::string bytes;
    std::size_t keys = 1;
  };
  const std::vector<Unknown> unknown{
      // Keys of other keyboards, and reports nobody asked for.
      {"\x1b[99~"},
      {"\x1b[200~"},
      {"\x1b[1;2;3;4z"},
      // The answer to the device attributes request of the start-up, come
      // late, is no key at all.
      {"\x1b[?1;2c", 0},
      {"\x1b[>0;276;0c"},
      {"\x1b[5;5~"},
      {"\x1b[15;2~"},
      {"\x1b[1;3D"},
      {"\x1bOP"},
      {"\x1b[M !!"},
      {"\x1b[I"},
      {"\x1b[O"},
      {"\x1bx"},
      // Characters the PC character set lacks, and bytes UTF-8 does not allow.
      {"\xe2\x82\xac"},
      {"\xff"},
      {"\xed\xa0\x80"},
      // Longer than the decoder's buffer: the rest is not typed as text.
      {"\x1b[" + std::string(1000, '1') + "~"},
      {"\x1b[1;" + std::string(600, '5') + "H"},
      // Sequences that look like keys and are not, which a decoder easily
      // reads past its tables or past what it was given: a private marker or
      // an intermediate before a key final, a function key without its
      // number, a code point missing or too large.
      {"\x1b[1 A"},
      {"\x1b[ S"},
      {"\x1b[?1$H"},
      {"\x9b!Z"},
      {"\x1b[1;2/P"},
      {"\x1b[=18S"},
      {"\x1b[>R"},
      {"\x1b[~"},
      {"\x1b[ ~"},
      {"\x1b[27~"},
      {"\x1b[27;5~"},
      {"\x1b[27;5;99999999999999999999~"},
      {"\x1b[u"},
      {"\x1b[;5u"},
      {"\x1b[" + std::string(30, '8') + "u"},
      {"\x1b\x1b[1 A"},
      // A mouse report takes three bytes raw; what follows them is a key.
      {"\x1b[M\x1b[;\x1b[$S", 2},
  };
  for (const Unknown& sent : unknown) {
    Reader reader;
    // A sequence cut off waits for its rest until the end.
    std::vector<Key> keys = reader.readToTheEnd("ab" + sent.bytes, 0);
    const std::vector<Key> after = reader.read("c\r", 0);
    keys.insert(keys.end(), after.begin(), after.end());

    MemoryDisplay display;
    RecordingSpeaker speaker;
    TextScreen screen(display, speaker);
    ScriptedKeyboard keyboard;
    for (const Key& key : keys) {
      keyboard.press(key);
    }
    LineInput input(screen, keyboard, speaker);
    const std::string shown = ::testing::PrintToString(sent.bytes.substr(0, 24));
    EXPECT_EQ(input.inputLine("", PromptEnd::asGiven), "abc") << shown;
    EXPECT_EQ(speaker.signals.size(), sent.keys) << shown << " gave " << showKeys(keys);
    EXPECT_TRUE(keyboard.empty()) << shown;
  }
}

} // namespace
} // namespace colorsetup
