// The texture references the renderer itself owns: the start-up and loading
// screens, the procedural maps the lighting passes sample, the water maps
// and the render targets of the mirror, post-processing, shadow and
// screenshot passes. Each is set up by name at construction; the render
// targets are allocated and sized by the target code.
#pragma once

#include "render/texture/TextureRef.h"

#include <array>
#include <cstdint>

namespace kv {

class RenderTextures {
public:
    static constexpr int32_t COUNT = 26;
    // The one slot that names nothing.
    static constexpr int32_t UNUSED_SLOT = 4;

    RenderTextures();

    // The render targets of the screenshot, post-processing, reflection and
    // shadow passes, allocated with the device in that order. None is made
    // before those passes draw: each succeeds with nothing to make.
    [[nodiscard]] bool allocateScreenshotTarget() { return true; }
    [[nodiscard]] bool allocatePostProcessTargets() { return true; }
    [[nodiscard]] bool allocateReflectionTarget() { return true; }
    [[nodiscard]] bool allocateShadowTargets() { return true; }

    // Every reference lets go of its handlers; a second call finds nothing.
    void release();

    TextureRef& operator[](int32_t index) { return references_[static_cast<size_t>(index)]; }
    const TextureRef& operator[](int32_t index) const { return references_[static_cast<size_t>(index)]; }

private:
    std::array<TextureRef, COUNT> references_;
};

} // namespace kv
