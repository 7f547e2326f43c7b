// A scene's teleport points as far as its saved record reaches them, until
// companions are built: the points and the two range settings saved with
// them.
#pragma once

#include "core/math/Matrix3.h"
#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

class DataStream;
class IntersectionOBBox;

// One point, 64 bytes in memory and in saved games.
struct TeleportPoint {
    // World-clock seconds when the point was added.
    double time = 0.0;
    Matrix3 rotation = Matrix3::identity();
    Vector3 position;
    // To the main character at the last refresh; -1 marks it for removal.
    float distance = 0.0f;
    uint8_t usable = 0;
    uint8_t padding[3] = {0, 0, 0};
};

static_assert(sizeof(TeleportPoint) == 64);
static_assert(offsetof(TeleportPoint, rotation) == 8);
static_assert(offsetof(TeleportPoint, position) == 44);
static_assert(offsetof(TeleportPoint, distance) == 56);
static_assert(offsetof(TeleportPoint, usable) == 60);

class FieldReader;
class FieldWriter;
// A point field by field, padding written as zeros.
void writeFields(FieldWriter& out, const TeleportPoint& point);
void readFields(FieldReader& in, TeleportPoint& point);

struct TeleportPoints {
    static constexpr int32_t POINT_SIZE = 64;

    std::vector<TeleportPoint> points;
    // The companion settings that travel with the list.
    float nearTeleportRange = 10.0f;
    float closestTeleportLimit = 2.0f;

    // The pose of the first usable point, in list order, where a standing
    // character (a box of half sizes 0.7, 1.0 and 0.7 on the point raised
    // by 1.0) is not `seen`; false when every point is unusable or seen.
    bool findFreePoint(PoseMatrix& out, const std::function<bool(const IntersectionOBBox&)>& seen) const;

    // int32 count, the points, the two ranges; bytes or negative.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // A count that is negative or more than the stream holds is refused (-1)
    // before anything is allocated; the list changes only when the whole
    // record was read.
    [[nodiscard]] int32_t read(DataStream& stream);
};

} // namespace kv
