#pragma once

#include "terminal/TerminalCapabilities.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace colorsetup {

// The fillings of one capability, each made once and kept with what it
// weighs: the painter weighs the same few moves, erasures and repetitions
// again and again, and filling a capability in is slow. A capability with
// static variables may give another text for the same parameters, so none of
// its fillings is kept; nor are those with parameters beyond what a usual
// window takes, nor those past what a huge window may hold.
class CapabilityFillings {
public:
  // Also what a capability without parameters sends, weighed once.
  struct Filling {
    explicit Filling(std::string filled);
    std::string text;
    std::uint16_t bytes;
    std::uint16_t lineFeeds;
    // As the terminal receives it: a line feed the line settings turn into
    // CR LF counts two.
    [[nodiscard]] std::size_t weight(LineFeed lineFeed) const {
      return std::size_t{bytes} + (lineFeed == LineFeed::toNextRowStart ? lineFeeds : 0U);
    }
  };

  // The capability is its owner's, held unchanged for the fillings' life.
  explicit CapabilityFillings(const std::string& capability);
  explicit CapabilityFillings(std::string&&) = delete;
  // A copy's table would point at the original's fillings.
  CapabilityFillings(const CapabilityFillings&) = delete;
  CapabilityFillings& operator=(const CapabilityFillings&) = delete;
  CapabilityFillings(CapabilityFillings&&) = delete;
  CapabilityFillings& operator=(CapabilityFillings&&) = delete;
  ~CapabilityFillings() = default;

  [[nodiscard]] const std::string& capability() const { return *capability_; }
  // The filling for these parameters, made now if it is the first time; it
  // lives as long as this object. Nothing where no filling is kept for them.
  [[nodiscard]] const Filling* kept(int first, int second = 0) const {
    // A negative parameter, cast, is past every place.
    const auto row = static_cast<std::size_t>(second);
    const auto column = static_cast<std::size_t>(first);
    if (row < places_.size() && column < places_[row].size() && places_[row][column] != nullptr) {
      return places_[row][column];
    }
    return keptFirstTime(first, second);
  }
  // The text for these parameters, the kept one or filled afresh.
  [[nodiscard]] std::string text(int first, int second = 0) const;

private:
  // A part of a capability that puts its parameters in only as decimal
  // numbers, perhaps one above them, among bytes sent as they are: the
  // capability's bytes, or a parameter with what is added to it.
  struct Piece {
    std::uint16_t at = 0; // the bytes' place in the capability
    std::uint16_t length = 0;
    std::int8_t parameter = -1; // 0 for the first, 1 for the second, -1 for bytes
    std::uint8_t added = 0;
  };
  static std::vector<Piece> plainFormOf(const std::string& capability);
  [[nodiscard]] const Filling* keptFirstTime(int first, int second) const;
  [[nodiscard]] std::string filled(int first, int second) const;
  [[nodiscard]] std::string filledPlainly(int first, int second) const;

  const std::string* capability_;
  bool fillsAfresh_; // static variables: a filling may depend on the ones before
  // The library is slow at filling a capability in: one in that form is
  // filled by its pieces. None where it has another form, or is empty.
  std::vector<Piece> plainForm_;
  std::size_t plainFormBytes_ = 0; // the most a filling of it has with small parameters
  // By the second parameter and then the first, so that the one-parameter
  // forms share a row; nullptr where not filled yet. The fillings themselves
  // stay where they are as more are added.
  mutable std::vector<std::vector<const Filling*>> places_;
  mutable std::deque<Filling> fillings_;
  mutable std::size_t placesTaken_ = 0; // the table's places count against the limit, filled or not
};

} // namespace colorsetup
