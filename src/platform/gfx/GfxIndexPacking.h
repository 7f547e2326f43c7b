// Packing of 32-bit indices into a 16-bit index buffer. An index that does
// not fit would silently point at another vertex, so the whole set is refused
// (with a logged error) and nothing is written.
#pragma once

#include <cstdint>

namespace kv::platform {

bool gfxPackIndices16(const uint32_t* source, int32_t count, uint16_t* destination);

} // namespace kv::platform
