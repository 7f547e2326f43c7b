// What the Vorbis decoder takes on trust in a stream's setup header, checked
// before it sees it. The decoder accepts codebooks whose code lengths form no
// prefix code, fails to get ready, and on its next try decodes through the
// codebook it had cleared, dividing by its zero dimensions; it also accepts
// codebooks of no dimensions that a residue or an LSP floor then divides by
// or loops on. A sound that fails here is refused whole instead of taking
// the game down while it plays.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kv {

// Reads the three header packets of every Vorbis stream of an Ogg file (each
// link of a chained file) and checks their setup. "" when every link may be
// decoded, otherwise why not (for the log).
std::string checkVorbisHeaders(std::span<const uint8_t> file);

} // namespace kv
