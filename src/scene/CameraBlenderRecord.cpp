#include "scene/CameraBlenderRecord.h"

#include "core/math/MathFields.h"

namespace kv {

int32_t CameraBlenderRecord::write(DataStream& stream) const
{
    FieldWriter out(stream);
    out(startPose)(currentPose)(static_cast<int32_t>(items.size()));
    for (const Item& item : items)
        out.bytes(item.data(), ITEM_SIZE);
    return out.result();
}

int32_t CameraBlenderRecord::read(DataStream& stream)
{
    CameraBlenderRecord loaded;
    int32_t count = 0;
    FieldReader in(stream, "camera blender");
    in(loaded.startPose)(loaded.currentPose).count(count, ITEM_SIZE);
    if (in.failed())
        return in.result();
    loaded.items.resize(static_cast<size_t>(count));
    for (Item& item : loaded.items)
        in.bytes(item.data(), ITEM_SIZE);
    if (in.failed())
        return in.result();
    *this = std::move(loaded);
    return in.result();
}

} // namespace kv
