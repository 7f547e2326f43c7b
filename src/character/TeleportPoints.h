// A scene's teleport points: places near the main character's recent path,
// on open walkable ground, where a companion left far behind can be put
// without the camera seeing it arrive. The list grows with the cells the
// main character passes, loses points that fall out of range or grow old,
// and is saved with its scene.
#pragma once

#include "core/math/Matrix3.h"
#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kv {

class DataStream;
class FieldReader;
class FieldWriter;
class IntersectionOBBox;

// One point, 64 bytes in memory and in saved games.
struct TeleportPoint {
    // World-clock seconds when the point was added.
    double time = 0.0;
    // Row 0 towards the main character once refreshed, row 1 up.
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

// A point field by field, padding written as zeros.
void writeFields(FieldWriter& out, const TeleportPoint& point);
void readFields(FieldReader& in, TeleportPoint& point);

// Row 0 = direction, row 1 = (0, 1, 0), row 2 = normalise(direction x up).
Matrix3 makeRotationFromDirection(const Vector3& direction);

struct TeleportPoints {
    static constexpr int32_t POINT_SIZE = 64;

    // Moves a position onto the centre of its path-grid cell when the cell
    // lies in open ground; false when it does not.
    using GroundFinder = std::function<bool(Vector3&)>;

    // What the camera makes of a place a follower would stand in.
    enum class Sight { NO_SCENE, SEEN, UNSEEN };
    using SightTest = std::function<Sight(const IntersectionOBBox&)>;

    std::vector<TeleportPoint> points;

    // Offers a position: moved onto its cell by `ground` and appended,
    // usable, unless that fails or it lies within 1.0 of a point already
    // held. True when a point was added.
    bool insert(const Vector3& position, const GroundFinder& ground, double time);
    // The refresh around the main character at `main` (none: no main
    // character, or one hidden or not pushed, and nothing happens): offers
    // its position, measures every point, drops the far and the old, sets
    // the facing and usable flag of the near, and sorts nearest first.
    bool update(const std::optional<Vector3>& main, const GroundFinder& ground, double time);
    // The pose of the first usable point, in list order, where a standing
    // character (a box of half sizes 0.7, 1.0 and 0.7 on the point raised
    // by 1.0) is not seen; false when every point is unusable or seen.
    bool findFreePoint(PoseMatrix& out, const SightTest& sight) const;

    // int32 count, the points, then the two usable-range settings; bytes or
    // negative.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    // A count that is negative or more than the stream holds is refused (-1)
    // before anything is allocated. Only a whole record replaces the list,
    // and with it the two range settings for the rest of the process.
    [[nodiscard]] int32_t read(DataStream& stream);
};

} // namespace kv
