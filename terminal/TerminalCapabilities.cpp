#include "terminal/TerminalCapabilities.h"

#include "terminal/Terminal.h"
#include "terminal/escapeText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <curses.h>
#include <limits>
#include <term.h>
#include <unistd.h>
#include <utility>

namespace colorsetup {

namespace {

// Delays such as "$<5>" are for real serial lines; a terminal emulator would
// only show them as text.
std::string withoutPadding(std::string text) {
  // Searching again from the same start is right because the erase closes the gap: in "a$<5>b",
  // start is 1 and end is 4, so four bytes go and "ab" remains.
  for (auto start = text.find("$<"); start != std::string::npos; start = text.find("$<", start)) {
    const auto end = text.find('>', start);
    if (end == std::string::npos) {
      // A "$<" that is never closed stays as text, with whatever follows it.
      break;
    }
    text.erase(start, end - start + 1);
  }
  return text;
}

// A string capability as the library's current terminal holds it, padding
// included; empty where it has none. The library answers (char*)-1 for a
// name that is not a string capability.
std::string terminfoString(const char* value) {
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) { // NOLINT(performance-no-int-to-ptr)
    return {};
  }
  return value;
}

// Looked up by name: only the names a description adds need it, the
// standard ones are read where the loaded entry holds them.
std::string addedString(const char* name) {
  return terminfoString(tigetstr(name));
}

// No real terminal needs more; a crafted description could make the
// sequences the program sends, the one a fatal signal sends among them, as
// long as it likes.
constexpr std::size_t capabilityLengthLimit = 256;

// Carries the capability's name and length up to readDescription, which knows the terminal's name
// for the message. The pointer has to outlive the throw; the callers pass string literals.
struct OverlongCapability {
  const char* name;
  std::size_t length;
};

// `name` is only for the message where `value` is too long.
std::string stringCapability(const char* name, const char* value) {
  std::string text = terminfoString(value);
  if (text.size() > capabilityLengthLimit) {
    throw OverlongCapability{name, text.size()};
  }
  return withoutPadding(std::move(text));
}

std::string addedCapability(const char* name) {
  return stringCapability(name, tigetstr(name));
}

// The library's current terminal is put back however the reading ends.
class LoadedDescription {
public:
  explicit LoadedDescription(TERMINAL* previous) : previous_(previous) {}
  // set_curterm puts the previous terminal back and returns the one it replaces, which is then
  // freed; in this order cur_term never points at a freed entry.
  ~LoadedDescription() { del_curterm(set_curterm(previous_)); }
  LoadedDescription(const LoadedDescription&) = delete;
  LoadedDescription& operator=(const LoadedDescription&) = delete;
  LoadedDescription(LoadedDescription&&) = delete;
  LoadedDescription& operator=(LoadedDescription&&) = delete;

private:
  TERMINAL* previous_;
};

// Makes the description of `terminalName` (nullptr for $TERM) the library's
// current terminal while `read` runs, and puts the one before back however
// `read` ends. False, with setupterm's status, where there is none.
template <typename Read> bool readingDescription(const char* terminalName, int& status, Read read) {
  TERMINAL* previous = cur_term;
  if (setupterm(terminalName, STDOUT_FILENO, &status) != OK) {
    return false;
  }
  const LoadedDescription loaded(previous);
  read();
  return true;
}

// The mouse's is the start of its reports, not a key.
bool isKeyName(std::string_view name) {
  return name.starts_with('k') && name != "kmous";
}

void addKey(std::vector<KeyCapability>& keys, const char* name, const char* value) {
  if (std::string bytes = terminfoString(value); !bytes.empty()) {
    keys.push_back({name, std::move(bytes)});
  }
}

constexpr std::size_t keysReserved = 150;

// Read where the loaded entry holds them: the standard ones in the order of
// strnames, then those the description adds, such as kLFT5 for Ctrl+Left,
// whose names the library lists after the added flags' and numbers'. Keys
// are only read, never sent: their strings stay as the description has them.
std::vector<KeyCapability> loadedKeys() {
  const TERMTYPE& loaded = cur_term->type;
  const auto standard = static_cast<std::size_t>(loaded.num_Strings - loaded.ext_Strings);
  std::vector<KeyCapability> keys;
  // The standard names hold 150 keys; grown one by one, the strings
  // would be moved again and again.
  keys.reserve(keysReserved + loaded.ext_Strings);
  // NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic): the library's arrays
  for (std::size_t i = 0; i < standard && strnames[i] != nullptr; ++i) {
    if (isKeyName(strnames[i])) {
      addKey(keys, strnames[i], loaded.Strings[i]);
    }
  }
  const std::size_t firstName = loaded.ext_Booleans + loaded.ext_Numbers;
  for (std::size_t i = 0; i < loaded.ext_Strings; ++i) {
    if (const char* name = loaded.ext_Names[firstName + i]; isKeyName(name)) {
      addKey(keys, name, loaded.Strings[standard + i]);
    }
  }
  // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)
  return keys;
}

// tigetflag answers -1 for a name that is not a boolean capability and 0 for an absent one, so
// only a positive answer counts.
bool flagCapability(const char* name) {
  return tigetflag(name) > 0;
}

// RGB may be given as a flag, a number or a string.
bool anyCapability(const char* name) {
  return flagCapability(name) || tigetnum(name) > 0 || !addedCapability(name).empty();
}

// An operating system command with its number: ESC ] or OSC, then a digit.
bool isNumberedOsc(const std::string& sequence) {
  const std::size_t digitAt = sequence.starts_with("\x1b]") ? 2 : sequence.starts_with('\x9d') ? 1 : 0;
  return digitAt != 0 && sequence.size() > digitAt && sequence[digitAt] >= '0' && sequence[digitAt] <= '9';
}

// A title, a colour, the cursor's colour or the clipboard set by OSC.
bool loadedReadsControlStrings() {
  if (flagCapability("XT")) {
    return true;
  }
  const std::array standard{from_status_line, initialize_color, orig_colors};
  const std::array added{"Cs", "Cr", "Ms"};
  return std::ranges::any_of(standard, [](const char* value) { return isNumberedOsc(terminfoString(value)); }) ||
         std::ranges::any_of(added, [](const char* name) { return isNumberedOsc(addedString(name)); });
}

// The loaded entry's own numbers stop at 32767: a direct-colour entry's
// millions of colours are asked for by name, which the library searches for
// among all the numbers' names.
int loadedColorCount() {
  return max_colors < std::numeric_limits<short>::max() ? max_colors : tigetnum("colors");
}

TerminfoColors loadedColors(const std::string& name, int colorCount) {
  return {colorCount, anyCapability("RGB"), flagCapability("Tc"),
          !addedCapability("setrgbf").empty() && !addedCapability("setrgbb").empty(), isScreenEntry(name)};
}

TerminalCapabilities readLoadedDescription() {
  TerminalCapabilities capabilities;
  capabilities.cursorAddress = stringCapability("cup", cursor_address);
  capabilities.columnAddress = stringCapability("hpa", column_address);
  capabilities.rowAddress = stringCapability("vpa", row_address);
  capabilities.cursorHome = stringCapability("home", cursor_home);
  capabilities.carriageReturn = stringCapability("cr", carriage_return);
  capabilities.cursorLeft = stringCapability("cub1", cursor_left);
  capabilities.cursorLeftBy = stringCapability("cub", parm_left_cursor);
  capabilities.cursorRight = stringCapability("cuf1", cursor_right);
  capabilities.cursorRightBy = stringCapability("cuf", parm_right_cursor);
  capabilities.cursorUp = stringCapability("cuu1", cursor_up);
  capabilities.cursorUpBy = stringCapability("cuu", parm_up_cursor);
  capabilities.cursorDownBy = stringCapability("cud", parm_down_cursor);
  capabilities.clearToLineEnd = stringCapability("el", clr_eol);
  capabilities.clearToEnd = stringCapability("ed", clr_eos);
  capabilities.eraseCharacters = stringCapability("ech", erase_chars);
  capabilities.scrollRegion = stringCapability("csr", change_scroll_region);
  capabilities.scrollForward = stringCapability("ind", scroll_forward);
  capabilities.scrollForwardBy = stringCapability("indn", parm_index);
  capabilities.deleteLine = stringCapability("dl1", delete_line);
  capabilities.deleteLines = stringCapability("dl", parm_delete_line);
  capabilities.insertLine = stringCapability("il1", insert_line);
  capabilities.insertLines = stringCapability("il", parm_insert_line);
  capabilities.repeatCharacter = stringCapability("rep", repeat_char);
  capabilities.foreground = stringCapability("setaf", set_a_foreground);
  capabilities.background = stringCapability("setab", set_a_background);
  capabilities.resetAttributes = stringCapability("sgr0", exit_attribute_mode);
  capabilities.blink = stringCapability("blink", enter_blink_mode);
  capabilities.bold = stringCapability("bold", enter_bold_mode);
  capabilities.clearScreen = stringCapability("clear", clear_screen);
  capabilities.hideCursor = stringCapability("civis", cursor_invisible);
  capabilities.normalCursor = stringCapability("cnorm", cursor_normal);
  capabilities.visibleCursor = stringCapability("cvvis", cursor_visible);
  capabilities.cursorShape = addedCapability("Ss");
  capabilities.audibleBell = stringCapability("bel", bell);
  capabilities.colors = loadedColorCount();
  capabilities.autoMargins = auto_right_margin > 0;
  capabilities.eatsNewline = eat_newline_glitch > 0;
  capabilities.backColorErase = back_color_erase > 0;
  capabilities.keys = loadedKeys();
  return capabilities;
}

constexpr std::size_t longestTerminalName = 255;

std::string describe(const char* terminalName) {
  if (terminalName != nullptr) {
    return terminalName;
  }
  const char* fromEnvironment = std::getenv("TERM"); // NOLINT(concurrency-mt-unsafe): one thread
  return fromEnvironment != nullptr ? fromEnvironment : "";
}

// The test for fewer than 8 colours also catches the negative number tigetnum gives when the entry
// states none.
void requireUsable(const TerminalCapabilities& capabilities, const std::string& name) {
  if (capabilities.cursorAddress.empty()) {
    throw TerminalUnavailable("the terminal \"" + name + "\" cannot move its cursor to a given place");
  }
  if (capabilities.colors < 8 || capabilities.foreground.empty() || capabilities.background.empty()) {
    throw TerminalUnavailable("the terminal \"" + name + "\" cannot show colours");
  }
}

// `name` is the terminal's name as TERM gives it, `shownName` as messages show it.
TerminalCapabilities readDescription(const std::string& name, const std::string& shownName,
                                     const ColorEnvironment& environment, ColorMode requested) {
  try {
    TerminalCapabilities capabilities = readLoadedDescription();
    const TerminfoColors colors = loadedColors(name, capabilities.colors);
    capabilities.directColor = colors.rgbFlag || colors.countsRgb();
    capabilities.colorMode = chooseColorMode(requested, colors, environment).mode;
    capabilities.describedColors = colors;
    capabilities.readsControlStrings = loadedReadsControlStrings();
    return capabilities;
  } catch (const OverlongCapability& overlong) {
    throw TerminalUnavailable("the terminal \"" + shownName + "\" has a " + overlong.name + " of " +
                              std::to_string(overlong.length) + " bytes, more than " +
                              std::to_string(capabilityLengthLimit));
  }
}

// Where the conversion of a number or string formatted with flags, a width
// or a precision ("%:-3d", "%03d") stands, from just past its '%'; `at`
// itself where there are none.
std::size_t conversionAt(std::string_view capability, std::size_t at) {
  std::size_t end = at;
  // After a colon '-' and '+' are flags, not arithmetic.
  const std::string_view flags = capability[at] == ':' ? ":-+# " : "# ";
  while (end < capability.size() && flags.find(capability[end]) != std::string_view::npos) {
    ++end;
  }
  while (end < capability.size() &&
         (std::isdigit(static_cast<unsigned char>(capability[end])) != 0 || capability[end] == '.')) {
    ++end;
  }
  return end;
}

} // namespace

