/*
 * Applies a mouse movement to a look matrix: turn, limited pitch, then a rebuild that removes roll
 * and drift.
 */
#include "core/math/LookOrientation.h"

#include "core/math/PoseMatrix.h"
#include "core/math/Rotation.h"

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

constexpr float RADIANS_PER_UNIT = 0.01f;
constexpr float MAX_PITCH_STEP = 25.0f;
constexpr float LOWEST_LOOK = -0.41f;
constexpr float HIGHEST_LOOK = 0.98f;

} // namespace

void turnLookOrientation(Matrix3& look, QuadStage& stage, float dx, float dy, double time)
{
    const Vector3 up{0.0f, 1.0f, 0.0f};
    look = look * PoseMatrix::fromAxisAngle(dx * -RADIANS_PER_UNIT, up);

    dy = std::clamp(dy, -MAX_PITCH_STEP, MAX_PITCH_STEP);
    Matrix3 pitched = look * PoseMatrix::fromAxisAngle(dy * RADIANS_PER_UNIT, look.row[0]);
    const float a = std::asin(std::clamp(look.row[2].y, -1.0f, 1.0f)) - dy * RADIANS_PER_UNIT;
    // Too low, y becomes -0.41, which passes the test below. Too high, it becomes 0.98, which
    // fails the strict comparison, so the pitch is dropped and only the turn stays.
    if (a < LOWEST_LOOK)
        pitched.row[2].y = LOWEST_LOOK;
    else if (a > HIGHEST_LOOK)
        pitched.row[2].y = HIGHEST_LOOK;
    if (std::fabs(pitched.row[2].y) < HIGHEST_LOOK)
        look = pitched;

    const Vector3 z = normalized(look.row[2]);
    // Level and perpendicular to z: (0, 0, 1) gives (1, 0, 0). A vertical z would leave no
    // direction here.
    const Vector3 x = normalized({z.z, 0.0f, -z.x});
    look.row[0] = x;
    look.row[1] = normalized(cross(z, x));
    look.row[2] = z;

    // Converting back makes look and the stage hold the same rotation.
    const Quaternion q = quaternionFromMatrix(look);
    look = quaternionToMatrix3(q);
    stage.quaternion = q;
    stage.time = time;
}

} // namespace kv
