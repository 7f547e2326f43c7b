// What item particle effects ask of the layer: the records gathered so far
// drawn before an effect draws over them.
#include "ui/StillFrameData.h"

namespace kv {

void StillFrameData::flushPendingDrawRecords()
{
    if (!render_)
        return;
    flushDrawRecords();
    for (DrawGroup& group : groups_)
        group.records.clear();
}

} // namespace kv
