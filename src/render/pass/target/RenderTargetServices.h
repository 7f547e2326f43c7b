// What a pass into a render target needs of the renderer around it: the
// colour a pass clears to when the target has none of its own, the texture
// stages forgotten before the target is bound (a stage may still sample the
// texture the pass draws into), and the gamma ramp sent again after a pass
// with a depth buffer. The render core implements it.
#pragma once

#include <cstdint>

namespace kv {

class RenderTargetServices {
public:
    // ARGB.
    virtual uint32_t targetClearColour() const = 0;
    virtual void unbindStageTextures() = 0;
    virtual void restoreGammaRamp() = 0;

protected:
    ~RenderTargetServices() = default;
};

} // namespace kv
