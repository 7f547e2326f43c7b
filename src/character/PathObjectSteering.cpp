// The path object's line: smoothing cell points into a resampled, weighted
// line, moving along it, cutting it at blocked cells, and steering.
#include "character/NavigationSettings.h"
#include "character/PathGrid.h"
#include "character/PathObject.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// The smoothed line floats this far above the cells.
constexpr float LINE_RAISE = 0.05f;
// A pair of points farther apart than this many resampling steps is taken
// as damaged input: it gets no more steps than this.
constexpr float MAX_STEPS_PER_PAIR = 65536.0f;
// Steering weighs the points ahead more the farther they lie.
constexpr float FIRST_STEER_WEIGHT = 0.1f;
constexpr float STEER_WEIGHT_GROWTH = 1.5f;

int32_t details()
{
    // At least 1, because the callers divide by this count.
    return std::max(navigationSettings().details, 1);
}

float horizontalDistanceSquared(const Vector3& a, const Vector3& b)
{
    const float dx = b.x - a.x;
    const float dz = b.z - a.z;
    return dx * dx + dz * dz;
}

// The horizontal unit vector from `from` to `to`; zero when they coincide
// horizontally.
Vector3 horizontalDirection(const Vector3& from, const Vector3& to)
{
    const Vector3 flat {to.x - from.x, 0.0f, to.z - from.z};
    const float reach = length(flat);
    return reach > 0.0f ? flat * (1.0f / reach) : Vector3 {};
}

Vector3 flatNormalized(Vector3 v)
{
    v.y = 0.0f;
    const float reach = length(v);
    return reach > 0.0f ? v * (1.0f / reach) : Vector3 {};
}

} // namespace

void PathObject::smoothPointsWith(const std::vector<Vector3>& cellPoints, float cellSize)
{
    points_.clear();
    std::vector<Vector3> resampled;
    // Resampling steps per unit of length: with cells of size 0.5 and 4 details the factor is 8,
    // so two points 0.5 apart get 4 steps.
    const float factor = 1.0f / (cellSize / static_cast<float>(details()));
    for (size_t i = 0; i + 1 < cellPoints.size(); ++i) {
        const Vector3& a = cellPoints[i];
        const Vector3& b = cellPoints[i + 1];
        const float steps = length(b - a) * factor;
        // Not-a-number and endless steps give none.
        const int32_t n = steps >= 1.0f ? static_cast<int32_t>(std::min(steps, MAX_STEPS_PER_PAIR)) : 0;
        for (int32_t j = 0; j < n; ++j) {
            // t stops short of 1, since b starts the next pair; the final point is added after the
            // loop.
            const float t = static_cast<float>(j) / static_cast<float>(n);
            resampled.push_back(a * (1.0f - t) + b * t);
        }
    }
    if (!cellPoints.empty())
        resampled.push_back(cellPoints.back());

    const std::vector<float>& weights = navigationSettings().weights;
    const int64_t count = static_cast<int64_t>(resampled.size());
    const int64_t window = static_cast<int64_t>(weights.size());
    points_.reserve(resampled.size());
    for (int64_t k = 0; k < count; ++k) {
        Vector3 sum;
        float used = 0.0f;
        for (int64_t o = 0; o < window; ++o) {
            const float w = weights[static_cast<size_t>(o)];
            if (k + o < count) {
                sum += resampled[static_cast<size_t>(k + o)] * w;
                used += w;
            }
            // The centre point counts once, so offset 0 is left out on this side. Neighbours past
            // either end are skipped, and dividing by the weights used makes up for them: with
            // weights 1 and 0.5 the first point becomes (p0 + 0.5 * p1) / 1.5.
            if (o > 0 && k - o >= 0) {
                sum += resampled[static_cast<size_t>(k - o)] * w;
                used += w;
            }
        }
        Vector3 point = used != 0.0f ? sum * (1.0f / used) : resampled[static_cast<size_t>(k)];
        point.y += LINE_RAISE;
        points_.push_back(point);
    }
    flags |= FLAG_POINTS_BUILT;
    // computePath, buildPoints and smoothPoints return this flag, and push refuses without it.
    if (cellPoints.empty())
        flags &= ~FLAG_VISIBLE;
    else
        flags |= FLAG_VISIBLE;
}

