#pragma once

#include "ports/Keyboard.h"
#include "support/MemoryDisplay.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace colorsetup::testing {

// A scripted keyboard that also keeps pictures of the screen: a `look` queued
// between keys records a copy of the display as it stands when the program
// waits for the next key, so a test can see what the operator saw at each
// prompt. Any copyable display will do.
template <class Display> class SnapshotKeyboardOf : public Keyboard {
public:
  explicit SnapshotKeyboardOf(const Display& display) : display_(display) {}

  // Each key is typed once the program waits for it.
  [[nodiscard]] bool keyWaiting() override { return false; }
  std::optional<Key> waitKey() override {
    while (!looks_.empty() && looks_.front() == handedOut_) {
      snapshots.push_back(display_);
      looks_.pop_front();
      afterLook(snapshots.size() - 1);
    }
    if (keys_.empty()) {
      throw std::logic_error("SnapshotKeyboard: the program waited for a key the test did not script");
    }
    const Key key = keys_.front();
    keys_.pop_front();
    ++handedOut_;
    return key;
  }

  SnapshotKeyboardOf& type(std::string_view text) {
    for (const char c : text) {
      press(Key::character(static_cast<std::uint8_t>(c)));
    }
    return *this;
  }
  // Types the text and then Enter.
  SnapshotKeyboardOf& line(std::string_view text) { return type(text).press(Key::character(13)); }
  SnapshotKeyboardOf& press(Key key) {
    keys_.push_back(key);
    ++queued_;
    return *this;
  }
  SnapshotKeyboardOf& look() {
    looks_.push_back(queued_);
    return *this;
  }

  [[nodiscard]] bool empty() const { return keys_.empty(); }
  std::vector<Display> snapshots; // one for each look reached, in order
  // Runs right after each look, given its number: a test may change the
  // screen there, to see what the program draws again.
  std::function<void(std::size_t)> afterLook = [](std::size_t) {};

private:
  const Display& display_;
  std::deque<Key> keys_;
  std::deque<std::size_t> looks_; // the number of keys handed out before each look
  std::size_t queued_ = 0;
  std::size_t handedOut_ = 0;
};

using SnapshotKeyboard = SnapshotKeyboardOf<MemoryDisplay>;

} // namespace colorsetup::testing
