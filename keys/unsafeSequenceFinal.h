#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace colorsetup {

// libtermkey 0.22 mishandles some control sequences that no terminal sends
// as a key: with a private marker or an intermediate byte (0x20 to 0x2F)
// before a final it reads as a cursor or function key, such as ESC [ 1 SP A
// or ESC [ = 1 S, it looks the key up far outside its tables and may crash; ESC [ ~, ESC [ 27 ~ and ESC [ u make it
// read parameters it was never given. Given the bytes it holds from the start of its next key on, this finds where the
// final of such a sequence stands, if the next key is one: after any Esc that makes it an Alt key, as libtermkey looks
// for it.
std::optional<std::size_t> unsafeSequenceFinal(std::string_view held);

// The bytes of a control sequence that follow its introducer, up to and
// with its final: what libtermkey leaves in its buffer after handing out an
// unknown sequence, to drop at its next read. All of `afterIntroducer` when
// it holds no final.
std::size_t sequenceRestLength(std::string_view afterIntroducer);

} // namespace colorsetup