void PathObject::advance(PathGrid& on, const Vector3& position)
{
    buildPointsOn(on);
    const int64_t count = static_cast<int64_t>(points_.size());
    int64_t k = std::max<int64_t>(pointIndex, 0);
    float previous = -1.0f;
    for (; k < count; ++k) {
        const float distance = horizontalDistanceSquared(position, points_[static_cast<size_t>(k)]);
        // The first rise in distance ends the scan, so a later stretch of the line that passes
        // close by is not picked up.
        if (previous > 0.0f && distance > previous)
            break;
        previous = distance;
    }
    // The index goes to the point before the nearest one: squared distances 4, 1, 0.25, 1 from
    // index 0 stop at k = 3 and give 1. Without a rise the last but one point is the candidate. A
    // smaller candidate is ignored, so progress does not run backwards.
    const int64_t candidate = k < count ? k - 2 : count - 2;
    if (candidate > pointIndex)
        pointIndex = static_cast<int32_t>(candidate);
}

bool PathObject::checkObstacles(PathGrid& on)
{
    const int32_t lookup = navigationSettings().obstaclesLookup;
    if (lookup == 0 || path.empty())
        return true;
    // A cell length holds about `details` points, so point 9 with 4 details belongs to path cell
    // 2.
    const int64_t first = pointIndex / details();
    const int64_t cells = static_cast<int64_t>(path.size());
    if (first < 0 || first >= cells)
        return false;
    for (int64_t i = 0; i < lookup && first + i < cells; ++i) {
        const PathGridCell* cell = on.cellAt(path[static_cast<size_t>(first + i)]);
        if (!cell || !cell->blocked())
            continue;
        // The path ends two cells before the blocked one.
        path.resize(static_cast<size_t>(std::max<int64_t>(first + i - 1, 0)));
        // buildPointsOn keeps existing points, so the old line must go first. A block at path
        // index 5 leaves four cells; at index 0 or 1 none remain and the visible flag is cleared.
        points_.clear();
        buildPointsOn(on);
        if (!points_.empty()) {
            finalPose.origin = points_.back();
            (void)setDestination(points_.back());
        }
        break;
    }
    return true;
}

float PathObject::steer(const Vector3& position)
{
    if (pathfindDisabled())
        return 0.0f;
    PathGrid* found = grid(true);
    if (!found)
        return 0.0f;
    // The obstacle check starts from pointIndex, so advance has to run first.
    advance(*found, position);
    (void)checkObstacles(*found);
    buildPointsOn(*found);

    const NavigationSettings& settings = navigationSettings();
    const int64_t count = static_cast<int64_t>(points_.size());
    const int64_t at = pointIndex;
    const int64_t perCell = details();
    const int64_t lock = at + static_cast<int64_t>(settings.lockLookup) * perCell;
    int64_t eye = at + static_cast<int64_t>(settings.eyeLookup) * perCell;
    if (eye >= count)
        eye = count - 1;
    float remaining = 0.0f;
    // With no point between the current one and `eye` there is nothing to weigh; then, or once
    // `lock` passes the end of the line, the model heads straight for the final pose.
    if (at + 1 >= eye || lock >= count) {
        moveDirection = horizontalDirection(position, finalPose.origin);
        remaining = std::sqrt(horizontalDistanceSquared(position, finalPose.origin));
    } else {
        Vector3 sum;
        float weight = FIRST_STEER_WEIGHT;
        // Each offset keeps its length, so far points count more through distance as well as
        // through the weights 0.1, 0.15, 0.225 and so on.
        for (int64_t j = std::max<int64_t>(at + 1, 0); j < eye; ++j) {
            Vector3 toward = points_[static_cast<size_t>(j)] - position;
            toward.y = 0.0f;
            sum += toward * weight;
            weight *= STEER_WEIGHT_GROWTH;
        }
        moveDirection = flatNormalized(sum);
        // The points left times their nominal spacing: 20 points, index 8, cells of size 0.5 and 4
        // details give 12 * 0.5 / 4 = 1.5.
        remaining = static_cast<float>(count - at) * found->cellSize / static_cast<float>(perCell);
    }
    const int64_t head = at + static_cast<int64_t>(settings.headLookup) * perCell;
    // Beyond the end of the line the model looks along the facing of the final pose.
    if (head >= 0 && head < count)
        lookDirection = horizontalDirection(position, points_[static_cast<size_t>(head)]);
    else
        lookDirection = flatNormalized(finalPose.rotation.row[0]);
    return remaining;
}

} // namespace kv
