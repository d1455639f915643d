#include "terminal/terminalQueries.h"

#include <algorithm>
#include <charconv>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/kd.h>
#endif

namespace colorsetup {

namespace {

// ST rather than BEL ends them: a BEL where no terminal takes the query would ring.
constexpr std::string_view stringTerminator = "\x1b\\";

std::string colorQuery(std::string_view what) {
  return "\x1b]" + std::string(what) + ";?" + std::string(stringTerminator);
}

// Introducer and terminator off: ESC ] or OSC before, BEL, ST or ESC \ after.
std::optional<std::string_view> commandOf(std::string_view answer) {
  if (answer.starts_with("\x1b]")) {
    answer.remove_prefix(2);
  } else if (answer.starts_with("\x9d")) {
    answer.remove_prefix(1);
  } else {
    return std::nullopt;
  }
  for (const std::string_view end : {"\a", "\x1b\\", "\x9c"}) {
    if (answer.ends_with(end)) {
      return answer.substr(0, answer.size() - end.size());
    }
  }
  return std::nullopt;
}

// Up to four hex digits, scaled to 0..255 as X11 scales them.
std::optional<int> channelOf(std::string_view digits) {
  unsigned value = 0;
  const char* end = digits.data() + digits.size();
  if (digits.empty() || digits.size() > 4 || std::from_chars(digits.data(), end, value, 16).ptr != end) {
    return std::nullopt;
  }
  const unsigned largest = (1U << (4 * digits.size())) - 1;
  return static_cast<int>((value * 255 + largest / 2) / largest);
}

// "rgb:RRRR/GGGG/BBBB", with one to four digits a channel.
std::optional<Rgb> rgbOf(std::string_view text) {
  if (!text.starts_with("rgb:")) {
    return std::nullopt;
  }
  text.remove_prefix(4);
  std::array<int, 3> channels{};
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const std::size_t slash = i + 1 < channels.size() ? text.find('/') : text.size();
    const auto channel = slash == std::string_view::npos ? std::nullopt : channelOf(text.substr(0, slash));
    if (!channel) {
      return std::nullopt;
    }
    channels.at(i) = *channel;
    text.remove_prefix(std::min(slash + 1, text.size()));
  }
  return Rgb{channels[0], channels[1], channels[2]};
}

std::optional<int> numberOf(std::string_view digits) {
  int value = 0;
  const char* end = digits.data() + digits.size();
  if (digits.empty() || std::from_chars(digits.data(), end, value).ptr != end) {
    return std::nullopt;
  }
  return value;
}

void takePaletteEntry(std::string_view entryAndColor, TerminalAnswers& answers) {
  const std::size_t semicolon = entryAndColor.find(';');
  const auto entry = numberOf(entryAndColor.substr(0, semicolon));
  const auto rgb = semicolon == std::string_view::npos ? std::nullopt : rgbOf(entryAndColor.substr(semicolon + 1));
  if (!entry || !rgb) {
    return;
  }
  if (*entry >= 0 && *entry < static_cast<int>(answers.ownColors.size())) {
    answers.ownColors.at(static_cast<std::size_t>(*entry)) = rgb;
  } else if (*entry == probedPaletteEntry) {
    answers.palette256 = true;
  }
}

void takeColorCommand(std::string_view command, TerminalAnswers& answers) {
  if (command.starts_with("4;")) {
    takePaletteEntry(command.substr(2), answers);
  } else if (command.starts_with("10;")) {
    answers.foreground = rgbOf(command.substr(3));
  } else if (command.starts_with("11;")) {
    answers.background = rgbOf(command.substr(3));
  }
}

// CSI ? Ps ; ... c
bool isDeviceAttributes(std::string_view answer) {
  const bool introduced = answer.starts_with("\x1b[?") || answer.starts_with("\x9b?");
  return introduced && answer.ends_with('c');
}

// Only a virtual console knows its keyboard's type.
bool onLinuxConsole([[maybe_unused]] int fd) {
#ifdef __linux__
  char type = 0;
  return ioctl(fd, KDGKBTYPE, &type) == 0; // NOLINT(cppcoreguidelines-pro-type-vararg)
#else
  return false;
#endif
}

bool sameTerminal(int inputFd, int outputFd) {
  struct stat input {};
  struct stat output {};
  return fstat(inputFd, &input) == 0 && fstat(outputFd, &output) == 0 && S_ISCHR(input.st_mode) &&
         S_ISCHR(output.st_mode) && input.st_rdev == output.st_rdev;
}

} // namespace

std::string_view reasonNotToAsk(bool readsControlStrings, ColorMode requested, int inputFd, int outputFd) {
  if (requested != ColorMode::automatic) {
    return "a colour mode was given with --color-mode";
  }
  if (onLinuxConsole(outputFd)) {
    return "the Linux console shows the text of control strings it does not know";
  }
  if (!readsControlStrings) {
    // Two lines of the report.
    return "its description shows no control string\n  (the XT flag, or OSC in tsl, initc, oc, Cs, Cr or Ms)";
  }
  if (isatty(inputFd) == 0) {
    return "standard input is not a terminal, so no answer could be read";
  }
  if (!sameTerminal(inputFd, outputFd)) {
    return "standard input is not the terminal written to";
  }
  return {};
}

// One palette query names every entry, each followed by its "?": a terminal
// answers it entry by entry, as it would seventeen, for a tenth of the bytes.
// The default colours keep a query each, as fewer terminals read theirs as a
// list.
std::string terminalQueries() {
  std::string palette = "4;" + std::to_string(probedPaletteEntry);
  for (int entry = 0; entry < 16; ++entry) {
    palette += ";?;" + std::to_string(entry);
  }
  return colorQuery(palette) + colorQuery("10") + colorQuery("11") + "\x1b[c";
}

void takeAnswer(std::string_view answer, TerminalAnswers& answers) {
  if (isDeviceAttributes(answer)) {
    answers.fenced = true;
  } else if (const auto command = commandOf(answer)) {
    takeColorCommand(*command, answers);
  }
}

bool showsPcColors(const TerminalAnswers& answers) {
  for (int color = 0; color < 16; ++color) {
    const auto& own = answers.ownColors.at(static_cast<std::size_t>(ansiColorOf(color)));
    if (!own || channelDistance(*own, pcColor(color)) > closeEnough) {
      return false;
    }
  }
  return true;
}

bool hasBlackBackground(const TerminalAnswers& answers) {
  return answers.background && channelDistance(*answers.background, pcColor(0)) <= closeEnough;
}

} // namespace colorsetup
