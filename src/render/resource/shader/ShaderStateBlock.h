// The modes a pass draws with (alpha test, blending, culling, depth
// comparison, fog) and the textures of the 16 sampler stages. A pass writes
// modes instead of render states; each mode carries an applied mark that a
// change clears, and apply, the first step of every committed draw, turns
// the modes whose mark is clear into pending states of the device state
// cache and binds the stage textures that changed.
#pragma once

#include "platform/gfx/GfxDevice.h"

#include <array>
#include <cstdint>

namespace kv {

class DeviceStateCache;
class IniConfig;

// The alpha references of the alpha-test modes (section render); truncated
// toward zero when used.
struct AlphaReferences {
    float sharp = 127.0f;
    float smooth = 1.0f;
    float mask = 254.0f;
};
AlphaReferences readAlphaReferences(const IniConfig& settings);

enum AlphaTestMode : int32_t {
    ALPHA_TEST_OFF = 0,
    ALPHA_TEST_SHARP = 1,
    ALPHA_TEST_SMOOTH = 2,
    ALPHA_TEST_MASK = 3,
};

enum CullMode : int32_t {
    CULL_MODE_NONE = 0,
    CULL_MODE_CLOCKWISE = 1,
    CULL_MODE_COUNTER_CLOCKWISE = 2,
};

enum FogMode : int32_t {
    FOG_MODE_OFF = 0,
    FOG_MODE_LINEAR = 1,
    FOG_MODE_EXPONENTIAL = 2,
    FOG_MODE_EXPONENTIAL_SQUARED = 3,
};

// Blend modes 0..14: 0 opaque, 1 opaque without depth writes, 2 alpha, 3
// alpha with depth writes, 4 premultiplied, 5 darken, 6 as the previous draw
// left it, 7 additive alpha, 8 additive, ... (the table in the .cpp).
inline constexpr int32_t BLEND_MODE_ALPHA = 2;
inline constexpr int32_t BLEND_MODE_KEEP = 6;
inline constexpr int32_t BLEND_MODE_ADDITIVE = 8;

class ShaderStateBlock {
public:
    static constexpr int32_t STAGE_COUNT = 16;

    // ---- mode setters: an equal value changes nothing
    void setAlphaTest(int32_t mode);
    void setBlend(int32_t mode);
    void setCull(int32_t mode);
    void setZFunc(int32_t mode);
    void setFog(int32_t mode, float start, float end, const std::array<float, 3>& colour);
    // The texture of a stage (not owned); a changed one is bound at the next apply.
    void setTexture(int32_t stage, platform::GfxBaseTexture* texture);

    // All marks cleared and the stage textures forgotten; the modes stay.
    void reset();
    // Turns the modes into pending states of `cache` and binds the stage
    // textures on its device (none without a device).
    void apply(DeviceStateCache& cache, const AlphaReferences& references);

    int32_t alphaTestMode() const { return alphaTestMode_; }
    int32_t blendMode() const { return blendMode_; }
    int32_t cullMode() const { return cullMode_; }
    bool blendApplied() const { return blendApplied_; }
    bool alphaTestApplied() const { return alphaTestApplied_; }

private:
    void applyBlend(DeviceStateCache& cache) const;

    std::array<bool, STAGE_COUNT> stageSet_ {};
    std::array<bool, STAGE_COUNT> stageApplied_ {};
    std::array<platform::GfxBaseTexture*, STAGE_COUNT> stageTextures_ {};
    // Some set stage's texture is not bound yet.
    bool stagesPending_ = false;
    bool alphaTestApplied_ = false;
    bool blendApplied_ = false;
    bool cullApplied_ = false;
    bool fogApplied_ = false;
    bool zFuncApplied_ = false;
    int32_t alphaTestMode_ = ALPHA_TEST_OFF;
    int32_t blendMode_ = 0;
    int32_t cullMode_ = CULL_MODE_NONE;
    int32_t zFuncMode_ = 0;
    int32_t fogMode_ = FOG_MODE_OFF;
    float fogStart_ = 0.0f;
    float fogEnd_ = 0.0f;
    std::array<float, 3> fogColour_ {};
};

// 0x00RRGGBB of a colour, each component limited to 0..1 (not-a-number as 0).
uint32_t packColorRGB(const std::array<float, 3>& colour);

} // namespace kv
