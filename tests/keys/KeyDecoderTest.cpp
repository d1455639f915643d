#include "keys/KeyDecoder.h"

#include "support/showKey.h"

#include <array>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace colorsetup {
namespace {

using namespace std::string_view_literals;
using testing::showKey;
using testing::showKeys;

constexpr Key refused = Key::named(KeyName::refused);
constexpr Key code(std::uint8_t value) {
  return Key::character(value);
}
constexpr Key named(KeyName name) {
  return Key::named(name);
}

// The keys the bytes make as the keyboard hands them out: whole keys as they
// come, and a key still waiting for its rest forced, as once the wait for
// more bytes has passed.
std::vector<Key> decode(KeyDecoder& decoder, std::string_view bytes) {
  std::vector<Key> keys;
  while (!bytes.empty()) {
    const std::size_t taken = decoder.push(bytes);
    bytes.remove_prefix(taken);
    while (const auto key = decoder.next()) {
      keys.push_back(*key);
    }
    if (taken == 0) {
      ADD_FAILURE() << "the decoder takes no more bytes";
      return keys;
    }
  }
  for (;;) {
    if (const auto key = decoder.next()) {
      keys.push_back(*key);
    } else if (!decoder.waitingForRest()) {
      return keys;
    } else if (const auto forced = decoder.force()) {
      keys.push_back(*forced);
    }
  }
}

std::string decodeOn(const char* terminal, std::string_view bytes) {
  KeyDecoder decoder(terminal);
  return showKeys(decode(decoder, bytes));
}

struct Sent {
  const char* key;
  std::string_view bytes;
  Key expected;
};

struct SentOn {
  const char* terminal;
  Sent sent;
};

constexpr std::array terminals{"xterm-256color", "tmux-256color", "screen-256color", "linux"};

// What each of the terminals sends alike, with the cursor keys in their normal
// mode (the program never asks for the application mode).
constexpr auto sentByAll = std::to_array<Sent>({
    {"Enter", "\r", code(13)},
    {"Ctrl+J", "\n", code(10)},
    {"Backspace", "\x7f", code(8)},
    {"Ctrl+H", "\b", code(8)},
    {"Tab", "\t", code(9)},
    {"Esc", "\x1b", code(27)},
    {"Ctrl+A", "\x01", code(1)},
    {"Ctrl+C", "\x03", code(3)},
    {"Ctrl+E", "\x05", code(5)},
    {"Ctrl+N", "\x0e", code(14)},
    {"Ctrl+R", "\x12", code(18)},
    {"Ctrl+Z", "\x1a", code(26)},
    {"Ctrl+\\", "\x1c", code(28)},
    {"Ctrl+]", "\x1d", code(29)},
    {"Ctrl+^", "\x1e", code(30)},
    {"Ctrl+_", "\x1f", code(31)},
    {"Ctrl+Space", "\0"sv, refused},
    {"a", "a", code('a')},
    {"Z", "Z", code('Z')},
    {"blank", " ", code(32)},
    {"~", "~", code('~')},
    {"é", "é", code(130)},
    {"☺", "☺", code(1)},
    {"no-break space", "\u00a0", code(255)},
    {"€", "€", refused},
    {"Up", "\x1b[A", named(KeyName::up)},
    {"Down", "\x1b[B", named(KeyName::down)},
    {"Right", "\x1b[C", named(KeyName::right)},
    {"Left", "\x1b[D", named(KeyName::left)},
    {"Home as ESC [1~", "\x1b[1~", named(KeyName::home)},
    {"End as ESC [4~", "\x1b[4~", named(KeyName::end)},
    {"Ins", "\x1b[2~", named(KeyName::insert)},
    {"Del", "\x1b[3~", named(KeyName::del)},
    {"PgUp", "\x1b[5~", refused},
    {"PgDn", "\x1b[6~", refused},
    {"F12", "\x1b[24~", refused},
    {"Alt+a",
     "\x1b"
     "a",
     refused},
    {"Alt+Backspace", "\x1b\x7f", refused},
});

TEST(KeyDecoderTest, DecodesWhatEveryTerminalSendsAlike) {
  for (const char* terminal : terminals) {
    for (const Sent& sent : sentByAll) {
      EXPECT_EQ(decodeOn(terminal, sent.bytes), showKey(sent.expected)) << sent.key << " on " << terminal;
    }
  }
}

// Where the terminals differ: xterm's own Home and End and modified keys (tmux
// and screen pass those on in xterm's form), keys in the application mode a
// program before may have left, the Linux console's function keys.
constexpr auto sentByOne = std::to_array<SentOn>({
    {"xterm-256color", {"Home", "\x1b[H", named(KeyName::home)}},
    {"xterm-256color", {"End", "\x1b[F", named(KeyName::end)}},
    {"xterm-256color", {"Up in application mode", "\x1bOA", named(KeyName::up)}},
    {"xterm-256color", {"Home in application mode", "\x1bOH", named(KeyName::home)}},
    {"xterm-256color", {"End in application mode", "\x1bOF", named(KeyName::end)}},
    {"xterm-256color", {"keypad Enter", "\x1bOM", code(13)}},
    {"xterm-256color", {"keypad 1", "\x1bOq", code('1')}},
    {"xterm-256color", {"Ctrl+Left", "\x1b[1;5D", named(KeyName::ctrlLeft)}},
    {"xterm-256color", {"Ctrl+Right", "\x1b[1;5C", named(KeyName::ctrlRight)}},
    {"xterm-256color", {"Ctrl+Home", "\x1b[1;5H", named(KeyName::ctrlHome)}},
    {"xterm-256color", {"Ctrl+End", "\x1b[1;5F", named(KeyName::ctrlEnd)}},
    {"xterm-256color", {"Ctrl+PgDn", "\x1b[6;5~", named(KeyName::ctrlPageDown)}},
    {"xterm-256color", {"Ctrl+Up", "\x1b[1;5A", refused}},
    {"xterm-256color", {"Ctrl+Del", "\x1b[3;5~", refused}},
    {"xterm-256color", {"Shift+Left", "\x1b[1;2D", named(KeyName::left)}},
    {"xterm-256color", {"Alt+Left", "\x1b[1;3D", refused}},
    {"xterm-256color", {"Shift+Tab", "\x1b[Z", refused}},
    {"xterm-256color", {"F1", "\x1bOP", refused}},
    {"xterm-256color", {"F5", "\x1b[15~", refused}},
    {"xterm-256color", {"Ctrl+Backspace, modifyOtherKeys", "\x1b[27;5;127~", code(127)}},
    {"xterm-256color", {"Ctrl+Backspace, CSI u", "\x1b[127;5u", code(127)}},
    {"xterm-256color", {"Ctrl+Enter, modifyOtherKeys", "\x1b[27;5;13~", code(10)}},
    {"xterm-256color", {"Ctrl+Shift+A, CSI u", "\x1b[65;6u", code(1)}},
    {"tmux-256color", {"Ctrl+Left", "\x1b[1;5D", named(KeyName::ctrlLeft)}},
    {"tmux-256color", {"Ctrl+Home", "\x1b[1;5H", named(KeyName::ctrlHome)}},
    {"tmux-256color", {"Ctrl+End", "\x1b[1;5F", named(KeyName::ctrlEnd)}},
    {"tmux-256color", {"Ctrl+PgDn", "\x1b[6;5~", named(KeyName::ctrlPageDown)}},
    {"tmux-256color", {"F1", "\x1bOP", refused}},
    {"tmux-256color", {"Shift+Tab", "\x1b[Z", refused}},
    {"screen-256color", {"Ctrl+Right", "\x1b[1;5C", named(KeyName::ctrlRight)}},
    {"screen-256color", {"Ctrl+End", "\x1b[1;5F", named(KeyName::ctrlEnd)}},
    {"screen-256color", {"F1", "\x1bOP", refused}},
    {"linux", {"F1", "\x1b[[A", refused}},
    {"linux", {"F5", "\x1b[[E", refused}},
    {"linux", {"F6", "\x1b[17~", refused}},
    {"linux", {"Shift+Tab", "\x1b\t", refused}},
    {"rxvt-unicode-256color", {"Home", "\x1b[7~", named(KeyName::home)}},
    {"rxvt-unicode-256color", {"Shift+Del", "\x1b[3$", named(KeyName::del)}},
    {"rxvt-unicode-256color", {"Shift+Up", "\x1b[a", named(KeyName::up)}},
    {"rxvt-unicode-256color", {"Ctrl+Left", "\x1bOd", named(KeyName::ctrlLeft)}},
    {"rxvt-unicode-256color", {"Ctrl+End", "\x1b[8^", named(KeyName::ctrlEnd)}},
    {"rxvt-unicode-256color", {"Ctrl+PgDn", "\x1b[6^", named(KeyName::ctrlPageDown)}},
    {"rxvt-unicode-256color", {"Ctrl+Del", "\x1b[3^", refused}},
    {"vt52",
     {"Up",
      "\x1b"
      "A",
      named(KeyName::up)}},
    {"vt52", {"keypad key", "\x1b?q", refused}},
    // Without a description the grammar alone decodes the keys.
    {"no-such-terminal", {"Ctrl+Left", "\x1b[1;5D", named(KeyName::ctrlLeft)}},
    {"no-such-terminal", {"Del", "\x1b[3~", named(KeyName::del)}},
});

TEST(KeyDecoderTest, DecodesWhatOneTerminalSendsItsOwnWay) {
  for (const auto& [terminal, sent] : sentByOne) {
    EXPECT_EQ(decodeOn(terminal, sent.bytes), showKey(sent.expected)) << sent.key << " on " << terminal;
  }
}

// A key string ends where the description says, even past a final or
// before one: the keys after it are typed as ever.
TEST(KeyDecoderTest, KeyStringsEndWhereTheDescriptionSays) {
  EXPECT_EQ(decodeOn("rxvt-unicode-256color", "\x1b[3$x"), "del, code 120");
  EXPECT_EQ(decodeOn("linux", "\x1b[[Ax\x1b[[E"), "refused, code 120, refused");
  // Bytes that start a key string but turn away from it are read by the
  // grammar: ESC [ [ is a whole sequence, and what follows it a key.
  EXPECT_EQ(decodeOn("linux", "\x1b[[Z"), "refused, code 90");
}

// The forms of xterm's modifiers and of the other sequences, on any terminal.
TEST(KeyDecoderTest, ReadsTheGrammarOfControlSequences) {
  const std::vector<Sent> table{
      {"Ctrl+Shift+Right", "\x1b[1;6C", named(KeyName::ctrlRight)},
      {"Meta+Left", "\x1b[1;9D", refused},
      {"modifier 0", "\x1b[1;0D", refused},
      {"a modifier beyond any key", "\x1b[1;17D", refused},
      {"Ctrl+Left, SS3 with the modifier alone", "\x1bO5D", named(KeyName::ctrlLeft)},
      {"Ctrl+End as ESC [8;5~", "\x1b[8;5~", named(KeyName::ctrlEnd)},
      {"Shift+Ins", "\x1b[2;2~", named(KeyName::insert)},
      {"Left as the C1 CSI",
       "\x9b"
       "D",
       named(KeyName::left)},
      {"Up as the C1 SS3",
       "\x8f"
       "A",
       named(KeyName::up)},
      {"Ctrl+Enter, CSI u", "\x1b[13;5u", code(10)},
      {"Ctrl+A by its code, CSI u", "\x1b[1u", code(1)},
      {"é by its code", "\x1b[233u", code(130)},
      {"a C1 control by its code", "\x1b[155u", refused},
      {"a private marker", "\x1b[?1D", refused},
      {"a sub-parameter", "\x1b[1:5D", refused},
      {"four parameters", "\x1b[1;5;1;1D", refused},
      {"keypad *", "\x1bOj", code('*')},
      {"keypad =", "\x1bOX", code('=')},
      {"Ctrl+keypad 1", "\x1bO5q", refused},
      {"a title ended by BEL", "\x1b]0;title\a", refused},
      {"a device control string ended by the C1 ST", "\x1bP1$r\x9c", refused},
      {"an OSC as one C1 byte",
       "\x9d"
       "0;title\x1b\\",
       refused},
      {"a mouse report", "\x1b[M !!", refused},
  };
  for (const Sent& sent : table) {
    EXPECT_EQ(decodeOn("xterm-256color", sent.bytes), showKey(sent.expected)) << sent.key;
  }
}

// A byte that has no place in a sequence ends it, refused, and is a key of
// its own; Esc twice is Alt+Esc, and what follows it a key.
TEST(KeyDecoderTest, ABrokenSequenceEndsBeforeTheByteThatBreaksIt) {
  EXPECT_EQ(decodeOn("xterm-256color", "\x1b[1;\r"), "refused, code 13");
  EXPECT_EQ(decodeOn("xterm-256color", "\x1bO\x7f"), "refused, code 8");
  EXPECT_EQ(decodeOn("xterm-256color", "\x1b]0;title\x1b[D"), "refused, left");
  EXPECT_EQ(decodeOn("xterm-256color", "\x1b\x1b"
                                       "a"),
            "refused, code 97");
  EXPECT_EQ(decodeOn("xterm-256color", "\x1b\x1b[D"), "refused");
}

// Latin-1 as a small table: é (E9) is in the PC set, ¤ (A4) is not.
TEST(KeyDecoderTest, ASingleByteCharsetTypesItsCharacters) {
  TypedCodes latin1{};
  for (std::size_t byte = 0x20; byte < 0x7f; ++byte) {
    latin1.at(byte) = static_cast<std::uint8_t>(byte);
  }
  latin1.at(0xe9) = 130;
  const auto decodeLatin1 = [&latin1](std::string_view bytes) {
    KeyDecoder decoder("xterm-256color", latin1);
    return showKeys(decode(decoder, bytes));
  };
  EXPECT_EQ(decodeLatin1("a\xe9"), "code 97, code 130");
  EXPECT_EQ(decodeLatin1("\xa4"), "refused");
  // Neither half of a UTF-8 character is one here.
  EXPECT_EQ(decodeLatin1("\xc3\xa9"), "refused, refused");
  EXPECT_EQ(decodeLatin1("\x1b\xe9x"), "refused, code 120");
  EXPECT_EQ(decodeLatin1("\x1b[1;5D\x7f\r\x01"), "ctrlLeft, code 8, code 13, code 1");
  EXPECT_EQ(decodeLatin1("\x9b"
                         "D"),
            "left");
  // Where the set has a character, the byte types it even in the C1 range.
  latin1.at(0x9b) = 162;
  EXPECT_EQ(decodeLatin1("\x9b"
                         "D"),
            "code 162, code 68");
}

TEST(KeyDecoderTest, KeepsTheOrderOfABurst) {
  EXPECT_EQ(decodeOn("xterm-256color", "h\xc3\xa9\x1b[D\x1b[2~\x7f\x1b[1;5F\r"),
            "code 104, code 130, left, insert, code 8, ctrlEnd, code 13");
}

TEST(KeyDecoderTest, TakesNoMoreOfALongBurstThanItHasRoomFor) {
  std::string pasted;
  for (int i = 0; i < 1000; ++i) {
    pasted += static_cast<char>('a' + i % 26);
  }
  KeyDecoder decoder("xterm-256color");
  std::string decoded;
  for (std::string_view rest = pasted; !rest.empty();) {
    const std::size_t room = decoder.room();
    ASSERT_GT(room, 0U);
    EXPECT_EQ(decoder.push(rest), std::min(room, rest.size()));
    rest.remove_prefix(std::min(room, rest.size()));
    while (const auto key = decoder.next()) {
      decoded += static_cast<char>(key->code);
    }
  }
  EXPECT_EQ(decoded, pasted);
}

// A key whose bytes come in two reads, the second within the wait for the rest.
TEST(KeyDecoderTest, WaitsForTheRestOfAKeyCutBetweenReads) {
  const std::vector<std::array<std::string_view, 2>> halves{
      {"\x1b", "[A"}, {"\x1b[1;5", "D"}, {"\x1b[3", "~"}, {"\xc3", "\xa9"}, {"\xe2\x98", "\xba"}};
  const std::vector<Key> expected{named(KeyName::up), named(KeyName::ctrlLeft), named(KeyName::del), code(130),
                                  code(1)};
  for (std::size_t i = 0; i < halves.size(); ++i) {
    KeyDecoder decoder("xterm-256color");
    decoder.push(halves[i][0]);
    EXPECT_FALSE(decoder.next().has_value()) << i;
    EXPECT_TRUE(decoder.waitingForRest()) << i;
    EXPECT_EQ(showKeys(decode(decoder, halves[i][1])), showKey(expected[i])) << i;
  }
}

// The wait outlasts the gaps inside a key that a 9600-baud link leaves
// (about a millisecond a byte) and stays under the tenth of a second where
// an operator starts to notice that Esc lags.
TEST(KeyDecoderTest, ALoneEscIsEscOnceTheWaitForMoreHasPassed) {
  KeyDecoder decoder("xterm-256color");
  decoder.push("\x1b");
  EXPECT_FALSE(decoder.next().has_value());
  EXPECT_TRUE(decoder.waitingForRest());
  EXPECT_GE(decoder.restWait(), std::chrono::milliseconds(10));
  EXPECT_LE(decoder.restWait(), std::chrono::milliseconds(100));
  EXPECT_EQ(showKey(decoder.force().value_or(refused)), "code 27");
  EXPECT_FALSE(decoder.next().has_value());
  EXPECT_FALSE(decoder.waitingForRest());
}

// The rest of a cut-off sequence is not typed as text, and what follows it
// decodes as usual.
TEST(KeyDecoderTest, ASequenceCutOffIsOneRefusedKey) {
  const std::vector<std::string_view> cutOff{"\x1b[", "\x1b[1;5", "\x1bO", "\x1bP12", "\x1b[M !"};
  for (const std::string_view bytes : cutOff) {
    KeyDecoder decoder("xterm-256color");
    EXPECT_EQ(showKeys(decode(decoder, bytes)), "refused") << ::testing::PrintToString(bytes);
    EXPECT_EQ(showKeys(decode(decoder, "x")), "code 120") << ::testing::PrintToString(bytes);
  }
}

TEST(KeyDecoderTest, MalformedBytesGiveRefusedKeysAndNeverText) {
  const std::vector<Sent> malformed{
      {"a byte UTF-8 never uses", "\xff", refused},
      {"a lead byte without its continuation", "\xc3", refused},
      {"an encoded surrogate", "\xed\xa0\x80", refused},
      {"a code point beyond Unicode", "\xf4\x90\x80\x80", refused},
      {"an unknown CSI", "\x1b[99z", refused},
      {"a parameter too large for any number", "\x1b[99999999999999999999~", refused},
      {"a device control string", "\x1bP1$r\x1b\\", refused},
  };
  for (const Sent& sent : malformed) {
    EXPECT_EQ(decodeOn("xterm-256color", sent.bytes), showKey(sent.expected)) << sent.key;
  }
  // The character after a broken one is still typed.
  EXPECT_EQ(decodeOn("xterm-256color", "\xc3("), "refused, code 40");
}

// However long, a sequence is one refused key and none of it is typed as
// text: to its final or terminator, or up to the key that interrupts it.
TEST(KeyDecoderTest, ASequenceLongerThanTheDecoderHoldsIsOneRefusedKey) {
  const std::string parameters(1000, '1');
  const std::string title(1000, 'a');
  struct Endless {
    const char* what;
    std::string bytes;
    Key after;
  };
  const std::vector<Endless> endless{
      {"parameters", "\x1b[" + parameters + "~x", code('x')},
      {"parameters and intermediates", "\x1b[" + parameters + " $~x", code('x')},
      {"parameters cut by Enter", "\x1b[" + parameters + "\r", code(13)},
      {"a title ended by ST", "\x1b]0;" + title + "\x1b\\x", code('x')},
      {"a title ended by BEL", "\x1b]0;" + title + "\ax", code('x')},
      {"a title cut by a key", "\x1b]0;" + title + "\x1b[D", named(KeyName::left)},
      {"a device control string", "\x1bP" + title + "\x9cx", code('x')},
  };
  for (const Endless& sent : endless) {
    KeyDecoder decoder("xterm-256color");
    EXPECT_EQ(showKeys(decode(decoder, sent.bytes)), "refused, " + showKey(sent.after)) << sent.what;
  }
}

TEST(KeyDecoderTest, ASequenceLongerThanTheDecoderHoldsCutOffIsOneRefusedKey) {
  KeyDecoder decoder("xterm-256color");
  const std::string endless = "\x1b[" + std::string(1000, '1');
  for (std::string_view rest = endless; !rest.empty();) {
    ASSERT_GT(decoder.room(), 0U);
    rest.remove_prefix(decoder.push(rest));
    EXPECT_FALSE(decoder.next().has_value());
    EXPECT_TRUE(decoder.waitingForRest());
  }
  EXPECT_EQ(showKey(decoder.force().value_or(code(0))), "refused");
  // What comes after the wait for the rest has passed is new typing.
  EXPECT_EQ(showKeys(decode(decoder, "1x")), "code 49, code 120");
}

// The answers to the start-up's queries come among the keys typed meanwhile:
// they are taken out whole, in order, and the keys stay as they were typed.
TEST(KeyDecoderTest, TakesTheTerminalsAnswersOutOfTheKeys) {
  KeyDecoder decoder("xterm-256color");
  const std::string_view colour = "\x1b]4;3;rgb:cdcd/cdcd/0000\x1b\\";
  const std::string_view background = "\x1b]11;rgb:0000/0000/0000\a";
  const std::string_view attributes = "\x1b[?64;1;2;6;22c";
  const std::string eightBit = "\x9d"
                               "10;rgb:ff/ff/ff\x9c";
  EXPECT_EQ(showKeys(decode(decoder, "a" + std::string(colour) + "b" + std::string(background) + "\x1b[D" + eightBit +
                                         std::string(attributes) + "c")),
            "code 97, code 98, left, code 99");
  std::vector<std::string> answers;
  while (const auto answer = decoder.takeAnswer()) {
    answers.push_back(*answer);
  }
  EXPECT_EQ(answers, (std::vector<std::string>{std::string(colour), std::string(background), eightBit,
                                               std::string(attributes)}));
}

// An answer cut off, one longer than the decoder holds, or one of nonsense
// is neither typed nor refused with a beep; other strings still are refused.
TEST(KeyDecoderTest, AStrayAnswerIsNoKeyAtAll) {
  struct Stray {
    const char* what;
    std::string bytes;
    const char* keys;
  };
  const std::vector<Stray> strays{
      {"a colour cut off", "\x1b]4;3;rgb:cdcd/cd", ""},
      {"device attributes cut off", "\x1b[?1;2", ""},
      {"device attributes cut off by the next answer", "\x1b[?1;2\x1b]11;rgb:0/0/0\ax", "code 120"},
      {"a colour of nonsense", "\x1b]4;999;rgb:zz/zz/zz\x1b\\x", "code 120"},
      {"a colour longer than any", "\x1b]4;1;" + std::string(1000, 'f') + "\x1b\\x", "code 120"},
      {"the foreground interrupted by a key", "\x1b]10;rgb:00\x1b[D", "left"},
      {"another report", "\x1b[?1;2$yx", "refused, code 120"},
      {"a title", "\x1b]0;title\ax", "refused, code 120"},
  };
  for (const Stray& stray : strays) {
    KeyDecoder decoder("xterm-256color");
    EXPECT_EQ(showKeys(decode(decoder, stray.bytes)), stray.keys) << stray.what;
    EXPECT_EQ(showKeys(decode(decoder, "y")), "code 121") << stray.what;
  }
}

// Nobody takes the answers once the start-up is over; they are kept no longer.
TEST(KeyDecoderTest, KeepsOnlyAFewAnswers) {
  KeyDecoder decoder("xterm-256color");
  std::string answers;
  for (int i = 0; i < 100; ++i) {
    answers += "\x1b]4;" + std::to_string(i % 16) + ";rgb:00/00/00\a";
    decode(decoder, answers);
    answers.clear();
  }
  int kept = 0;
  while (decoder.takeAnswer()) {
    ++kept;
  }
  EXPECT_GE(kept, 20) << "a whole round of answers";
  EXPECT_LT(kept, 100);
}

} // namespace
} // namespace colorsetup