TerminalCapabilities loadCapabilities(const char* terminalName, const ColorEnvironment& environment,
                                      ColorMode requested) {
  const std::string rawName = describe(terminalName);
  const std::string name = escapeText(rawName);
  if (name.empty()) {
    throw TerminalUnavailable("TERM is not set, so the type of terminal is unknown");
  }
  // No terminal's name is longer than a file's name may be; of a longer one
  // the library says only that it finds no database.
  if (rawName.size() > longestTerminalName) {
    throw TerminalUnavailable("the TERM value is not usable: " + std::to_string(rawName.size()) +
                              " bytes, more than a terminal's name can have");
  }
  int status = 0;
  TerminalCapabilities capabilities;
  if (!readingDescription(terminalName, status,
                          [&] { capabilities = readDescription(rawName, name, environment, requested); })) {
    throw TerminalUnavailable(status < 0 ? "the terminfo database cannot be found"
                                         : "the terminal type \"" + name + "\" is unknown");
  }
  requireUsable(capabilities, name);
  return capabilities;
}

std::vector<KeyCapability> loadKeyCapabilities(const char* terminalName) {
  std::vector<KeyCapability> keys;
  int status = 0;
  readingDescription(terminalName, status, [&keys] { keys = loadedKeys(); });
  return keys;
}

