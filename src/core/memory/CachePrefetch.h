// Asking the processor for memory ahead of its use. A walk over many large
// records that a frame touches once each (models, their elements and
// materials) pays a trip to memory at every first touch; naming the lines
// it will read a few records ahead lets those trips overlap the work in
// between. Only a hint: nothing is read, and a bad address costs nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

inline constexpr size_t CACHE_LINE_BYTES = 64;

// The lines of [from, from + bytes).
inline void prefetchBytes(const void* from, size_t bytes)
{
    const auto first = reinterpret_cast<uintptr_t>(from) & ~uintptr_t {CACHE_LINE_BYTES - 1};
    const auto end = reinterpret_cast<uintptr_t>(from) + bytes;
    for (uintptr_t line = first; line < end; line += CACHE_LINE_BYTES)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}

// The lines an object's member (or any object) lies on.
template <typename T>
void prefetchObject(const T& object)
{
    prefetchBytes(&object, sizeof(T));
}

} // namespace kv
