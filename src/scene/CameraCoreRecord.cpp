/*
 * Turns one camera's state into a sequence of stream fields and back. A new record places its two
 * volumes from its own default pose and sizes. Writing and reading go through the same sequence,
 * so a field added, dropped or moved in one must change in the other too. Reading fills a scratch
 * record first.
 */
#include "scene/CameraCoreRecord.h"

#include "core/math/MathFields.h"

#include <algorithm>
#include <cstring>

namespace kv {

CameraCoreRecord::CameraCoreRecord()
{
    placeVolumes();
}

void CameraCoreRecord::placeVolumes()
{
    // The picking box lies in front of the camera, which looks along minus
    // its third axis.
    PoseMatrix boxPose = pose;
    const Vector3& back = pose.rotation.row[2];
    // With the default sizes this is 1.8 * 0.5 + 0.6 + 0.2 = 1.7 from the pose's origin.
    const float ahead = nearBoxLength * 0.5f + nearBoxWidth + 0.2f;
    boxPose.origin = Vector3{pose.origin.x - back.x * ahead, pose.origin.y - back.y * ahead,
                             pose.origin.z - back.z * ahead};
    nearBox.setPoseScaled(boxPose, Vector3{nearBoxWidth, nearBoxWidth, nearBoxLength});
    sphere.setPoseUniform(pose, sphereRadius);
}

int32_t CameraCoreRecord::write(DataStream& stream) const
{
    char stored[NAME_SIZE] = {};
    // Copying at most 127 bytes into the zeroed buffer keeps a terminator, with zeros after a
    // short name.
    std::memcpy(stored, name.data(), std::min<size_t>(name.size(), NAME_SIZE - 1));

    FieldWriter out(stream);
    out.bytes(stored, NAME_SIZE)(viewPose)(pose)(view)(world)(projection)(viewProjection)(effect);
    out.record(nearBox).record(sphere).record(frustum);
    out(spot)(shownSpot)(sphereRadius)(nearBoxLength)(nearBoxWidth);
    out.record(blender).record(autoCamera).record(pvs)(mode)(lastKind);
    return out.result();
}

int32_t CameraCoreRecord::read(DataStream& stream)
{
    CameraCoreRecord loaded;
    char stored[NAME_SIZE] = {};
    // Read only to move the stream past it, like the frustum below.
    Matrix4 storedProjection;
    IntersectionFrustum storedFrustum;

    FieldReader in(stream, "camera");
    in.bytes(stored, NAME_SIZE)(loaded.viewPose)(loaded.pose)(loaded.view)(loaded.world)(storedProjection);
    in(loaded.viewProjection)(loaded.effect);
    in.record(loaded.nearBox).record(loaded.sphere).record(storedFrustum);
    in(loaded.spot)(loaded.shownSpot)(loaded.sphereRadius)(loaded.nearBoxLength)(loaded.nearBoxWidth);
    in.record(loaded.blender).record(loaded.autoCamera).record(loaded.pvs)(loaded.mode)(loaded.lastKind);
    if (in.failed())
        return in.result();
    // A name that fills the buffer is cut to its 127 characters.
    stored[NAME_SIZE - 1] = '\0';
    loaded.name = stored;
    // Both are carried over from this record, or the assignment below would replace them with the
    // defaults of `loaded`.
    loaded.projection = projection;
    loaded.frustum = frustum;
    *this = loaded;
    return in.result();
}

} // namespace kv
