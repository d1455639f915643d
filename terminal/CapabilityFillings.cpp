#include "terminal/CapabilityFillings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <utility>

namespace colorsetup {

namespace {

// The moves, erasures and repetitions of a terminal of a usual size take
// parameters below this, which index the table.
constexpr int smallParameterLimit = 256;
// As many as one more than the largest small parameter has, which no
// addition takes out of an int.
constexpr std::size_t smallParameterDigits = 3;
static_assert(smallParameterLimit < 1000);

// Enough for every place of an 80x25 screen; a huge window fills the rest
// afresh rather than holding them all.
constexpr std::size_t placesLimit = 4096;

bool isSmall(int parameter) {
  return parameter >= 0 && parameter < smallParameterLimit;
}

} // namespace

CapabilityFillings::Filling::Filling(std::string filled)
    : text(std::move(filled)), bytes(static_cast<std::uint16_t>(text.size())),
      lineFeeds(static_cast<std::uint16_t>(std::ranges::count(text, '\n'))) {}

CapabilityFillings::CapabilityFillings(const std::string& capability)
    : capability_(&capability), fillsAfresh_(keepsStaticVariables(capability)), plainForm_(plainFormOf(capability)) {
  for (const Piece& piece : plainForm_) {
    plainFormBytes_ += piece.parameter < 0 ? piece.length : smallParameterDigits;
  }
}

// In pieces where the capability uses only %i (one more on both
// parameters), %p1 and %p2 (the parameter pushed), %d (the number popped in
// decimal) and %% besides its bytes. None where it uses anything else, pops
// more than it pushed, which the library takes for another form, or adds
// one more twice, which the library does only once.
std::vector<CapabilityFillings::Piece> CapabilityFillings::plainFormOf(const std::string& capability) {
  if (capability.size() > std::numeric_limits<std::uint16_t>::max()) {
    return {};
  }
  std::vector<Piece> pieces;
  std::vector<Piece> stack; // the parameters pushed, each with what was added to it then
  std::uint8_t added = 0;
  std::size_t bytesFrom = 0;
  const auto bytesUpTo = [&](std::size_t end) {
    if (end > bytesFrom) {
      pieces.push_back({static_cast<std::uint16_t>(bytesFrom), static_cast<std::uint16_t>(end - bytesFrom), -1, 0});
    }
  };
  for (std::size_t at = capability.find('%'); at != std::string::npos; at = capability.find('%', at)) {
    bytesUpTo(at);
    const char operation = at + 1 < capability.size() ? capability[at + 1] : '\0';
    const char parameter = at + 2 < capability.size() ? capability[at + 2] : '\0';
    bytesFrom = at + 2;
    if (operation == '%') {
      bytesFrom = at + 1; // the second one is a byte
    } else if (operation == 'i' && added == 0) {
      added = 1;
    } else if (operation == 'p' && (parameter == '1' || parameter == '2')) {
      stack.push_back({0, 0, static_cast<std::int8_t>(parameter - '1'), added});
      bytesFrom = at + 3;
    } else if (operation == 'd' && !stack.empty()) {
      pieces.push_back(stack.back());
      stack.pop_back();
    } else {
      return {};
    }
    at = std::max(bytesFrom, at + 2);
  }
  bytesUpTo(capability.size());
  return pieces;
}

const CapabilityFillings::Filling* CapabilityFillings::keptFirstTime(int first, int second) const {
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
    place = &fillings_.emplace_back(filled(first, second));
  }
  return place;
}

std::string CapabilityFillings::filled(int first, int second) const {
  const bool plainly = !plainForm_.empty() && isSmall(first) && isSmall(second);
  return plainly ? filledPlainly(first, second) : withParameters(*capability_, first, second);
}

// Only small parameters are filled so.
std::string CapabilityFillings::filledPlainly(int first, int second) const {
  const std::array parameters{first, second};
  std::string text(plainFormBytes_, '\0');
  char* end = text.data();
  for (const Piece& piece : plainForm_) {
    if (piece.parameter < 0) {
      end = std::copy_n(capability_->data() + piece.at, piece.length, end);
    } else {
      const int number = parameters.at(static_cast<std::size_t>(piece.parameter)) + piece.added;
      end = std::to_chars(end, end + smallParameterDigits, number).ptr;
    }
  }
  text.resize(static_cast<std::size_t>(end - text.data()));
  return text;
}

std::string CapabilityFillings::text(int first, int second) const {
  const Filling* filling = kept(first, second);
  return filling != nullptr ? filling->text : filled(first, second);
}

} // namespace colorsetup
