// Locating the camera among the areas and the portal walk. The walk passes
// its lists by value, so what one branch adds is never seen by its siblings
// and nothing needs undoing. Saved data may size this camera's arrays unlike
// the scene's: every index is bounded by both.
#include "core/volume/IntersectionSphere.h"
#include "scene/pvs/PVSData.h"
#include "scene/pvs/ScenePVS.h"

#include <algorithm>
#include <cmath>

namespace kv {
namespace {

struct ClipPlane {
    Vector3 normal;
    Vector3 point;
};

struct PortalFrame {
    Vector3 u;
    Vector3 v;
    Vector3 n;
    Vector3 centre;
};

bool walkListHolds(const std::vector<int32_t>& list, int32_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

PortalFrame portalFrame(const IntersectionOBBox& portal, const Vector3& eye)
{
    const BoxData& box = portal.box;
    const Vector3 a0 = normalized(box.pose.rotation.row[0]);
    const Vector3 a1 = normalized(box.pose.rotation.row[1]);
    const Vector3 a2 = normalized(box.pose.rotation.row[2]);
    const float e0 = box.halfExtents.x;
    const float e1 = box.halfExtents.y;
    const float e2 = box.halfExtents.z;
    const float faceA = std::abs(e0 * e1);
    const float faceB = std::abs(e0 * e2);
    const float faceD = std::abs(e1 * e2);
    PortalFrame frame;
    frame.centre = box.pose.origin;
    // The face of largest area is the opening.
    if (faceB > faceA && faceB > faceD)
        frame = {a0 * e0, a2 * e2, a1, frame.centre};
    else if (faceD > faceB && faceD > faceA)
        frame = {a2 * e2, a1 * e1, a0, frame.centre};
    else
        frame = {a0 * e0, a1 * e1, a2, frame.centre};
    if (dot(frame.n, frame.centre - eye) < 0.0f)
        frame.n = -frame.n;
    return frame;
}

// The plane through the eye and the edge at `edge`, facing the opening.
ClipPlane edgePlane(const PortalFrame& frame, const Vector3& edge, const Vector3& span, const Vector3& eye)
{
    const Vector3 d1 = normalized(frame.centre + edge + span - eye);
    const Vector3 d2 = normalized(frame.centre + edge - span - eye);
    Vector3 normal = normalized(cross(d1, d2));
    if (dot(normal, normalized(-edge)) < 0.0f)
        normal = -normal;
    return {normal, frame.centre + edge};
}

bool whollyUnseen(const ClipPlane& plane, const BoxData& box)
{
    return std::all_of(std::begin(box.corners), std::end(box.corners),
                       [&](const Vector3& corner) { return dot(corner - plane.point, plane.normal) <= 0.0f; });
}

// Every simple path through open portals in view is walked; data whose
// portals all face the camera can make that count explode, so one refresh
// looks at most this many portals (from all its current areas together) and
// leaves the rest unseen.
constexpr int32_t WALK_STEP_LIMIT = 1 << 16;

class PortalWalk {
public:
    PortalWalk(PVSData& data, const ScenePVS& scene, const PVSCameraView& view, int32_t& steps)
        : data_(data), scene_(scene), view_(view),
          areaCount_(static_cast<int32_t>(std::min(data.areas.size(), scene.areas().size()))),
          portalCount_(static_cast<int32_t>(std::min(data.portals.size(), scene.portals().size()))), steps_(steps)
    {
    }

    void fromArea(int32_t s)
    {
        if (s < 0 || s >= areaCount_)
            return;
        const std::vector<ClipPlane> planes{{normalized(view_.forward), view_.position}};
        for (int32_t q : scene_.areas()[static_cast<size_t>(s)].portals) {
            if (q < 0 || q >= portalCount_)
                continue;
            const ScenePVSPortal& portal = scene_.portals()[static_cast<size_t>(q)];
            const int32_t b = portal.farArea(s);
            if (b < 0)
                continue;
            walk(q, b, portal.excludedAreas, portal.excludedPortals, {}, planes);
        }
    }

private:
    bool passable(int32_t p) const
    {
        const ScenePVSPortal& portal = scene_.portals()[static_cast<size_t>(p)];
        if (view_.frustum != nullptr && !view_.frustum->intersects(portal.box))
            return false;
        return scene_.portalOpen(p);
    }

    void walk(int32_t p, int32_t a, std::vector<int32_t> excludedAreas, std::vector<int32_t> excludedPortals,
              std::vector<int32_t> path, std::vector<ClipPlane> planes)
    {
        // The depth bounds the recursion (and the planes each level copies)
        // whatever the data holds.
        if (a < 0 || a >= areaCount_ || p < 0 || p >= portalCount_ || walkListHolds(path, p) || !passable(p) ||
            walkListHolds(excludedAreas, a) || steps_ >= WALK_STEP_LIMIT ||
            path.size() >= static_cast<size_t>(PVS_WALK_DEPTH_LIMIT))
            return;
        ++steps_;
        path.push_back(p);
        data_.portals[static_cast<size_t>(p)].visible = 1;
        data_.areas[static_cast<size_t>(a)].visible = 1;

        const PortalFrame frame = portalFrame(scene_.portals()[static_cast<size_t>(p)].box, view_.position);
        planes.push_back({frame.n, frame.centre});
        planes.push_back(edgePlane(frame, frame.u, frame.v, view_.position));
        planes.push_back(edgePlane(frame, -frame.u, frame.v, view_.position));
        planes.push_back(edgePlane(frame, frame.v, frame.u, view_.position));
        planes.push_back(edgePlane(frame, -frame.v, frame.u, view_.position));

        for (int32_t q : scene_.areas()[static_cast<size_t>(a)].portals) {
            // Every portal looked at counts, taken or not.
            if (++steps_ >= WALK_STEP_LIMIT)
                return;
            if (q < 0 || q == p || q >= portalCount_)
                continue;
            const ScenePVSPortal& next = scene_.portals()[static_cast<size_t>(q)];
            const int32_t b = next.farArea(a);
            if (b < 0)
                continue;
            std::vector<int32_t> areasOut = excludedAreas;
            areasOut.insert(areasOut.end(), next.excludedAreas.begin(), next.excludedAreas.end());
            std::vector<int32_t> portalsOut = excludedPortals;
            portalsOut.insert(portalsOut.end(), next.excludedPortals.begin(), next.excludedPortals.end());
            if (walkListHolds(portalsOut, q) || walkListHolds(areasOut, b))
                continue;
            if (std::any_of(planes.begin(), planes.end(),
                            [&](const ClipPlane& plane) { return whollyUnseen(plane, next.box.box); }))
                continue;
            std::vector<int32_t>& from = data_.portals[static_cast<size_t>(q)].list;
            if (!walkListHolds(from, p))
                from.push_back(p);
            walk(q, b, std::move(areasOut), std::move(portalsOut), path, planes);
        }
    }

    PVSData& data_;
    const ScenePVS& scene_;
    const PVSCameraView& view_;
    const int32_t areaCount_;
    const int32_t portalCount_;
    int32_t& steps_;
};

} // namespace

bool PVSData::locateCamera(const ScenePVS& scene, const Vector3& position)
{
    const auto count = static_cast<int32_t>(std::min(areas.size(), scene.areas().size()));
    IntersectionSphere sphere;
    sphere.setPoseUniform(PoseMatrix::translation(position), CAMERA_RADIUS);
    std::vector<int32_t> previous = std::move(currentAreas);
    currentAreas.clear();
    for (int32_t i = 0; i < count; ++i) {
        const auto& boxes = scene.areas()[static_cast<size_t>(i)].boxes;
        if (std::any_of(boxes.begin(), boxes.end(), [&](const IntersectionOBBox& box) { return box.intersects(sphere); }))
            currentAreas.push_back(i);
    }
    outside = count == 0 ? 1 : 0;
    if (currentAreas.empty()) {
        // A camera that left every box still stands where it was last found;
        // a saved list may name areas this scene lacks.
        for (int32_t area : previous)
            if (area >= 0 && area < count)
                currentAreas.push_back(area);
    }
    if (currentAreas.empty())
        outside = 1;
    for (PVSArea& area : areas) {
        area.visible = outside;
        area.list.clear();
    }
    if (outside != 0)
        return false;
    for (int32_t area : currentAreas)
        areas[static_cast<size_t>(area)].visible = 1;
    return true;
}

void PVSData::walkFromArea(const ScenePVS& scene, const PVSCameraView& view, int32_t area, int32_t& steps)
{
    PortalWalk(*this, scene, view, steps).fromArea(area);
}

} // namespace kv
