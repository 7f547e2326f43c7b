#include "app/GameModelRenderer.h"

#include "core/time/TimeCore.h"
#include "render/frame/RenderCore.h"
#include "render/frame/RenderHost.h"

namespace kv {

GameModelRenderer::GameModelRenderer(RenderCore& render, const TimeCore& clocks)
    : render_(render), clocks_(clocks), target_(render, 0.0, 0.0)
{
}

ElementPassTarget& GameModelRenderer::passTarget()
{
    target_.setTimes(clocks_.world.time, clocks_.real.time);
    return target_;
}

DepthOfField GameModelRenderer::depthOfField() const
{
    // The camera keeps its near, focus and far distances in the first view
    // values every frame.
    const ViewValues values = render_.host().viewValues();
    return {values[0], values[1], values[2], values[3]};
}

} // namespace kv
