#include "terminal/TerminalCapabilities.h"

#include "terminal/Terminal.h"
#include "terminal/escapeText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <curses.h>
#include <functional>
#include <term.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace colorsetup {

namespace {

// Delays such as "$<5>" are for real serial lines; a terminal emulator would
// only show them as text.
std::string withoutPadding(std::string text) {
  for (auto start = text.find("$<"); start != std::string::npos; start = text.find("$<", start)) {
    const auto end = text.find('>', start);
    if (end == std::string::npos) {
      break;
    }
    text.erase(start, end - start + 1);
  }
  return text;
}

// A string capability of the library's current terminal as its description
// holds it, padding included; empty where it has none.
std::string terminfoString(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr answers (char*)-1 for a name that is not a string capability.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) { // NOLINT(performance-no-int-to-ptr)
    return {};
  }
  return value;
}

// No real terminal needs more; a crafted description could make the
// sequences the program sends, the one a fatal signal sends among them, as
// long as it likes.
constexpr std::size_t capabilityLengthLimit = 256;

struct OverlongCapability {
  const char* name;
  std::size_t length;
};

std::string stringCapability(const char* name) {
  std::string value = terminfoString(name);
  if (value.size() > capabilityLengthLimit) {
    throw OverlongCapability{name, value.size()};
  }
  return withoutPadding(std::move(value));
}

// The library's current terminal is put back however the reading ends.
class LoadedDescription {
public:
  explicit LoadedDescription(TERMINAL* previous) : previous_(previous) {}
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
bool readingDescription(const char* terminalName, int& status, const std::function<void()>& read) {
  TERMINAL* previous = cur_term;
  if (setupterm(terminalName, STDOUT_FILENO, &status) != OK) {
    return false;
  }
  const LoadedDescription loaded(previous);
  read();
  return true;
}

// The standard names first, then those the description adds, such as kLFT5
// for Ctrl+Left: the library lists the added ones for reading only, numbers
// and flags before strings. The mouse's is the start of its reports, not a key.
std::vector<std::string_view> keyCapabilityNames() {
  std::vector<std::string_view> names;
  for (std::size_t i = 0; strnames[i] != nullptr; ++i) {
    names.emplace_back(strnames[i]);
  }
  const TERMTYPE& loaded = cur_term->type;
  const std::size_t firstString = loaded.ext_Booleans + loaded.ext_Numbers;
  for (std::size_t i = 0; i < loaded.ext_Strings; ++i) {
    names.emplace_back(loaded.ext_Names[firstString + i]); // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
  }
  std::erase_if(names, [](std::string_view name) { return !name.starts_with('k') || name == "kmous"; });
  return names;
}

// Keys are only read, never sent: their strings stay as the description has
// them.
std::vector<KeyCapability> loadedKeys() {
  std::vector<KeyCapability> keys;
  for (const std::string_view name : keyCapabilityNames()) {
    const std::string owned(name);
    if (std::string bytes = terminfoString(owned.c_str()); !bytes.empty()) {
      keys.push_back({owned, std::move(bytes)});
    }
  }
  return keys;
}

bool flagCapability(const char* name) {
  return tigetflag(name) > 0;
}

// RGB may be given as a flag, a number or a string.
bool anyCapability(const char* name) {
  return flagCapability(name) || tigetnum(name) > 0 || !stringCapability(name).empty();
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
  return std::ranges::any_of(std::array{"tsl", "initc", "oc", "Cs", "Cr", "Ms"},
                             [](const char* name) { return isNumberedOsc(terminfoString(name)); });
}

TerminfoColors loadedColors(const std::string& name) {
  return {tigetnum("colors"), anyCapability("RGB"), flagCapability("Tc"),
          !stringCapability("setrgbf").empty() && !stringCapability("setrgbb").empty(), isScreenEntry(name)};
}

TerminalCapabilities readLoadedDescription() {
  TerminalCapabilities capabilities;
  capabilities.cursorAddress = stringCapability("cup");
  capabilities.columnAddress = stringCapability("hpa");
  capabilities.rowAddress = stringCapability("vpa");
  capabilities.cursorHome = stringCapability("home");
  capabilities.carriageReturn = stringCapability("cr");
  capabilities.cursorLeft = stringCapability("cub1");
  capabilities.cursorLeftBy = stringCapability("cub");
  capabilities.cursorRight = stringCapability("cuf1");
  capabilities.cursorRightBy = stringCapability("cuf");
  capabilities.cursorUp = stringCapability("cuu1");
  capabilities.cursorUpBy = stringCapability("cuu");
  capabilities.cursorDownBy = stringCapability("cud");
  capabilities.clearToLineEnd = stringCapability("el");
  capabilities.clearToEnd = stringCapability("ed");
  capabilities.eraseCharacters = stringCapability("ech");
  capabilities.scrollRegion = stringCapability("csr");
  capabilities.scrollForward = stringCapability("ind");
  capabilities.scrollForwardBy = stringCapability("indn");
  capabilities.deleteLine = stringCapability("dl1");
  capabilities.deleteLines = stringCapability("dl");
  capabilities.insertLine = stringCapability("il1");
  capabilities.insertLines = stringCapability("il");
  capabilities.repeatCharacter = stringCapability("rep");
  capabilities.foreground = stringCapability("setaf");
  capabilities.background = stringCapability("setab");
  capabilities.resetAttributes = stringCapability("sgr0");
  capabilities.blink = stringCapability("blink");
  capabilities.bold = stringCapability("bold");
  capabilities.clearScreen = stringCapability("clear");
  capabilities.hideCursor = stringCapability("civis");
  capabilities.normalCursor = stringCapability("cnorm");
  capabilities.visibleCursor = stringCapability("cvvis");
  capabilities.cursorShape = stringCapability("Ss");
  capabilities.audibleBell = stringCapability("bel");
  capabilities.colors = tigetnum("colors");
  capabilities.autoMargins = flagCapability("am");
  capabilities.eatsNewline = flagCapability("xenl");
  capabilities.backColorErase = flagCapability("bce");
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
    const TerminfoColors colors = loadedColors(name);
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

// Enough for every place of an 80x25 screen; a huge window formats the rest
// afresh rather than holding them all.
constexpr std::size_t formattedPerCapabilityLimit = 4096;

std::uint64_t parameterKey(int first, int second) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(first)) << 32U | static_cast<std::uint32_t>(second);
}

