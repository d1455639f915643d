#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace colorsetup {

// One input as an operator at the line input: line after line on one
// in-memory screen, each begun at a place and with a prompt that a byte of
// the input chooses, the other bytes keys (0 is Enter, 0xF2 to 0xFF the keys
// without a character code, every other byte its character). Once the keys
// run out, Esc and Enter end the line. Returns what went wrong, or the empty
// text: the cursor off the grid or hidden while a key is awaited, an answer
// of more than 255 characters, a line or a break not ending where it must.
std::string typeLines(const std::uint8_t* data, std::size_t size);

} // namespace colorsetup
