// Turns render and sampler states into GL state, keeping the conventions of
// the layer: clockwise front faces under the flipped rendering, depth bias in
// units of the bound depth buffer, float states read from their bit patterns.
#pragma once

#include "platform/gfx/GfxStateStore.h"
#include "platform/gfx/gl/GlApi.h"

namespace kv::platform {

struct GlTargetTraits {
    bool alphaOnly = false; // A8 target: the alpha write bit guards its only channel
    int32_t depthBits = 24;
};

// Applies one render state (and the others it is combined with in GL).
void glApplyRenderState(GfxRenderState state, const GfxStateStore& store, const GlTargetTraits& target);
// Applies every render state; after creation, reset and target changes.
void glApplyAllRenderStates(const GfxStateStore& store, const GlTargetTraits& target);
// Writes the sampler states of one stage into a GL sampler object.
void glApplySampler(GLuint sampler, int32_t stage, const GfxStateStore& store, int32_t maxAnisotropy);

GLenum glCompareFunc(uint32_t func);
GLenum glPrimitiveMode(GfxPrimitiveType type);

} // namespace kv::platform
