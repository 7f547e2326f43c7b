// Where one blend item places the camera (its base, then the word's
// modifiers), and the placement of two items blending into each other.
#include "scene/CameraBlender.h"

#include "core/log/Logger.h"
#include "core/math/Rotation.h"
#include "scene/CameraBlenderHost.h"
#include "scene/CameraEntityPoses.h"

namespace kv {

namespace {

// Bit for each rotation row: a shakeAxes of 5 shakes about rows 0 and 2 and leaves row 1 alone.
constexpr uint32_t BLEND_SHAKE_AXES[3] = {1, 2, 4};

void normalizeBlendAxes(PoseMatrix& pose)
{
    for (Vector3& axis : pose.rotation.row)
        axis = normalized(axis);
}

// A modifier's value in a blend of two words: a word without the modifier
// gives 0.
float blendedValue(const CameraCommand& a, const CameraCommand& b, uint32_t flag, float va, float vb,
                   float t)
{
    // With 4 in the older word and the flag missing in the newer, t = 0.25 gives 3, so a modifier
    // fades out instead of dropping at once.
    const float fa = (a.flags & flag) != 0 ? va : 0.0f;
    const float fb = (b.flags & flag) != 0 ? vb : 0.0f;
    return (1.0f - t) * fa + t * fb;
}

} // namespace

// Turns the camera in place. The third axis points away from the target because the camera looks
// along its negative direction. The old second axis serves as the up hint, so the roll stays close
// to what it was, and it is rebuilt last to make the three axes perpendicular.
void cameraLookAtPoint(PoseMatrix& pose, const Vector3& point)
{
    Matrix3& axes = pose.rotation;
    axes.row[2] = normalized(pose.origin - point);
    axes.row[0] = normalized(cross(axes.row[1], axes.row[2]));
    axes.row[1] = normalized(cross(axes.row[2], axes.row[0]));
}

void cameraOrbitAbout(PoseMatrix& pose, const Vector3& centre, float yaw, float pitch)
{
    // The centre becomes the zero point for both turns and is added back afterwards. The pitch
    // axis is read after the yaw has turned it, so swapping the two turns would give another pose.
    pose.origin -= centre;
    pose.rotateWithOrigin(PoseMatrix::fromAxisAngle(yaw, normalized(pose.rotation.row[1])));
    pose.rotateWithOrigin(PoseMatrix::fromAxisAngle(-pitch, normalized(pose.rotation.row[0])));
    pose.origin += centre;
}

void cameraTwist(PoseMatrix& pose, float angle)
{
    pose.rotate(PoseMatrix::fromAxisAngle(angle, normalized(pose.rotation.row[2])));
}

void cameraPanBy(PoseMatrix& pose, float x, float y)
{
    pose.origin += pose.rotation.row[0] * x + pose.rotation.row[1] * y;
}

void cameraDollyBy(PoseMatrix& pose, float z)
{
    // Row 2 points backwards, so a positive z moves forwards: with row 2 at (0, 0, 1), z = 2
    // shifts the origin by (0, 0, -2).
    pose.origin -= pose.rotation.row[2] * z;
}

// Resolves the word's names into base, centre and look poses, applies the modifiers to a copy of
// the base and stores the result as orientation and position. The three poses stay in the item
// unmodified because blendItems() starts from them. On false the item may be partly updated, so
// its placement must not be taken as new.
bool CameraBlender::computeItemPose(BlendItem& item)
{
    CameraCommand& command = item.command;
    item.hasTarget = (command.flags & CAMERA_COMMAND_TARGET) != 0;
    item.hasCentre = (command.flags & CAMERA_COMMAND_CENTRE) != 0;
    if (item.hasTarget && !resolveTargetPose(*host_, command.target, item.targetPose))
        return false;

    const std::string name = commandNameText(command.camera);
    if (name == "trace" || name == "link") {
        // Both stand at their target; without one there is nowhere to stand.
        if (!item.hasTarget)
            return false;
        if (name == "trace" && item.hasCentre) {
            // Here the centre is the point to face, not one to orbit, so the flag is cleared and
            // the later centre lookup is skipped.
            item.hasCentre = false;
            if (command.centre.object[0] == '\0')
                return false;
            Vector3 p = item.targetPose.origin;
            if (!resolveCentrePoint(*host_, command.centre, p, item.targetPose))
                return false;
            const Vector3 d = p - item.targetPose.origin;
            const float len = length(d);
            // A centre on top of the target gives no direction and would divide by zero below.
            if (len == 0.0f)
                return false;
            Matrix3& axes = item.targetPose.rotation;
            // For a target at the origin and a centre at (0, 0, -5), row 2 becomes (0, 0, 1), row
            // 0 (1, 0, 0) and row 1 (0, 1, 0).
            axes.row[2] = d * (-1.0f / len);
            axes.row[0] = normalized(cross(Vector3{0.0f, 1.0f, 0.0f}, axes.row[2]));
            axes.row[1] = normalized(cross(axes.row[2], axes.row[0]));
        }
        item.basePose = item.targetPose;
        normalizeBlendAxes(item.basePose);
        item.centrePose = item.basePose;
        item.lookPose = item.basePose;
        // The camera now stands on the target, so the look-at step below must not try to face it.
        item.hasTarget = false;
    } else {
        if (name == "current") {
            item.basePose = startPose_;
        } else if (name == "head") {
            item.basePose = headPose_;
        } else {
            PoseMatrix waypoint;
            if (!host_->findCameraWaypoint(name, waypoint))
                return logger().error("Can't find camera with name [%s]", name.c_str());
            normalizeBlendAxes(waypoint);
            // A camera waypoint's third axis points the way the camera looks.
            waypoint.rotation = cameraAxesFacing(waypoint.rotation);
            item.basePose = waypoint;
        }
        // Without a centre of its own the word orbits about its base position, which turns the
        // camera on the spot.
        item.centrePose = item.basePose;
        item.lookPose = item.hasTarget ? item.targetPose : item.basePose;
    }

    if (item.hasCentre && !resolveCentrePoint(*host_, command.centre, item.centrePose.origin, item.basePose))
        return false;

    // The order matters: pan and dolly move along axes that orbit and twist have already turned,
    // and the look-at follows the moves so that it aims from the final position.
    PoseMatrix pose = item.basePose;
    const uint32_t flags = command.flags;
    if ((flags & CAMERA_COMMAND_ROTATION) != 0)
        cameraOrbitAbout(pose, item.centrePose.origin, command.rotation[0], command.rotation[1]);
    if ((flags & CAMERA_COMMAND_TWIST) != 0)
        cameraTwist(pose, command.twist);
    if ((flags & CAMERA_COMMAND_PAN) != 0)
        cameraPanBy(pose, command.pan[0], command.pan[1]);
    if ((flags & CAMERA_COMMAND_ZOOM) != 0)
        cameraDollyBy(pose, command.zoom);
    if ((flags & CAMERA_COMMAND_FOV) != 0)
        item.zoom = 1.0f + command.fov;
    if (item.hasTarget)
        cameraLookAtPoint(pose, item.lookPose.origin);
    // Shakes come after the look-at, which would otherwise turn the camera straight back. Each
    // draw maps to plus or minus the amplitude: u = 0.75 with amplitude 0.1 gives 0.05.
    for (int axis = 0; axis < 3; ++axis) {
        if ((command.shakeAxes & BLEND_SHAKE_AXES[axis]) == 0)
            continue;
        const float u = host_->randomUnit();
        const float angle = (2.0f * u - 1.0f) * commandShake(command, axis).amplitude;
        pose.rotate(PoseMatrix::fromAxisAngle(angle, normalized(pose.rotation.row[axis])));
    }
    item.orientation = quaternionFromMatrix(pose.rotation);
    item.position = pose.origin;
    return true;
}

// Blends the unmodified poses of both items and applies the blended modifiers once, so an orbit
// follows an arc instead of a straight line between two finished positions. Shakes are not applied
// here, and zoom keeps the caller's value when neither word changes the field of view.
void CameraBlender::blendItems(BlendItem& older, BlendItem& newer, float t, Quaternion& orientation,
                               Vector3& position, float& zoom)
{
    PoseMatrix pose = PoseMatrix::blend(older.basePose, newer.basePose, t);
    Vector3 centre = PoseMatrix::blend(older.centrePose, newer.centrePose, t).origin;
    const Vector3 look = PoseMatrix::blend(older.lookPose, newer.lookPose, t).origin;

    // The newer word decides whether centres are looked up again; otherwise the blend of the
    // stored centre poses stands.
    if (newer.hasCentre) {
        // Each word's own centre, blended; either alone when the other fails.
        Vector3 a = older.centrePose.origin;
        Vector3 b = newer.centrePose.origin;
        const bool okA = older.hasCentre && resolveCentrePoint(*host_, older.command.centre, a, older.basePose);
        const bool okB = resolveCentrePoint(*host_, newer.command.centre, b, newer.basePose);
        if (okA && okB)
            centre = lerpVector3(a, b, t);
        else if (okA)
            centre = a;
        else if (okB)
            centre = b;
    }

    const CameraCommand& a = older.command;
    const CameraCommand& b = newer.command;
    // A modifier in either word is enough, since the missing side counts as 0. A yaw of 1 in the
    // older word alone is 0.25 at t = 0.75.
    const uint32_t either = a.flags | b.flags;
    if ((either & CAMERA_COMMAND_ROTATION) != 0)
        cameraOrbitAbout(pose, centre, blendedValue(a, b, CAMERA_COMMAND_ROTATION, a.rotation[0], b.rotation[0], t),
                         blendedValue(a, b, CAMERA_COMMAND_ROTATION, a.rotation[1], b.rotation[1], t));
    if ((either & CAMERA_COMMAND_TWIST) != 0)
        cameraTwist(pose, blendedValue(a, b, CAMERA_COMMAND_TWIST, a.twist, b.twist, t));
    if ((either & CAMERA_COMMAND_PAN) != 0)
        cameraPanBy(pose, blendedValue(a, b, CAMERA_COMMAND_PAN, a.pan[0], b.pan[0], t),
                    blendedValue(a, b, CAMERA_COMMAND_PAN, a.pan[1], b.pan[1], t));
    if ((either & CAMERA_COMMAND_ZOOM) != 0)
        cameraDollyBy(pose, blendedValue(a, b, CAMERA_COMMAND_ZOOM, a.zoom, b.zoom, t));
    // The 1 is added after blending: a change of 0.4 fading to none gives 1.2 halfway.
    if ((either & CAMERA_COMMAND_FOV) != 0)
        zoom = 1.0f + blendedValue(a, b, CAMERA_COMMAND_FOV, a.fov, b.fov, t);
    // The newer word decides this too. If the older had no target, the look point slides over from
    // that word's base position.
    if (newer.hasTarget)
        cameraLookAtPoint(pose, look);
    orientation = quaternionFromMatrix(pose.rotation);
    position = pose.origin;
}

} // namespace kv
