#include "terminal/CapabilityFillings.h"

#include <algorithm>

namespace colorsetup {

namespace {

// The moves, erasures and repetitions of a terminal of a usual size take
// parameters below this, which index the table.
constexpr int smallParameterLimit = 256;

// Enough for every place of an 80x25 screen; a huge window fills the rest
// afresh rather than holding them all.
constexpr std::size_t placesLimit = 4096;

bool isSmall(int parameter) {
  return parameter >= 0 && parameter < smallParameterLimit;
}

} // namespace

CapabilityFillings::CapabilityFillings(const std::string& capability)
    : capability_(&capability), fillsAfresh_(keepsStaticVariables(capability)) {}

const CapabilityFillings::Filling* CapabilityFillings::kept(int first, int second) const {
  if (fillsAfresh_ || !isSmall(first) || !isSmall(second)) {
    return nullptr;
  }
  const auto row = static_cast<std::size_t>(second);
  const auto column = static_cast<std::size_t>(first);
  if (row >= places_.size()) {
    places_.resize(row + 1);
  }
  std::vector<const Filling*>& places = places_[row];
  if (column >= places.size()) {
    const std::size_t added = column + 1 - places.size();
    if (placesTaken_ + added > placesLimit) {
      return nullptr;
    }
    placesTaken_ += added;
    places.resize(column + 1);
  }
  const Filling*& place = places[column];
  if (place == nullptr) {
    std::string text = withParameters(*capability_, first, second);
    const auto bytes = static_cast<std::uint16_t>(text.size());
    const auto lineFeeds = static_cast<std::uint16_t>(std::ranges::count(text, '\n'));
    place = &fillings_.emplace_back(Filling{std::move(text), bytes, lineFeeds});
  }
  return place;
}

std::string CapabilityFillings::text(int first, int second) const {
  const Filling* filling = kept(first, second);
  return filling != nullptr ? filling->text : withParameters(*capability_, first, second);
}

} // namespace colorsetup
