// The point lists of poses (a Model pose's walking trajectory, a Volume
// pose's corners) and their stream form: an int32 count, then the points in
// one block of 12 bytes each.
#pragma once

#include "core/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace kv {

class DataStream;

class Vec3Array {
public:
    std::vector<Vector3> points;

    int32_t count() const { return static_cast<int32_t>(points.size()); }
    bool empty() const { return points.empty(); }

    // Bytes written, or the first negative result.
    [[nodiscard]] static int32_t write(const Vec3Array& array, DataStream& stream);
    // Empties the array, then reads it. A count below 0 or more than the rest
    // of the stream can hold is refused (-1) before anything is allocated.
    // Bytes read, or the first negative result.
    [[nodiscard]] static int32_t read(Vec3Array& array, DataStream& stream);
    // The destination takes the source's points; the count copied.
    static int32_t assign(Vec3Array& destination, const Vec3Array& source);
};

} // namespace kv
