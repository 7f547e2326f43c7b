// The blender's saved record: its two poses, then every item as it lies,
// with its picture effect, command and envelope.
#include "scene/CameraBlender.h"

#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

int32_t BlendItem::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(active).record(effect)(reserved).record(command).record(envelope)(orientation)(position)(hasTarget)(
        targetPose)(basePose)(centrePose)(lookPose);
    return out.result();
}

int32_t BlendItem::read(DataStream& stream)
{
    BlendItem loaded;
    FieldReader in(stream, "camera blend item");
    in(loaded.active).record(loaded.effect)(loaded.reserved).record(loaded.command).record(loaded.envelope)(
        loaded.orientation)(loaded.position)(loaded.hasTarget)(loaded.targetPose)(loaded.basePose)(
        loaded.centrePose)(loaded.lookPose);
    if (in.failed())
        return in.result();
    *this = loaded;
    return in.result();
}

int32_t CameraBlender::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(startPose_)(currentPose_)(static_cast<int32_t>(items_.size()));
    for (const BlendItem& item : items_)
        out.record(item);
    return out.result();
}

int32_t CameraBlender::read(DataStream& stream)
{
    PoseMatrix start;
    PoseMatrix current;
    int32_t count = 0;
    FieldReader in(stream, "camera blender");
    in(start)(current).count(count, BlendItem::RECORD_SIZE);
    if (in.failed())
        return in.result();
    std::vector<BlendItem> loaded(static_cast<size_t>(count));
    for (BlendItem& item : loaded)
        in.record(item);
    if (in.failed())
        return in.result();
    for (BlendItem& item : items_)
        stopPictureEffect(item);
    startPose_ = start;
    headPose_ = start;
    currentPose_ = current;
    items_ = std::move(loaded);
    items_.reserve(16);
    return in.result();
}

} // namespace kv