bool hasDescription(const std::string& terminalName) {
  int status = 0;
  return readingDescription(terminalName.c_str(), status, [] {});
}

// Every capability the program fills takes at most two parameters; one more
// than it reads is ignored.
std::string withParameters(const std::string& capability, int first, int second) {
  const char* filled = tiparm(capability.c_str(), first, second);
  return filled != nullptr ? filled : "";
}

bool keepsStaticVariables(std::string_view capability) {
  for (std::size_t at = capability.find('%'); at != std::string_view::npos && at + 2 < capability.size();
       at = capability.find('%', at + 2)) {
    const char operation = capability[at + 1];
    if ((operation == 'P' || operation == 'g') && std::isupper(static_cast<unsigned char>(capability[at + 2])) != 0) {
      return true;
    }
  }
  return false;
}

std::size_t fewestBytesFilled(std::string_view capability) {
  std::size_t bytes = 0;
  for (std::size_t at = 0; at < capability.size(); ++at) {
    if (capability[at] != '%') {
      ++bytes;
      continue;
    }
    if (++at == capability.size()) {
      break;
    }
    switch (capability[at]) {
    case '?':
      return 0;
    case '%': // itself
    case 'd': // a number, in one digit at least
    case 'o':
    case 'x':
    case 'X':
      ++bytes;
      break;
    case 'p': // a parameter, variable or character pushed: nothing sent
    case 'P':
    case 'g':
      ++at;
      break;
    case '\'':
      at += 2;
      break;
    case '{':
      at = capability.find('}', at);
      if (at == std::string_view::npos) {
        return bytes;
      }
      break;
    default: // arithmetic, %i, %c and %s, and a number with flags or a width, counted as nothing
      at = conversionAt(capability, at);
      break;
    }
  }
  return bytes;
}

