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

// Calls `visit` with one address on each cache line of [from, from + bytes)
// and no other: every line's step from the start, then the last byte (which
// may lie on the line the last step named). Any address on a line names the
// line, so no mask and no end test is needed, and for a size known where it
// is inlined the calls unroll into plain offsets from the object. The
// addresses are integers: g++ 12 drops the prefetch of a pointer stepped
// past the member it came from.
template <typename Visit>
inline void forEachCacheLine(const void* from, size_t bytes, Visit&& visit)
{
    const auto first = reinterpret_cast<uintptr_t>(from);
    for (size_t step = 0; step < bytes; step += CACHE_LINE_BYTES)
        visit(first + step);
    if (bytes != 0)
        visit(first + bytes - 1);
}

// The lines of [from, from + bytes). A prefetch has no effect the compiler
// can see, so a function made of them and a loop it may assume ends counts
// as having none, and g++ 12 then deletes its calls whole: the empty
// volatile statement is the effect that keeps them, at no instruction.
inline void prefetchBytes(const void* from, size_t bytes)
{
    forEachCacheLine(from, bytes, [](uintptr_t line) {
        __builtin_prefetch(reinterpret_cast<const void*>(line));
        asm volatile("");
    });
}

// The lines an object's member (or any object) lies on.
template <typename T>
void prefetchObject(const T& object)
{
    prefetchBytes(&object, sizeof(T));
}

} // namespace kv
