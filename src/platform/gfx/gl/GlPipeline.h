// What turns the device's state into a bound GL program with its uniforms
// before a draw: the shader pipeline (GlShaderPipeline), which runs the
// bound shaders and emulates the fixed-function stages.
#pragma once

#include "platform/gfx/GfxStateStore.h"
#include "platform/gfx/gl/GlApi.h"

namespace kv::platform {

// Vertex attribute locations every pipeline reads its inputs from.
enum GlAttribute : GLuint {
    GL_ATTRIBUTE_POSITION = 0,
    GL_ATTRIBUTE_BLENDWEIGHT = 1,
    GL_ATTRIBUTE_BLENDINDICES = 2,
    GL_ATTRIBUTE_NORMAL = 3,
    GL_ATTRIBUTE_PSIZE = 4,
    GL_ATTRIBUTE_COLOR0 = 5,
    GL_ATTRIBUTE_COLOR1 = 6,
    GL_ATTRIBUTE_TANGENT = 7,
    GL_ATTRIBUTE_BINORMAL = 8,
    GL_ATTRIBUTE_TEXCOORD0 = 9, // texture coordinate sets 0-6 follow
    GL_ATTRIBUTE_COUNT = 16,
    GL_ATTRIBUTE_NONE = 0xFFFFFFFFu,
};

// The location of an element of a declaration; GL_ATTRIBUTE_NONE when no
// pipeline reads it.
GLuint glAttributeOf(GfxDeclUsage usage, uint8_t usageIndex);

struct GlDrawTarget {
    int32_t width = 0;
    int32_t height = 0;
    bool alphaOnly = false; // A8 targets keep alpha in their only channel
};

class GlPipeline {
public:
    virtual ~GlPipeline() = default;
    // False when the pipeline cannot draw (its program failed to build).
    [[nodiscard]] virtual bool bind(const GfxStateStore& state, const GlDrawTarget& target) = 0;
    // The transforms changed; derived matrices are to be rebuilt.
    virtual void transformsChanged() = 0;
};

} // namespace kv::platform
