// The blender's saved state in and out.
#include "scene/CameraBlender.h"

namespace kv {

CameraBlenderRecord CameraBlender::record() const
{
    return CameraBlenderRecord{startPose_, currentPose_, items_};
}

void CameraBlender::restore(const CameraBlenderRecord& saved)
{
    // Effects are stopped while the old items still exist, because the assignment below overwrites
    // the state needed to stop them.
    for (BlendItem& item : items_)
        stopPictureEffect(item);
    startPose_ = saved.startPose;
    // The record holds no head pose, so it restarts from the saved start pose.
    headPose_ = saved.startPose;
    currentPose_ = saved.currentPose;
    items_ = saved.items;
    items_.reserve(16);
}

int32_t CameraBlender::write(DataStream& stream) const
{
    return record().write(stream);
}

int32_t CameraBlender::read(DataStream& stream)
{
    CameraBlenderRecord saved;
    const int32_t result = saved.read(stream);
    // A failed read leaves the running blend and its effects untouched.
    if (result >= 0)
        restore(saved);
    return result;
}

} // namespace kv
