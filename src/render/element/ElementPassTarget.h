// What the element passes draw through besides a material's own pass: the
// shader core, the renderer's own textures and texture manager, the video
// settings in force, the fixed pipeline's water settings, the real clock
// and the current scene's reflection texture.
#pragma once

#include "render/material/MaterialPass.h"

#include <cstdint>

namespace kv {

class ShaderCore;
class TextureManager;
struct FixedWaterSettings;
struct VideoSettings;

class ElementPassTarget : public MaterialPassTarget {
public:
    virtual ShaderCore& shaders() = 0;
    virtual TextureManager& textures() = 0;
    // One of the renderer's own references (RenderTextures' slots).
    virtual TextureRef& renderTexture(int32_t index) = 0;
    virtual const VideoSettings& video() const = 0;
    virtual const FixedWaterSettings& fixedWater() const = 0;
    // Seconds of the real clock.
    virtual double realTime() const = 0;
    // The current scene's reflection; none without a scene.
    virtual TextureRef* sceneReflection() = 0;
    // The depth pass's alpha clip (render/HDR_depth_alpha_clip), 0..1.
    virtual float depthAlphaClip() const = 0;

protected:
    ~ElementPassTarget() = default;
};

} // namespace kv