// Counts what arrives after the terminal driver's output settings: where a line feed becomes
// return and line feed, the 4 bytes of "a\nb\n" count as 6.
std::size_t bytesReceived(const TerminalCapabilities& capabilities, std::string_view bytes) {
  const bool doubled = capabilities.lineFeed == LineFeed::toNextRowStart;
  return bytes.size() + (doubled ? static_cast<std::size_t>(std::ranges::count(bytes, '\n')) : 0);
}

// Terminal builds this ahead of time, so its fatal signal handler only has to write finished
// bytes. Capabilities that are empty add nothing.
std::string restoringSequence(const TerminalCapabilities& capabilities) {
  std::string sequence = capabilities.normalCursor;
  if (!capabilities.cursorShape.empty()) {
    sequence += withParameters(capabilities.cursorShape, 0);
  }
  return sequence + capabilities.resetAttributes;
}

ColorChoice useAnswers(TerminalCapabilities& capabilities, ColorMode requested, const TerminalAnswers& answers) {
  const ColorChoice choice =
      chooseColorMode(requested, capabilities.describedColors, processColorEnvironment(), answers);
  capabilities.colorMode = choice.mode;
  capabilities.blackDefaultBackground = hasBlackBackground(answers);
  return choice;
}

} // namespace colorsetup
