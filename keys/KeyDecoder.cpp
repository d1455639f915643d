#include "keys/KeyDecoder.h"

#include "keys/mapTermKey.h"
#include "keys/unsafeSequenceFinal.h"
#include "terminal/Terminal.h"

#include <cstdlib>
#include <string>
#include <termkey.h>

namespace colorsetup {

namespace {

// The program draws CP437 glyphs as UTF-8, so its terminal speaks UTF-8 both
// ways. The numeric keypad types what it shows.
constexpr int decoderFlags = TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_CONVERTKP;
// The final that turns a sequence libtermkey mishandles into one it refuses.
constexpr char harmlessFinal = '@';

std::string nameOrEnvironment(const char* terminalName) {
  if (terminalName != nullptr) {
    return terminalName;
  }
  const char* fromEnvironment = std::getenv("TERM"); // NOLINT(concurrency-mt-unsafe): one thread
  return fromEnvironment != nullptr ? fromEnvironment : "";
}

TermKey* newTermKey(const std::string& name) {
  // Abstract: the bytes come from the keyboard's own reads, and libtermkey
  // never writes to the terminal or touches its modes.
  TermKey* termKey = termkey_new_abstract(name.c_str(), decoderFlags);
  if (termKey == nullptr) {
    throw TerminalUnavailable("the keys of the terminal \"" + name + "\" cannot be decoded");
  }
  return termKey;
}

bool isAltOf(const TermKeyKey& key, char character) {
  return key.type == TERMKEY_TYPE_UNICODE && key.code.codepoint == character &&
         (key.modifiers & TERMKEY_KEYMOD_ALT) != 0;
}

} // namespace

void KeyDecoder::Release::operator()(TermKey* termKey) const {
  termkey_destroy(termKey);
}

KeyDecoder::KeyDecoder(const char* terminalName)
    : terminalName_(nameOrEnvironment(terminalName)), termKey_(newTermKey(terminalName_)) {}

std::size_t KeyDecoder::push(std::string_view bytes) {
  const std::size_t room = this->room();
  std::string passed;
  std::size_t taken = 0;
  for (; taken < bytes.size() && passed.size() < room; ++taken) {
    if (!isRestOfLongSequence(bytes[taken])) {
      passed += bytes[taken];
    }
  }
  termkey_push_bytes(termKey_.get(), passed.data(), passed.size());
  held_ += passed;
  return taken;
}

// Parameters and intermediates go, and the final that ends them.
bool KeyDecoder::isRestOfLongSequence(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  if (!droppingRest_ || (value >= 0x20 && value <= 0x3f)) {
    return droppingRest_;
  }
  droppingRest_ = false;
  return value >= 0x40 && value <= 0x7e;
}

std::size_t KeyDecoder::room() const {
  return termkey_get_buffer_remaining(termKey_.get());
}

std::optional<Key> KeyDecoder::next() {
  TermKeyKey key{};
  const TermKeyResult result = read(termkey_getkey, key);
  waitingForRest_ = result == TERMKEY_RES_AGAIN;
  if (result != TERMKEY_RES_KEY) {
    return std::nullopt;
  }
  return mapTermKey(key);
}

std::optional<Key> KeyDecoder::force() {
  const bool full = room() == 0;
  TermKeyKey key{};
  const TermKeyResult result = read(termkey_getkey_force, key);
  waitingForRest_ = false;
  if (result != TERMKEY_RES_KEY) {
    return std::nullopt;
  }
  // Forced with Alt, it is Esc and the start of a sequence that was cut off:
  // all the bytes still held belong to it, and it is one refused key, not a
  // refused key followed by its parameters typed as text. A sequence that
  // filled the whole buffer goes on in the bytes still to come.
  if ((key.modifiers & TERMKEY_KEYMOD_ALT) != 0) {
    dropHeldBytes();
    droppingRest_ = full && isAltOf(key, '[');
  }
  return mapTermKey(key);
}

void KeyDecoder::dropHeldBytes() {
  TermKeyKey ignored{};
  while (room() < termkey_get_buffer_size(termKey_.get()) && read(termkey_getkey_force, ignored) == TERMKEY_RES_KEY) {
  }
}

// Every read goes through here, so that `held_` stays what libtermkey holds.
// An unknown sequence is handed out with its parameters and final still in
// the buffer; libtermkey drops them at its next read.
TermKeyResult KeyDecoder::read(TermKeyResult (*getKey)(TermKey*, TermKeyKey*), TermKeyKey& key) {
  defuseNextKey();
  const std::size_t before = room();
  const TermKeyResult result = getKey(termKey_.get(), &key);
  held_.erase(0, room() - before);
  unread_ = 0;
  if (result == TERMKEY_RES_KEY && key.type == TERMKEY_TYPE_UNKNOWN_CSI) {
    unread_ = sequenceRestLength(held_);
  }
  return result;
}

// libtermkey's buffer cannot be changed in place: a fresh one takes the
// bytes again, with the final made harmless.
void KeyDecoder::defuseNextKey() {
  const auto final = unsafeSequenceFinal(std::string_view(held_).substr(unread_));
  if (!final) {
    return;
  }
  held_.erase(0, unread_);
  unread_ = 0;
  held_[*final] = harmlessFinal;
  termKey_.reset(newTermKey(terminalName_));
  termkey_push_bytes(termKey_.get(), held_.data(), held_.size());
}

std::chrono::milliseconds KeyDecoder::restWait() const {
  return std::chrono::milliseconds(termkey_get_waittime(termKey_.get()));
}

} // namespace colorsetup
