/*
 * Works out where an action item sits in the world and which points outline it on the screen.
 * placeInWorld fills actionPoint and box, and screenShape reads both, so the placement must come
 * first whenever the model has moved. screenShape gives up at the first failed test, then gathers
 * the projected box corners and thins them out with isInteriorPoint. The result is a set of points
 * in no particular order, which pointInTriangles tests by trying the triangles they form.
 */
#include "model/ModelActionItemData.h"

#include "model/Model.h"
#include "model/ModelCameraHost.h"
#include "model/data/KvActionZone.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Strictly inside triangle (a, b, c) in x and y; a flat triangle holds
// nothing.
bool strictlyInside(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c)
{
    const float v0x = c.x - a.x, v0y = c.y - a.y;
    const float v1x = b.x - a.x, v1y = b.y - a.y;
    const float v2x = p.x - a.x, v2y = p.y - a.y;
    const float d00 = v0x * v0x + v0y * v0y;
    const float d01 = v0x * v1x + v0y * v1y;
    const float d02 = v0x * v2x + v0y * v2y;
    const float d11 = v1x * v1x + v1y * v1y;
    const float d12 = v1x * v2x + v1y * v2y;
    const float denominator = d00 * d11 - d01 * d01;
    // Zero when a, b and c lie on one line or coincide; the return also keeps the divisions below
    // from dividing by zero.
    if (denominator == 0.0f)
        return false;
    // u is the weight of c, v that of b, and a has the rest. With a (0,0), b (4,0) and c (0,4),
    // the point (1,1) gives u = v = 64 / 256 = 0.25 and is inside; (2,2) gives 0.5 and 0.5, whose
    // sum of 1 puts it on an edge.
    const float u = (d11 * d02 - d01 * d12) / denominator;
    const float v = (d00 * d12 - d01 * d02) / denominator;
    return u > 0.0f && v > 0.0f && u + v < 1.0f;
}

bool inSomeTriangle(const std::vector<Vector3>& points, const Vector3& point, size_t skip)
{
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        if (i == skip)
            continue;
        for (size_t j = i + 1; j < n; ++j) {
            if (j == skip)
                continue;
            for (size_t k = j + 1; k < n; ++k)
                if (k != skip && strictlyInside(point, points[i], points[j], points[k]))
                    return true;
        }
    }
    return false;
}

} // namespace

bool pointInTriangles(const std::vector<Vector3>& points, const Vector3& point)
{
    // A skip index one past the end leaves no point out.
    return inSomeTriangle(points, point, points.size());
}

bool isInteriorPoint(const std::vector<Vector3>& points, size_t index)
{
    return index < points.size() && inSomeTriangle(points, points[index], index);
}

void ModelActionItemData::placeInWorld(const KvActionZone& spot, const Model& model)
{
    PoseMatrix world;
    const int32_t bone = spot.bone.empty() ? -1 : model.findBone(spot.bone);
    // A spot without a bone, a bone that is not found and a bone without a pose all end on the
    // model's own pose. Only that pose is scaled here.
    if (bone < 0 || !model.getBoneWorldPose(world, bone)) {
        (void)model.getWorldPose(world);
        for (int axis = 0; axis < 3; ++axis)
            world.rotation.row[axis] = world.rotation.row[axis] * model.scale()[axis];
    }
    PoseMatrix placement = spot.action2parent;
    placement.multiply(world);
    actionPoint = placement.transformPoint(spot.spot2action);
    box.setPoseScaled(placement, spot.size);
}

bool ModelActionItemData::screenShape(const Model& model, const ModelCameraHost& camera,
    std::vector<Vector3>& outline) const
{
    outline.clear();
    // Shown, enabled and found in view by this frame's render preparation.
    if (!model.active() || (model.flags & ModelFlag::IN_VIEW) == 0 || !camera.hasCamera())
        return false;
    const Vector3 eye = camera.cameraPosition();
    const Vector3 axis = camera.cameraViewAxis();
    // The view axis points backwards, so what lies in front has a negative depth. With maxRange2D
    // 10, a depth of -12 means 12 ahead and fails below.
    const float depth = dot(axis, actionPoint - eye);
    if (depth > 0.0f)
        return false;
    if ((ranges.maxRange2D > 0.0f && -depth > ranges.maxRange2D) ||
        (ranges.minRange2D > 0.0f && -depth < ranges.minRange2D))
        return false;
    const uint32_t mask = actionSettings().rayInvisible ? ModelCameraHost::RAY_MASK_INVISIBLE
                                                        : ModelCameraHost::RAY_MASK;
    const float distance = length(actionPoint - eye);
    // At distance 10, a ray result of 9.4 hides the item and 9.6 does not.
    if (distance - camera.castRay(eye, actionPoint, mask) > OCCLUSION_SLACK)
        return false;

    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    bool any = false;
    for (const Vector3& corner : box.box.corners) {
        // Corners level with or behind the eye are left out, so a box partly behind the camera is
        // outlined by its other corners.
        if (dot(axis, corner - eye) >= 0.0f)
            continue;
        const Vector3 p = camera.projectToScreen(corner);
        outline.push_back(Vector3{p.x, p.y, 0.0f});
        left = any ? std::min(left, p.x) : p.x;
        right = any ? std::max(right, p.x) : p.x;
        top = any ? std::min(top, p.y) : p.y;
        bottom = any ? std::max(bottom, p.y) : p.y;
        any = true;
    }
    if (!any || right < 0.0f || left > SCREEN_WIDTH || bottom < 0.0f || top > SCREEN_HEIGHT) {
        outline.clear();
        return false;
    }
    const float cx = (left + right) * 0.5f;
    const float cy = (top + bottom) * 0.5f;
    // Bounds of 100 to 110 with minSize2D 32 give a centre of 105 and a square from 89 to 121.
    const float half = ranges.minSize2D * 0.5f;
    outline.push_back(Vector3{cx - half, cy - half, 0.0f});
    outline.push_back(Vector3{cx + half, cy - half, 0.0f});
    outline.push_back(Vector3{cx + half, cy + half, 0.0f});
    outline.push_back(Vector3{cx - half, cy + half, 0.0f});

    // What lies inside the others adds nothing to the outline.
    for (size_t i = 0; i < outline.size();) {
        if (isInteriorPoint(outline, i)) {
            // The last point moves into this slot, so i stays put to test it next.
            outline[i] = outline.back();
            outline.pop_back();
        } else {
            ++i;
        }
    }
    return outline.size() > 2;
}

} // namespace kv
