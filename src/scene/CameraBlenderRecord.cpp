// The blender's saved record: its two poses, then every item as it lies,
// with its picture effect, command and envelope.
#include "scene/CameraBlenderRecord.h"

#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

int32_t BlendItem::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(active).record(effect)(reserved)(command).record(envelope)(orientation)(position)(hasTarget)(targetPose)(
        basePose)(centrePose)(lookPose);
    return out.result();
}

int32_t BlendItem::read(DataStream& stream)
{
    BlendItem loaded;
    FieldReader in(stream, "camera blend item");
    in(loaded.active).record(loaded.effect)(loaded.reserved)(loaded.command).record(loaded.envelope)(
        loaded.orientation)(loaded.position)(loaded.hasTarget)(loaded.targetPose)(loaded.basePose)(
        loaded.centrePose)(loaded.lookPose);
    if (in.failed())
        return in.result();
    // A word that is not tracked is placed once: its zoom and centre flag
    // must come back with it or a restored blend would lose them.
    loaded.zoom = (loaded.command.flags & CAMERA_COMMAND_FOV) != 0 ? 1.0f + loaded.command.fov : 0.0f;
    loaded.hasCentre = (loaded.command.flags & CAMERA_COMMAND_CENTRE) != 0;
    // An item marked shown whose envelope has stopped could never be
    // removed (every update would complain about it): it reads as stopped.
    if (!loaded.envelope.running)
        loaded.active = false;
    *this = loaded;
    return in.result();
}

int32_t CameraBlenderRecord::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(startPose)(currentPose)(static_cast<int32_t>(items.size()));
    for (const BlendItem& item : items)
        out.record(item);
    return out.result();
}

int32_t CameraBlenderRecord::read(DataStream& stream)
{
    CameraBlenderRecord loaded;
    int32_t count = 0;
    FieldReader in(stream, "camera blender");
    in(loaded.startPose)(loaded.currentPose).count(count, BlendItem::RECORD_SIZE);
    if (in.failed())
        return in.result();
    loaded.items.resize(static_cast<size_t>(count));
    for (BlendItem& item : loaded.items)
        in.record(item);
    if (in.failed())
        return in.result();
    *this = std::move(loaded);
    return in.result();
}

} // namespace kv
