#include "keys/TerminalKeyboard.h"

#include "keys/terminfoKeyStrings.h"
#include "ports/RunEnded.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <poll.h>
#include <span>
#include <unistd.h>
#include <utility>

namespace colorsetup {

namespace {

constexpr std::uint8_t ctrlC = 3;

// Keys typed during the wait for the answers are held at most this many; a
// paste beyond it waits unread, and the answers behind it are not waited for.
constexpr std::size_t keysHeldWhileAsking = 4096;

} // namespace

TerminalKeyboard::TerminalKeyboard(Terminal& terminal, std::optional<TypedCodes> charset)
    : terminal_(terminal), decoder_(terminfoKeyStrings(terminal.takeKeys()), charset) {}

TerminalKeyboard::~TerminalKeyboard() = default;

std::optional<Key> TerminalKeyboard::waitKey() {
  for (;;) {
    // The flags come before the decoder, so that a break overtakes keys typed
    // earlier and an end request those still unread.
    if (Terminal::takeBreakRequest()) {
      return Key::character(ctrlC);
    }
    if (Terminal::endRequested()) {
      throw RunEnded{};
    }
    if (!ahead_.empty()) {
      const Key key = ahead_.front();
      ahead_.pop_front();
      return key;
    }
    if (const auto key = decoder_.next()) {
      return *key;
    }
    switch (waitForEvent()) {
    case Event::input:
      readInput();
      break;
    case Event::signal:
      // A resize or a return from suspension, or a break or an end request
      // that the next wait takes first: presenting again is right for all.
      terminal_.takeWake();
      if (Terminal::takeSuspend()) {
        terminal_.suspend();
      }
      return std::nullopt;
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
  const std::size_t asked = std::min(bytes.size(), decoder_.room());
  const ssize_t count = ::read(terminal_.inputFd(), bytes.data(), asked);
  readAlone_ = count == 1 && asked > 1;
  if (count > 0) {
    const std::span<char> typed(bytes.data(), static_cast<std::size_t>(count));
    terminal_.undoShellMapping(typed);
    decoder_.push({typed.data(), typed.size()});
  } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
    throw RunEnded{}; // the terminal hung up: nobody is left to answer
  }
}

// Bytes waiting are read and decoded first: an answer of the terminal that
// comes late is no key, and must not keep the screen from being shown. After
// a key that came alone in its read, the terminal is not asked again: a paste
// comes in reads of many bytes, and the system call would only delay the
// typed key's echo.
bool TerminalKeyboard::keyWaiting() {
  takeDecodedKey();
  const bool lookAgain = !std::exchange(readAlone_, false);
  pollfd input{terminal_.inputFd(), POLLIN, 0};
  if (ahead_.empty() && lookAgain && poll(&input, 1, 0) > 0) {
    readInput();
    takeDecodedKey();
  }
  return !ahead_.empty();
}

void TerminalKeyboard::takeDecodedKey() {
  if (ahead_.empty()) {
    if (const auto key = decoder_.next()) {
      ahead_.push_back(*key);
    }
  }
}

} // namespace colorsetup

namespace colorsetup {

TerminalAnswers TerminalKeyboard::awaitAnswers(std::chrono::steady_clock::time_point deadline) {
  TerminalAnswers answers;
  try {
    while (!answers.fenced && ahead_.size() < keysHeldWhileAsking) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd input{terminal_.inputFd(), POLLIN, 0};
      const int ready = left.count() > 0 ? poll(&input, 1, static_cast<int>(left.count())) : 0;
      if (ready < 0 && errno == EINTR) {
        continue; // what the signal noted waits for the dialogue
      }
      if (ready <= 0) {
        break;
      }
      readInput();
      takeDecoded(answers);
    }
  } catch (const RunEnded&) {
    // Hung up while asking: the dialogue's first wait meets it again and ends the run.
  }
  return answers;
}

void TerminalKeyboard::takeDecoded(TerminalAnswers& answers) {
  while (const auto key = decoder_.next()) {
    ahead_.push_back(*key);
  }
  while (const auto answer = decoder_.takeAnswer()) {
    takeAnswer(*answer, answers);
  }
}

} // namespace colorsetup
