// The game's model renderer: the render core's element target on the world
// and real clocks of the frame being drawn, and the camera's depth-of-field
// values.
#pragma once

#include "model/ModelRenderer.h"
#include "render/frame/RenderElementTarget.h"

namespace kv {

class RenderCore;
class TimeCore;

class GameModelRenderer final : public ModelRenderer {
public:
    GameModelRenderer(RenderCore& render, const TimeCore& clocks);

    ElementPassTarget& passTarget() override;
    DepthOfField depthOfField() const override;

private:
    RenderCore& render_;
    const TimeCore& clocks_;
    RenderElementTarget target_;
};

} // namespace kv
