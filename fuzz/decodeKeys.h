#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace colorsetup {

// One input through the key decoder, read as the keyboard reads: the first
// byte chooses the terminal and the largest read, the others are what the
// terminal sends. When they run out, what the decoder still holds is forced
// out, as once the wait for the rest of a key has passed. Returns what went
// wrong, or the empty text: a key the line input cannot be handed, a decoder
// that takes more than it has room for, or one that keeps bytes it never
// gives up.
std::string decodeKeys(const std::uint8_t* data, std::size_t size);

} // namespace colorsetup
