// Whole-or-nothing moves for readers and writers of stored data: a stream that
// moves fewer bytes than asked (a full disk, a file cut short) fails with -1,
// and a negative stream result is passed on.
#pragma once

#include "core/stream/DataStream.h"

#include <cstdint>

namespace kv {

[[nodiscard]] inline int32_t writeExact(DataStream& stream, const void* bytes, int32_t n)
{
    if (n == 0)
        return 0;
    const int32_t result = stream.write(bytes, n);
    return result == n ? n : (result < 0 ? result : -1);
}

[[nodiscard]] inline int32_t readExact(DataStream& stream, void* bytes, int32_t n)
{
    if (n == 0)
        return 0;
    const int32_t result = stream.read(bytes, n);
    return result == n ? n : (result < 0 ? result : -1);
}

// One plain little-endian value, whole or not at all.
template <typename T>
[[nodiscard]] int32_t writeExactValue(DataStream& stream, const T& value)
{
    return writeExact(stream, &value, static_cast<int32_t>(sizeof(T)));
}

template <typename T>
[[nodiscard]] int32_t readExactValue(DataStream& stream, T& value)
{
    return readExact(stream, &value, static_cast<int32_t>(sizeof(T)));
}

} // namespace kv
