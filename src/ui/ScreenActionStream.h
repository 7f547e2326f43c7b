// Exact reads and writes for the screen-action stream forms: a read that
// gets fewer bytes than its field is a record cut short.
#pragma once

#include "core/container/NamedList.h"

#include <cstdint>

namespace kv {

class DataStream;

// Reads exactly n bytes: n, a stream error, or -1 with a logged error naming
// `what` when the data ends first.
[[nodiscard]] int32_t readStoredBytes(DataStream& stream, void* bytes, int32_t n, const char* what);
// Writes exactly n bytes: n, a stream error, or -1 for a short write.
[[nodiscard]] int32_t writeStoredBytes(DataStream& stream, const void* bytes, int32_t n);

// Adds a field's result to a running total: false (with `total` holding the
// result) once a result is negative.
inline bool addStoredResult(int32_t& total, int32_t result)
{
    if (result < 0) {
        total = result;
        return false;
    }
    total += result;
    return true;
}

} // namespace kv
