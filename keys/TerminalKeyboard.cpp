#include "keys/TerminalKeyboard.h"

#include "ports/RunEnded.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <poll.h>
#include <span>
#include <unistd.h>

namespace colorsetup {

namespace {

constexpr std::uint8_t ctrlC = 3;

} // namespace

TerminalKeyboard::TerminalKeyboard(Terminal& terminal, TerminalDisplay& display, std::optional<InputCharset> charset)
    : terminal_(terminal), display_(display), decoder_(nullptr, charset) {}

TerminalKeyboard::~TerminalKeyboard() = default;

Key TerminalKeyboard::waitKey() {
  display_.update();
  for (;;) {
    // The flags come before the decoder, so that a break overtakes keys typed
    // earlier and an end request those still unread.
    if (Terminal::takeBreakRequest()) {
      return Key::character(ctrlC);
    }
    if (Terminal::endRequested()) {
      throw RunEnded{};
    }
    if (const auto key = decoder_.next()) {
      return *key;
    }
    switch (waitForEvent()) {
    case Event::input:
      readInput();
      break;
    case Event::signal:
      actOnSignals();
      break;
    case Event::restWaitOver:
      if (const auto key = decoder_.force()) {
        return *key;
      }
      break;
    case Event::nothing:
      break;
    }
  }
}

TerminalKeyboard::Event TerminalKeyboard::waitForEvent() const {
  std::array<pollfd, 2> watched{{{terminal_.inputFd(), POLLIN, 0}, {terminal_.wakeFd(), POLLIN, 0}}};
  const int timeout = decoder_.waitingForRest() ? static_cast<int>(decoder_.restWait().count()) : -1;
  const int ready = poll(watched.data(), watched.size(), timeout);
  if (ready == 0) {
    return Event::restWaitOver;
  }
  if (ready < 0 && errno == EINTR) {
    return Event::nothing; // a signal cut the wait short; what it noted is on the wake descriptor
  }
  if (ready < 0) {
    throw RunEnded{}; // the terminal cannot be waited on any more
  }
  if (watched[1].revents != 0) {
    return Event::signal;
  }
  return Event::input; // readable, or hung up, which the read tells
}

void TerminalKeyboard::readInput() {
  std::array<char, 256> bytes{};
  // Never more than the decoder takes, so that no byte of a pasted burst is lost.
  const ssize_t count = ::read(terminal_.inputFd(), bytes.data(), std::min(bytes.size(), decoder_.room()));
  if (count > 0) {
    const std::span<char> typed(bytes.data(), static_cast<std::size_t>(count));
    terminal_.undoShellMapping(typed);
    decoder_.push({typed.data(), typed.size()});
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    throw RunEnded{}; // the terminal hung up: nobody is left to answer
  }
}

void TerminalKeyboard::actOnSignals() {
  terminal_.takeWake();
  if (Terminal::takeSuspend()) {
    terminal_.suspend();
    display_.repaint();
  }
  display_.update(); // repaints after a resize
}

} // namespace colorsetup
