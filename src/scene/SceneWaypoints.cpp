// The scene's waypoints: the static ones of its waypoint set and the dynamic
// ones scripts make (aims), kept sorted by name so that both are found by
// halving; the dynamic ones are asked first.
#include "scene/Scene.h"

#include "character/PathGridDataManager.h"
#include "core/log/Logger.h"
#include "model/Model.h"
#include "scene/GroundPick.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace kv {

namespace {

// Below this horizontal distance target and source share a place.
constexpr float AIM_MIN_DISTANCE = 0.0001f;
// Each leading '+' or '-' of a target steps this far.
constexpr float AIM_STEP = 0.5f;
// How far from a click on blocked ground the walkable cell it means may lie.
constexpr float GROUND_AIM_REACH = 1.5f;

// The name as it is kept: at most 127 characters.
std::string_view keptWaypointName(const char* name)
{
    const std::string_view text(name);
    return text.substr(0, KvPose::NAME_LIMIT);
}

// The rotation facing along the horizontal part of `d`: first axis that way,
// second up; false, `placed` untouched, when `d` is about vertical.
bool faceAlong(const Vector3& d, PoseMatrix& placed)
{
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    if (length < AIM_MIN_DISTANCE)
        return false;
    const Vector3 a{d.x / length, 0.0f, d.z / length};
    placed.rotation.row[0] = a;
    placed.rotation.row[1] = Vector3{0.0f, 1.0f, 0.0f};
    placed.rotation.row[2] = Vector3{-a.z, 0.0f, a.x};
    return true;
}

} // namespace

size_t Scene::dynamicWaypointSlot(const char* name, bool& found) const
{
    found = false;
    size_t lo = 0;
    size_t hi = dynamicWaypoints_.size();
    // A null or empty name moves right every time and is never found.
    const bool usable = name && *name;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int order = usable ? std::strcmp(dynamicWaypoints_[mid]->name().c_str(), name) : -1;
        if (order == 0) {
            found = true;
            return mid;
        }
        if (order > 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

KvPose_Point* Scene::dynamicWaypoint(const char* name)
{
    // An empty name would sit at the end out of order and be made anew at
    // every call.
    if (!name || !*name) {
        logger().error("Can't create dynamic waypoint without a name in scene [%s]", GameObject::name().c_str());
        return nullptr;
    }
    const std::string kept(keptWaypointName(name));
    bool found = false;
    const size_t slot = dynamicWaypointSlot(kept.c_str(), found);
    if (found)
        return dynamicWaypoints_[slot].get();
    auto made = std::make_unique<KvPose_Point>(kept, PoseMatrix::identity());
    KvPose_Point* waypoint = made.get();
    dynamicWaypoints_.insert(dynamicWaypoints_.begin() + static_cast<std::ptrdiff_t>(slot), std::move(made));
    return waypoint;
}

KvPose* Scene::findWaypoint(const char* name, bool report)
{
    bool found = false;
    const size_t slot = dynamicWaypointSlot(name, found);
    if (found)
        return dynamicWaypoints_[slot].get();
    // The set's search ignores the kind; Model only names its report.
    return waypointSet_ ? waypointSet_->find(KVPOSE_MODEL, name, report) : nullptr;
}

KvPose* Scene::findWaypointOfKind(int32_t kind, const char* name, bool report)
{
    if (kind == KVPOSE_POINT || kind == KVPOSE_ANY) {
        bool found = false;
        const size_t slot = dynamicWaypointSlot(name, found);
        if (found)
            return dynamicWaypoints_[slot].get();
    }
    return waypointSet_ ? waypointSet_->find(static_cast<KvPoseKind>(kind), name, report) : nullptr;
}

KvPose* Scene::findNearestWaypoint(const char* name, const Vector3& position)
{
    bool found = false;
    const size_t slot = dynamicWaypointSlot(name, found);
    if (found)
        return dynamicWaypoints_[slot].get();
    return waypointSet_ ? waypointSet_->findNearest(name, position) : nullptr;
}

bool Scene::isStaticAim(const char* name)
{
    if (!waypointSet_)
        return false;
    return waypointSet_->find(KVPOSE_POINT, name, false) || waypointSet_->find(KVPOSE_MODEL, name, false);
}

bool Scene::placementOf(const std::string& entity, PoseMatrix& out)
{
    if (const Model* model = findModel(entity.c_str(), nullptr)) {
        (void)model->getWorldPose(out);
        return true;
    }
    const KvPose* waypoint = findWaypoint(entity.c_str(), true);
    if (waypoint)
        out = waypoint->pose;
    return waypoint != nullptr;
}

bool Scene::alignAim(const std::string& name, const std::string& target, const std::string& source)
{
    if (isStaticAim(name.c_str()))
        return logger().error("Can't create dynamic waypoint [%s]: Already used in static waypoints", name.c_str());
    KvPose_Point* aim = dynamicWaypoint(name.c_str());
    if (!aim)
        return false;
    float offset = 0.0f;
    size_t at = 0;
    for (; at < target.size() && (target[at] == '+' || target[at] == '-'); ++at)
        offset += target[at] == '+' ? AIM_STEP : -AIM_STEP;
    const bool reverse = at < target.size() && target[at] == '~';
    const std::string targetName = target.substr(reverse ? at + 1 : at);
    PoseMatrix to;
    if (!placementOf(targetName, to))
        return false;
    PoseMatrix from = PoseMatrix::identity();
    if (!source.empty()) {
        if (!placementOf(source, from))
            return false;
    } else if (const Model* main = mainCharacter()) {
        (void)main->getWorldPose(from);
    }
    Vector3 d = to.origin - from.origin;
    if (reverse)
        d = -d;
    PoseMatrix placed;
    if (!faceAlong(d, placed))
        return false;
    const Vector3 a = placed.rotation.row[0];
    // A '+' always moves towards the target, turned round or not.
    placed.origin = from.origin + a * (reverse ? -offset : offset);
    aim->pose = placed;
    return true;
}

bool Scene::catchAim(const std::string& name)
{
    if (isStaticAim(name.c_str()))
        return logger().error("Can't create dynamic waypoint [%s]: Already used in static waypoints", name.c_str());
    (void)dynamicWaypoint(name.c_str());
    // No physics scene to pick in: nothing is ever under the pointer.
    return false;
}

bool Scene::catchGroundAim(const std::string& name)
{
    if (isStaticAim(name.c_str()))
        return logger().error("Can't create dynamic waypoint [%s]: Already used in static waypoints", name.c_str());
    KvPose_Point* aim = dynamicWaypoint(name.c_str());
    GroundHit hit;
    if (!aim || !pickGroundUnderPointer(hit))
        return false;
    // A click on a crate's foot or a wall's edge means the ground beside
    // it: the nearest walkable cell within a short reach of the point.
    if (!hit.walkable) {
        const PathGrid* grid = PathGridDataManager::usableGrid(pathGridData());
        if (!grid || !nearestWalkableCell(*grid, hit.point, GROUND_AIM_REACH, hit))
            return false;
    }
    // The walk ends on a cell of the grid, so the aim stands on its centre,
    // facing the way the main character walks there.
    PoseMatrix placed = PoseMatrix::identity();
    PoseMatrix from;
    const Model* main = mainCharacter();
    if (main && main->getWorldPose(from))
        (void)faceAlong(hit.cellCentre - from.origin, placed);
    placed.origin = hit.cellCentre;
    aim->pose = placed;
    return true;
}

} // namespace kv
