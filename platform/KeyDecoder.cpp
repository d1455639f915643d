#include "platform/KeyDecoder.h"

#include "platform/Terminal.h"
#include "platform/mapTermKey.h"

#include <cstdlib>
#include <string>
#include <termkey.h>

namespace colorsetup {

namespace {

// The program draws CP437 glyphs as UTF-8, so its terminal speaks UTF-8 both
// ways. The numeric keypad types what it shows.
constexpr int decoderFlags = TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_CONVERTKP;

const char* nameOrEnvironment(const char* terminalName) {
  if (terminalName != nullptr) {
    return terminalName;
  }
  return std::getenv("TERM"); // NOLINT(concurrency-mt-unsafe): one thread
}

TermKey* newTermKey(const char* terminalName) {
  const char* name = nameOrEnvironment(terminalName);
  // Abstract: the bytes come from the keyboard's own reads, and libtermkey
  // never writes to the terminal or touches its modes.
  TermKey* termKey = termkey_new_abstract(name != nullptr ? name : "", decoderFlags);
  if (termKey == nullptr) {
    throw TerminalUnavailable("the keys of the terminal \"" + std::string(name != nullptr ? name : "") +
                              "\" cannot be decoded");
  }
  return termKey;
}

} // namespace

void KeyDecoder::Release::operator()(TermKey* termKey) const {
  termkey_destroy(termKey);
}

KeyDecoder::KeyDecoder(const char* terminalName) : termKey_(newTermKey(terminalName)) {}

std::size_t KeyDecoder::push(std::string_view bytes) {
  return termkey_push_bytes(termKey_.get(), bytes.data(), bytes.size());
}

std::size_t KeyDecoder::room() const {
  return termkey_get_buffer_remaining(termKey_.get());
}

std::optional<Key> KeyDecoder::next() {
  TermKeyKey key{};
  const TermKeyResult result = termkey_getkey(termKey_.get(), &key);
  waitingForRest_ = result == TERMKEY_RES_AGAIN;
  if (result != TERMKEY_RES_KEY) {
    return std::nullopt;
  }
  return mapTermKey(key);
}

std::optional<Key> KeyDecoder::force() {
  TermKeyKey key{};
  const TermKeyResult result = termkey_getkey_force(termKey_.get(), &key);
  waitingForRest_ = false;
  if (result != TERMKEY_RES_KEY) {
    return std::nullopt;
  }
  // Forced with Alt, it is Esc and the start of a sequence that was cut off:
  // all the bytes still held belong to it, and it is one refused key, not a
  // refused key followed by its parameters typed as text.
  if ((key.modifiers & TERMKEY_KEYMOD_ALT) != 0) {
    dropHeldBytes();
  }
  return mapTermKey(key);
}

void KeyDecoder::dropHeldBytes() {
  TermKeyKey ignored{};
  while (room() < termkey_get_buffer_size(termKey_.get()) &&
         termkey_getkey_force(termKey_.get(), &ignored) == TERMKEY_RES_KEY) {
  }
}

std::chrono::milliseconds KeyDecoder::restWait() const {
  return std::chrono::milliseconds(termkey_get_waittime(termKey_.get()));
}

} // namespace colorsetup