// A static variable (%P and %g with a capital) outlives the call, so the
// result may depend on the calls before.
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

// Every capability the program fills takes at most two parameters; one more
// than it reads is ignored.
std::string formatted(const std::string& capability, int first, int second) {
  const char* filled = tiparm(capability.c_str(), first, second);
  return filled != nullptr ? filled : "";
}

// The painter weighs every move and colour it might send, mostly with the same
// few parameters, and tiparm is slow: each capability is formatted once per
// set of parameters.
struct FormattedCapability {
  std::string text;
  bool keepsStaticVariables = false; // then nothing is kept
  std::unordered_map<std::uint64_t, std::string> byParameters;
};

// The same few capabilities come thousands of times in one screen, each from
// the one string the description holds: found by that string's address, and
// by its text only to make sure it is still the same, they cost one
// comparison instead of a search among all their texts. A string that takes
// the place of another starts its entry afresh.
constexpr std::size_t cachedCapabilitiesLimit = 64;

FormattedCapability& formattedCache(const std::string& capability) {
  static std::unordered_map<const std::string*, FormattedCapability> known;
  auto entry = known.find(&capability);
  if (entry != known.end() && entry->second.text == capability) {
    return entry->second;
  }
  if (entry == known.end() && known.size() >= cachedCapabilitiesLimit) {
    known.clear();
  }
  FormattedCapability& cache = known[&capability];
  cache = FormattedCapability{capability, keepsStaticVariables(capability), {}};
  return cache;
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

std::string withParameters(const std::string& capability, int first, int second) {
  FormattedCapability& cache = formattedCache(capability);
  const auto key = parameterKey(first, second);
  if (const auto found = cache.byParameters.find(key); found != cache.byParameters.end()) {
    return found->second;
  }
  std::string filled = formatted(capability, first, second);
  if (!cache.keepsStaticVariables && cache.byParameters.size() < formattedPerCapabilityLimit) {
    cache.byParameters.emplace(key, filled);
  }
  return filled;
}

std::size_t bytesReceived(const TerminalCapabilities& capabilities, std::string_view bytes) {
  const bool doubled = capabilities.lineFeed == LineFeed::toNextRowStart;
  return bytes.size() + (doubled ? static_cast<std::size_t>(std::ranges::count(bytes, '\n')) : 0);
}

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
