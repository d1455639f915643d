#pragma once

#include "ports/Keyboard.h"
#include "ports/RunEnded.h"

#include <deque>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace colorsetup::testing {

// A keyboard that hands out keys queued by the test. Running out of keys is a
// test error, not a way for the program to end.
class ScriptedKeyboard : public Keyboard {
public:
  // Each key is typed once the program waits for it.
  [[nodiscard]] bool keyWaiting() override { return false; }
  std::optional<Key> waitKey() override {
    ++waits;
    if (keys_.empty()) {
      throw std::logic_error("ScriptedKeyboard: the program waited for a key the test did not script");
    }
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
  }

  ScriptedKeyboard& type(std::string_view text) {
    for (const char c : text) {
      keys_.push_back(Key::character(static_cast<std::uint8_t>(c)));
    }
    return *this;
  }
  // Types the text and then Enter.
  ScriptedKeyboard& line(std::string_view text) { return type(text).press(Key::character(13)); }
  ScriptedKeyboard& press(Key key) {
    keys_.push_back(key);
    return *this;
  }
  ScriptedKeyboard& press(KeyName name) { return press(Key::named(name)); }

  [[nodiscard]] bool empty() const { return keys_.empty(); }
  int waits = 0;

private:
  std::deque<Key> keys_;
};

} // namespace colorsetup::testing
