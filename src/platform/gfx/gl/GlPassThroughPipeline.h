// The built-in pipeline: position through world, view and projection, the
// vertex colour (white without one) times texture stage 0, alpha test and
// user clip planes. Enough to test every device path by its pixels.
#pragma once

#include "platform/gfx/gl/GlPipeline.h"

#include <array>

namespace kv::platform {

class GlPassThroughPipeline final : public GlPipeline {
public:
    GlPassThroughPipeline();
    ~GlPassThroughPipeline() override;

    bool valid() const { return program_ != 0; }
    bool bind(const GfxStateStore& state, const GlDrawTarget& target) override;
    void transformsChanged() override { transformsDirty_ = true; }

private:
    struct Uniforms {
        GLint worldViewProjection = -1;
        GLint world = -1;
        GLint positionFixup = -1;
        GLint useTexture = -1;
        GLint alphaTarget = -1;
        GLint alphaFunc = -1;
        GLint alphaRef = -1;
        GLint clipPlanes = -1;
    };

    GLuint program_ = 0;
    Uniforms uniforms_;
    bool transformsDirty_ = true;
    // What the program was last given, so unchanged values are not sent.
    std::array<float, 4> fixup_ {};
    int32_t useTexture_ = -1;
    int32_t alphaTarget_ = -1;
    int32_t alphaFunc_ = -1;
    float alphaRef_ = -1.0f;
    std::array<GfxPlane, GfxStateStore::MAX_CLIP_PLANES> planes_ {};
    bool planesSent_ = false;
};

} // namespace kv::platform
