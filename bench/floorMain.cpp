// The least a full-screen program on terminfo must do: set up the terminal,
// draw one coloured line, and read keys raw, echoing each typed character
// until Enter. Its start-up, echo and memory are what the program's own
// figures are set against.
#include <cstdio>
#include <curses.h>
#include <string>
#include <term.h>
#include <termios.h>
#include <unistd.h>

namespace {

std::string capability(const char* name) {
  const char* value = tigetstr(name);
  const bool missing =
      value == nullptr || value == reinterpret_cast<const char*>(-1); // NOLINT(performance-no-int-to-ptr)
  return missing ? "" : value;
}

void writeAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (written <= 0) {
      return;
    }
    done += static_cast<std::size_t>(written);
  }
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
  const std::string colours =
      tiparm(capability("setaf").c_str(), 15) + std::string(tiparm(capability("setab").c_str(), 4));
  writeAll(capability("clear") + colours + "Floor: one coloured line, waiting for a key" + capability("sgr0"));
  char typed = 0;
  while (read(STDIN_FILENO, &typed, 1) == 1 && typed != '\r') {
    if (static_cast<unsigned char>(typed) >= ' ' && typed != '\x7f') {
      writeAll(colours + typed + capability("sgr0"));
    }
  }
  static_cast<void>(tcsetattr(STDIN_FILENO, TCSAFLUSH, &original));
  writeAll(capability("sgr0") + "\r\n");
  return 0;
}
