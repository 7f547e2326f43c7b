// Reads the keys of the generated fixed-function stages off the device state
// and the vertex declaration bound with it. Only what changes the generated
// code goes in; states that cannot matter for a key (the lighting states
// with lighting off, the transform of a stage whose coordinate set the
// vertex lacks) are left zero so that equal programs share one key.
#pragma once

#include "platform/gfx/GfxStateStore.h"
#include "platform/gfx/gl/GlFixedFunctionKey.h"

namespace kv::platform {

class GlFixedFunctionState {
public:
    static GlFixedVertexKey vertexKey(const GfxStateStore& state);
    static GlFixedPixelKey pixelKey(const GfxStateStore& state);
};

} // namespace kv::platform
