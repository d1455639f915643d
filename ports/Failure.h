#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace colorsetup {

// The failure texts the operator can see in a failure report.
namespace failureText {
inline constexpr const char* fileNotFound = "File not found";
inline constexpr const char* diskNotReady = "Disk not Ready";
inline constexpr const char* diskWriteProtect = "Disk Write Protect";
inline constexpr const char* diskMediaError = "Disk Media Error";
inline constexpr const char* tooManyFiles = "Too many files";
inline constexpr const char* diskFull = "Disk full";
inline constexpr const char* illegalFunctionCall = "Illegal function call";
} // namespace failureText

// A failure raised where it happens. It carries the location number of the
// step that failed once the step has named itself with `atLocation`.
class Failure : public std::runtime_error {
public:
  explicit Failure(const std::string& text, int location = 0) : std::runtime_error(text), location_(location) {}

  // The number the report gives after "in line": the fixed location number
  // of the step that failed, the same in every run, not a line of this code.
  [[nodiscard]] int location() const noexcept { return location_; }

private:
  int location_;
};

// Runs one step of the logic under its fixed location number, so that a
// failure raised inside it is reported with that number.
template <class Step> decltype(auto) atLocation(int location, Step&& step) {
  try {
    return std::forward<Step>(step)();
  } catch (const Failure& failure) {
    if (failure.location() != 0) {
      throw;
    }
    throw Failure(failure.what(), location);
  }
}

} // namespace colorsetup
