// The least a full-screen program on terminfo and libtermkey must do: set up
// the terminal, draw one coloured line, and wait for keys, echoing each one
// until Enter. Its start-up, echo and memory are what the program's own
// figures are set against.
#include <cstdio>
#include <curses.h>
#include <string>
#include <term.h>
#include <termkey.h>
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
  TermKey* keys = termkey_new(STDIN_FILENO, TERMKEY_FLAG_CTRLC);
  if (keys == nullptr) {
    static_cast<void>(std::fputs("floor: no keyboard\n", stderr));
    return 1;
  }
  const std::string colours =
      tiparm(capability("setaf").c_str(), 15) + std::string(tiparm(capability("setab").c_str(), 4));
  writeAll(capability("clear") + colours + "Floor: one coloured line, waiting for a key" + capability("sgr0"));
  TermKeyKey key{};
  while (termkey_waitkey(keys, &key) == TERMKEY_RES_KEY) {
    if (key.type == TERMKEY_TYPE_KEYSYM && key.code.sym == TERMKEY_SYM_ENTER) {
      break;
    }
    if (key.type == TERMKEY_TYPE_UNICODE) {
      writeAll(colours + key.utf8 + capability("sgr0"));
    }
  }
  termkey_destroy(keys);
  writeAll(capability("sgr0") + "\r\n");
  return 0;
}
