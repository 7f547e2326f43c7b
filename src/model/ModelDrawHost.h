// What an element of a model needs from the renderer to draw itself: the
// element passes' target (state cache, shader core, textures, video and
// render settings, clocks), the level-of-detail ranges of the model's
// resource and the camera's depth-of-field values. The render context that
// draws the model provides it.
#pragma once

#include "render/pass/element/ElementPasses.h"

namespace kv {

class ElementPassTarget;
struct ModelLodRanges;

class ModelDrawHost {
public:
    virtual ElementPassTarget& passTarget() = 0;
    virtual const ModelLodRanges& lodRanges() const = 0;
    // Near, focus and far distances the depth pass writes against.
    virtual DepthOfField depthOfField() const = 0;

protected:
    ~ModelDrawHost() = default;
};

} // namespace kv
