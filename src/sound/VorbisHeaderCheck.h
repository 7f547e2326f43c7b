// What the Vorbis decoder takes on trust in a stream's headers, checked
// before it sees them. The decoder accepts a codebook of no dimensions and
// later divides by its dimensions, or loops on it forever, when a residue or
// an LSP floor decodes vectors with it; it also trusts the links of a
// chained file to be of one kind. A sound that fails here is refused whole
// instead of taking the game down while it plays.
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
