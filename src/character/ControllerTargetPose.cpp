// The world and local targets: a stored pose, nothing to evaluate.
#include "character/ControllerTargetKinds.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

namespace {

// A new pose target holds zeros, axes included.
PoseMatrix zeroTargetPose()
{
    PoseMatrix pose;
    pose.rotation = Matrix3 {};
    // Each row is cleared by hand, so the zeros do not depend on what a default Matrix3 holds. A
    // rotation of zeros is no orientation: it turns every vector into zero until a real pose is
    // stored.
    for (Vector3& row : pose.rotation.row)
        row = {};
    return pose;
}

} // namespace

WorldTarget::WorldTarget(ControllerHost* host) : ControllerTarget(host), pose(zeroTargetPose()) {}

int32_t WorldTarget::write(DataStream& out) const
{
    FieldWriter fields(out);
    fields(pose);
    return fields.result();
}

int32_t WorldTarget::read(DataStream& in)
{
    FieldReader fields(in, "world target");
    PoseMatrix read;
    fields(read);
    // The pose is read into a local first, so a record that breaks off leaves the target as it
    // was.
    if (!fields.failed())
        pose = read;
    return fields.result();
}

LocalTarget::LocalTarget(ControllerHost* host) : ControllerTarget(host), pose(zeroTargetPose()) {}

int32_t LocalTarget::write(DataStream& out) const
{
    FieldWriter fields(out);
    // The value goes before the pose, and read relies on that order.
    fields(value)(pose);
    return fields.result();
}

int32_t LocalTarget::read(DataStream& in)
{
    FieldReader fields(in, "local target");
    int32_t readValue = 0;
    PoseMatrix read;
    fields(readValue)(read);
    if (!fields.failed()) {
        value = readValue;
        pose = read;
    }
    return fields.result();
}

} // namespace kv
