// The least a full-screen program on terminfo must do: set up the terminal,
// draw one coloured line, and read keys raw, echoing each typed character
// until Enter. Its start-up, echo and memory are what the program's own
// figures are set against. It holds no C++ library, so that none is loaded
// and relocated at its start.
#include <array>
#include <cstdio>
#include <cstring>
#include <curses.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char* capability(const char* name) {
  const char* value = tigetstr(name);
  const bool missing =
      value == nullptr || value == reinterpret_cast<const char*>(-1); // NOLINT(performance-no-int-to-ptr)
  return missing ? "" : value;
}

void writeAll(const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t written = write(STDOUT_FILENO, bytes + done, size - done);
    if (written <= 0) {
      return;
    }
    done += static_cast<std::size_t>(written);
  }
}

void writeAll(const char* text) {
  writeAll(text, std::strlen(text));
}

// The colours once formatted: tiparm's result lasts only to its next call.
struct Colours {
  std::array<char, 64> bytes{};
};

Colours colours() {
  Colours both;
  const char* foreground = tiparm(capability("setaf"), 15);
  static_cast<void>(std::snprintf(both.bytes.data(), both.bytes.size(), "%s", foreground != nullptr ? foreground : ""));
  const char* background = tiparm(capability("setab"), 4);
  const std::size_t used = std::strlen(both.bytes.data());
  static_cast<void>(
      std::snprintf(both.bytes.data() + used, both.bytes.size() - used, "%s", background != nullptr ? background : ""));
  return both;
}

} // namespace

int main() {
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    static_cast<void>(std::fputs("floor: no terminal description\n", stderr));
    return 1;
  }
  termios original{};
  if (tcgetattr(STDIN_FILENO, &original) != 0) {
    static_cast<void>(std::fputs("floor: no keyboard\n", stderr));
    return 1;
  }
  termios raw = original;
  cfmakeraw(&raw);
  raw.c_oflag = original.c_oflag;
  static_cast<void>(tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw));
  const Colours pen = colours();
  const char* normal = capability("sgr0");
  std::array<char, 256> line{};
  const int length = std::snprintf(line.data(), line.size(), "%s%s%s%s", capability("clear"), pen.bytes.data(),
                                   "Floor: one coloured line, waiting for a key", normal);
  writeAll(line.data(), static_cast<std::size_t>(length));
  char typed = 0;
  while (read(STDIN_FILENO, &typed, 1) == 1 && typed != '\r') {
    if (static_cast<unsigned char>(typed) >= ' ' && typed != '\x7f') {
      const int echoed = std::snprintf(line.data(), line.size(), "%s%c%s", pen.bytes.data(), typed, normal);
      writeAll(line.data(), static_cast<std::size_t>(echoed));
    }
  }
  static_cast<void>(tcsetattr(STDIN_FILENO, TCSAFLUSH, &original));
  writeAll(normal);
  writeAll("\r\n");
  return 0;
}
