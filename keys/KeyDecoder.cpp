#include "keys/KeyDecoder.h"

#include "keys/answerAtFront.h"
#include "keys/pcKey.h"
#include "keys/terminfoKeyStrings.h"

#include <utility>

namespace colorsetup {

namespace {

// Far more than any key sends: only a sequence nobody types fills it.
constexpr std::size_t capacity = 256;
// Long enough for the rest of a key sent at once, over a slow link too;
// short enough that a lone Esc feels immediate.
constexpr std::chrono::milliseconds restWaitTime{50};

constexpr char escape = '\x1b';

// Those of one round of queries, with room to spare.
constexpr std::size_t answersKept = 32;

} // namespace

KeyDecoder::KeyDecoder(const char* terminalName, std::optional<TypedCodes> charset)
    : KeyDecoder(terminfoKeyStrings(loadKeyCapabilities(terminalName)), charset) {}

KeyDecoder::KeyDecoder(KeyStrings keyStrings, std::optional<TypedCodes> charset)
    : keyStrings_(std::move(keyStrings)), charset_(charset) {}

KeyReading KeyDecoder::reading(bool moreMayCome) const {
  return {keyStrings_, charset_ ? &*charset_ : nullptr, moreMayCome};
}

std::size_t KeyDecoder::push(std::string_view bytes) {
  bytes = bytes.substr(0, room());
  std::size_t taken = 0;
  while (taken < bytes.size()) {
    if (skipping_) {
      taken += skipLongSequence(bytes.substr(taken));
    } else {
      held_ += bytes[taken++];
    }
  }
  return taken;
}

// A sequence being skipped, or skipped and not yet handed out, holds the
// place of the key it becomes; an Esc in a skipped string, that of the key
// it may start.
std::size_t KeyDecoder::room() const {
  return capacity - held_.size() - (skipping_ || skippedKeyDone_ ? 1 : 0) - (escapeInString_ ? 1 : 0);
}

std::optional<Key> KeyDecoder::next() {
  if (skippedKeyDone_) {
    skippedKeyDone_ = false;
    return refusedKey;
  }
  waitingForRest_ = skipping_.has_value();
  while (!skipping_ && dropAnswerAtFront()) {
  }
  if (held_.empty() || skipping_) {
    return std::nullopt;
  }
  const FrontKey front = keyAtFront(held_, reading(true));
  if (front.key) {
    held_.erase(0, front.length);
    return front.key;
  }
  waitingForRest_ = true;
  if (held_.size() == capacity) {
    if (!front.unfinished) {
      return force();
    }
    skipping_ = front.unfinished;
    skippingAnswer_ = answerAtFront(held_).has_value();
    held_.clear();
  }
  return std::nullopt;
}

std::optional<Key> KeyDecoder::force() {
  waitingForRest_ = false;
  if (skipping_) {
    skipping_.reset();
    escapeInString_ = false;
    return skippingAnswer_ ? std::nullopt : std::optional(refusedKey);
  }
  // An answer cut off is dropped as a whole one is.
  if (held_.empty() || answerAtFront(held_)) {
    held_.clear();
    return std::nullopt;
  }
  const FrontKey front = keyAtFront(held_, reading(false));
  held_.erase(0, front.length);
  return front.key;
}

// Parameters and intermediates go, and the final that ends them; a string
// goes up to its terminator, or up to an Esc that starts the next key.
std::size_t KeyDecoder::skipLongSequence(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const char byte = bytes[at];
    if (skipping_ == ControlSequence::Kind::parameters && !isParameterOrIntermediate(byte)) {
      endSkipping();
      return isFinal(byte) ? at + 1 : at;
    }
    if (skipping_ == ControlSequence::Kind::string && escapeInString_) {
      endSkipping();
      if (byte == '\\') {
        return at + 1;
      }
      held_ += escape;
      return at;
    }
    if (skipping_ == ControlSequence::Kind::string && endsControlString(byte)) {
      endSkipping();
      return at + 1;
    }
    escapeInString_ = byte == escape;
  }
  return bytes.size();
}

void KeyDecoder::endSkipping() {
  skipping_.reset();
  escapeInString_ = false;
  skippedKeyDone_ = !skippingAnswer_;
}

// A whole answer at the front goes to the answers; true where there was one.
bool KeyDecoder::dropAnswerAtFront() {
  const auto answer = answerAtFront(held_);
  if (!answer || !answer->whole) {
    return false;
  }
  if (answers_.size() < answersKept) {
    answers_.push_back(held_.substr(0, answer->length));
  }
  held_.erase(0, answer->length);
  return true;
}

std::optional<std::string> KeyDecoder::takeAnswer() {
  if (answers_.empty()) {
    return std::nullopt;
  }
  std::string answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

std::chrono::milliseconds KeyDecoder::restWait() const { // NOLINT(readability-convert-member-functions-to-static)
  return restWaitTime;
}

} // namespace colorsetup
