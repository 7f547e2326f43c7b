#include "render/VideoCore.h"

#include "core/debug/StandInTrace.h"

namespace kv {

void VideoCore::endScene()
{
    traceStandIn("present");
}

} // namespace kv
