#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace colorsetup {

// A file this program will not take; the text says why, in the operator's
// terms. It may quote a line of the file with any bytes in it, NUL included,
// which `text` keeps for the escaper that shows it; `what` has each NUL as
// \x00, since a C string would end there.
class FileRefused : public std::runtime_error {
public:
  explicit FileRefused(std::string text) : std::runtime_error(withoutNul(text)), text_(std::move(text)) {}

  [[nodiscard]] const std::string& text() const noexcept { return text_; }

private:
  static std::string withoutNul(std::string_view text) {
    std::string shown;
    for (const char c : text) {
      shown += c == '\0' ? std::string_view("\\x00") : std::string_view(&c, 1);
    }
    return shown;
  }

  std::string text_;
};

} // namespace colorsetup
