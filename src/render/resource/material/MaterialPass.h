// What a material reads of its surroundings: the video settings and device
// facts its set-up and allocation depend on, the game's fog, and the target
// one pass prepares (the shader state block, the state cache, the texture
// stages and the world clock).
#pragma once

#include <array>
#include <cstdint>

namespace kv {

class DeviceStateCache;
class ShaderStateBlock;
class TextureRef;
struct VideoSettings;

struct MaterialVideo {
    int32_t details = 2;
    int32_t nmap = 1;
    int32_t sprite = 0;
    int32_t width = 1024;
    int32_t height = 768;
    // OpenGL compares alpha greater-or-equal on every device.
    bool alphaGreaterEqual = true;

    static MaterialVideo of(const VideoSettings& settings);
};

// The game's fog, with its defaults until the game sets its own.
struct MaterialFog {
    float start = 1000.0f;
    float end = 3000.0f;
    std::array<float, 3> colour {1.0f, 1.0f, 1.0f};
};

class MaterialPassTarget {
public:
    virtual ShaderStateBlock& stateBlock() = 0;
    virtual DeviceStateCache& stateCache() = 0;
    // The reference's current texture on a stage with the filters of a sampler kind.
    virtual void bindTexture(TextureRef& texture, int32_t samplerKind, int32_t stage) = 0;
    // Seconds of the world clock: what texture strips animate by.
    virtual double worldTime() const = 0;
    virtual MaterialFog fog() const = 0;

protected:
    ~MaterialPassTarget() = default;
};

} // namespace kv
