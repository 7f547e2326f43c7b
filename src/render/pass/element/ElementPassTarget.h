// What the element passes draw through besides a material's own pass: the
// shader core, the renderer's own textures and texture manager, the video
// settings in force, the render settings, the real clock and the current
// scene.
#pragma once

#include "render/resource/material/MaterialPass.h"

#include <cstdint>

namespace kv {

class ShaderCore;
class TextureManager;
struct RenderSettings;
struct VideoSettings;

class ElementPassTarget : public MaterialPassTarget {
public:
    virtual ShaderCore& shaders() = 0;
    virtual TextureManager& textures() = 0;
    // One of the renderer's own references (RenderTextures' slots).
    virtual TextureRef& renderTexture(int32_t index) = 0;
    virtual const VideoSettings& video() const = 0;
    // Section render and the fixed pipeline's water settings.
    virtual const RenderSettings& renderSettings() const = 0;
    // Seconds of the real clock.
    virtual double realTime() const = 0;
    // Whether the game has a current scene, and its reflection (none
    // without a scene or reflection).
    virtual bool hasScene() const = 0;
    virtual TextureRef* sceneReflection() = 0;

protected:
    ~ElementPassTarget() = default;
};

} // namespace kv
