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
  struct Filling {
    std::string text;
    std::uint16_t bytes = 0;
    std::uint16_t lineFeeds = 0;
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
  [[nodiscard]] const Filling* kept(int first, int second = 0) const;
  // The text for these parameters, the kept one or filled afresh.
  [[nodiscard]] std::string text(int first, int second = 0) const;

private:
  const std::string* capability_;
  bool fillsAfresh_; // static variables: a filling may depend on the ones before
  // By the second parameter and then the first, so that the one-parameter
  // forms share a row; nullptr where not filled yet. The fillings themselves
  // stay where they are as more are added.
  mutable std::vector<std::vector<const Filling*>> places_;
  mutable std::deque<Filling> fillings_;
  mutable std::size_t placesTaken_ = 0; // the table's places count against the limit, filled or not
};

} // namespace colorsetup
