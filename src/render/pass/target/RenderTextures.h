// The texture references the renderer itself owns: the start-up and loading
// screens, the procedural maps the lighting passes sample, the water maps
// and the render targets of the mirror, post-processing, shadow and
// screenshot passes. Each is set up by name at construction; the render
// targets are allocated and sized from the video settings, each time device
// data are allocated and when a scene is pushed, so that a change of the
// settings takes effect: targets no longer needed are released, needed ones
// allocated and made at their new size.
#pragma once

#include "render/resource/texture/TextureRef.h"

#include <array>
#include <cstdint>
#include <functional>

namespace kv {

class ProcRenderTarget;
class TextureManager;

// What the target sizes follow: the video settings and the shifts and
// limits of the render and shadow settings.
struct RenderTargetSettings {
    int32_t details = 2;
    int32_t quality = 1;
    int32_t shadows = 1;
    int32_t water = 2;
    int32_t waterReflection = 1;
    int32_t ppBloom = 0;
    int32_t ppDepth = 0;
    // Shifts of the back buffer, of the depth targets and of the bloom
    // targets from the first post-processing target.
    int32_t backBufferShift = 0;
    int32_t depthShift = 0;
    int32_t bloomShift = 1;
    int32_t shadowMaxWidth = 4096;
    int32_t shadowMaxHeight = 4096;
    int32_t shadowSoftMax = 1024;
};

class RenderTextures {
public:
    static constexpr int32_t COUNT = 26;
    // The one slot that names nothing.
    static constexpr int32_t UNUSED_SLOT = 4;
    static constexpr int32_t MIRROR = 14;
    static constexpr int32_t HDR1 = 15;
    static constexpr int32_t HDR2 = 16;
    static constexpr int32_t HDR3 = 17;
    static constexpr int32_t HDR4 = 18;
    static constexpr int32_t HDR5 = 19;
    static constexpr int32_t SHADOW1 = 20;
    static constexpr int32_t SHADOW2 = 21;
    static constexpr int32_t DEPTH = 22;
    static constexpr int32_t POISSON_DOF = 23;
    static constexpr int32_t SCREENSHOT = 24;
    // The usage the targets are attached with: uncompressed, no mip
    // filtering, made again with every device.
    static constexpr uint32_t TARGET_USAGE = 0x100300;

    RenderTextures();

    // Each logs its failure ("Fail initialize ...") and gives false; the
    // feature then runs without its targets.
    // The screenshot target.
    [[nodiscard]] bool allocateScreenshotTarget(TextureManager& textures);
    // With bloom or depth of field (and details): the back-buffer copy, the
    // depth-of-field pair and its Poisson target, the bloom pair.
    [[nodiscard]] bool allocatePostTargets(TextureManager& textures, const RenderTargetSettings& settings);
    // With details, water and its reflection: the mirror, halved below details 2.
    [[nodiscard]] bool allocateReflection(TextureManager& textures, const RenderTargetSettings& settings);
    // With details and shadows: the shadow map, and with soft shadows its pair.
    [[nodiscard]] bool allocateShadowTargets(TextureManager& textures, const RenderTargetSettings& settings);

    // Every reference lets go of its handlers; a second call finds nothing.
    void release();

    TextureRef& operator[](int32_t index) { return references_[static_cast<size_t>(index)]; }
    const TextureRef& operator[](int32_t index) const { return references_[static_cast<size_t>(index)]; }

private:
    using Sizing = std::function<void(ProcRenderTarget&)>;
    // Sizes the target the reference names, attaches it when the reference
    // holds none and makes its texture when it has none; false when it
    // cannot be made.
    bool allocateTarget(TextureManager& textures, int32_t index, const Sizing& size);
    // Releases each reference with unloading.
    void releaseSlots(std::initializer_list<int32_t> indices);

    std::array<TextureRef, COUNT> references_;
};

} // namespace kv
