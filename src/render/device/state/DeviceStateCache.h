// What sits between every drawing path and the device. Passes set pending
// values (render, sampler and texture-stage states, transforms, the vertex
// declaration, stream 0, the index buffer, lights, the material, shaders);
// commit sends only what differs from what the device is known to hold. A
// current value of -1 marks a state the device must be told again, so the
// first commit after a forget sends everything that has a pending value.
//
// The cache keeps 16 texture stages; a device that has fewer refuses the
// others, and the cache, which checks none of the device's answers but the
// declaration's, goes on.
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "render/device/state/CachedRenderState.h"

#include <array>
#include <bit>
#include <cstdint>

namespace kv {

class DXStreamDeclarations;

// The sampler states the cache keeps, in its order (the device's numbers 1..10).
inline constexpr int32_t CACHED_SAMPLER_STATE_COUNT = 10;
// The texture-stage states it keeps, in its order.
inline constexpr int32_t CACHED_STAGE_STATE_COUNT = 12;
inline constexpr std::array<platform::GfxTextureStageState, CACHED_STAGE_STATE_COUNT> CACHED_STAGE_STATES {
    platform::GFX_TSS_COLOROP, platform::GFX_TSS_COLORARG1, platform::GFX_TSS_COLORARG2,
    platform::GFX_TSS_ALPHAOP, platform::GFX_TSS_ALPHAARG1, platform::GFX_TSS_ALPHAARG2,
    platform::GFX_TSS_TEXCOORDINDEX, platform::GFX_TSS_TEXTURETRANSFORMFLAGS, platform::GFX_TSS_COLORARG0,
    platform::GFX_TSS_ALPHAARG0, platform::GFX_TSS_RESULTARG, platform::GFX_TSS_CONSTANT};
enum CachedStageState : int32_t {
    CSS_COLOROP = 0,
    CSS_COLORARG1,
    CSS_COLORARG2,
    CSS_ALPHAOP,
    CSS_ALPHAARG1,
    CSS_ALPHAARG2,
    CSS_TEXCOORDINDEX,
    CSS_TEXTURETRANSFORMFLAGS,
    CSS_COLORARG0,
    CSS_ALPHAARG0,
    CSS_RESULTARG,
    CSS_CONSTANT,
};

// Transform slots: VIEW, PROJECTION, TEXTURE0..7, WORLD.
enum CachedTransform : int32_t {
    CT_VIEW = 0,
    CT_PROJECTION = 1,
    CT_TEXTURE0 = 2,
    CT_WORLD = 10,
};
inline constexpr int32_t CACHED_TRANSFORM_COUNT = 11;

class DeviceStateCache {
public:
    static constexpr int32_t STAGE_COUNT = 16;
    static constexpr int32_t LIGHT_COUNT = 8;
    // A state's value as the cache keeps it: wider than the device's 32 bits
    // so that UNKNOWN stands apart from every value (0xFFFFFFFF is a real
    // one, a white blend factor or border colour).
    using StateValue = int64_t;
    // A current value the device must be told again; as a pending render
    // state, one nobody has set yet.
    static constexpr StateValue UNKNOWN = -1;

    // The declarations are read when a commit changes the declaration.
    explicit DeviceStateCache(const DXStreamDeclarations& declarations);

    // Every state to be sent again or empty, for a new device (which may be
    // null). `fixedPipeline`: the settings ask for no details.
    void reset(platform::GfxDevice* device, bool fixedPipeline);
    // Forgets what the device holds, sets the defaults (some straight on the
    // device) and commits; nothing without a device. `antialias`: the
    // settings ask for multisampling.
    void applyDefaults(bool antialias);
    // The first step of applyDefaults alone: for drawing code that set device
    // state behind the cache's back.
    void forget();
    // Sends the differences; nothing without a device.
    void commit();
    // After a load: no shaders, no declaration, stream or index buffer.
    void forgetBindings();
    // The stream and index buffer sent again at the next commit, whatever
    // is pending: buffers made anew may sit where released ones were, and
    // the device must not keep a released one bound.
    void forgetSentBuffers()
    {
        streamCurrent_ = nullptr;
        strideCurrent_ = 0;
        indicesCurrent_ = nullptr;
    }

    platform::GfxDevice* device() const { return device_; }
    bool fixedPipeline() const { return fixedPipeline_; }

    // ---- setters: plain stores into the pending values
    void setRenderState(CachedRenderState state, uint32_t value)
    {
        StateValue& pending = renderPending_[static_cast<size_t>(state)];
        if (pending != value) {
            pending = value;
            renderDirty_ = true;
        }
    }
    void setRenderStateFloat(CachedRenderState state, float value);
    // Set several times a draw by every texture bind, so kept inline. A
    // value the device already holds needs no commit of its own: a material
    // bound draw after draw sets the same filters every time.
    void setSamplerState(int32_t stage, platform::GfxSamplerState state, uint32_t value)
    {
        if (stage < 0 || stage >= STAGE_COUNT || state < platform::GFX_SAMP_ADDRESSU
            || state > platform::GFX_SAMP_MAXANISOTROPY)
            return;
        const auto s = static_cast<size_t>(stage);
        const auto i = static_cast<size_t>(state - 1);
        samplerPending_[s][i] = value;
        if (samplerCurrent_[s][i] != StateValue {value})
            samplerDirty_ |= uint32_t {1} << stage;
    }
    // Written many times a draw by the fixed passes, so kept inline.
    void setStageState(int32_t stage, CachedStageState state, uint32_t value)
    {
        if (stage < 0 || stage >= STAGE_COUNT)
            return;
        stagePending_[static_cast<size_t>(stage)][static_cast<size_t>(state)] = value;
        stageDirty_ |= uint32_t {1} << stage;
    }
    void setTransform(int32_t slot, const platform::GfxMatrix& matrix);
    void setDeclaration(int32_t formatId) { declarationPending_ = formatId; }
    void setStreamSource(platform::GfxVertexBuffer* buffer, int32_t stride)
    {
        streamPending_ = buffer;
        stridePending_ = stride;
    }
    void setIndices(platform::GfxIndexBuffer* buffer) { indicesPending_ = buffer; }
    void setLight(int32_t index, const platform::GfxLight& light);
    void enableLight(int32_t index, bool enable);
    void setMaterial(const platform::GfxMaterial& material)
    {
        materialPending_ = material;
        materialDirty_ = true;
    }
    // Stages 0-7 read the texture coordinates of their own number again: a
    // pixel program follows the fixed pipeline.
    void resetTexCoordIndices();
    void setVertexShader(platform::GfxVertexShader* shader) { vertexShaderPending_ = shader; }
    void setPixelShader(platform::GfxPixelShader* shader) { pixelShaderPending_ = shader; }

    // ---- what is pending and what the device is known to hold
    int32_t pendingRenderState(CachedRenderState state) const
    {
        return static_cast<int32_t>(renderPending_[static_cast<size_t>(state)]);
    }
    int32_t currentRenderState(CachedRenderState state) const
    {
        return static_cast<int32_t>(renderCurrent_[static_cast<size_t>(state)]);
    }
    int32_t pendingStageState(int32_t stage, CachedStageState state) const;
    int32_t pendingSamplerState(int32_t stage, platform::GfxSamplerState state) const;
    int32_t pendingDeclaration() const { return declarationPending_; }
    platform::GfxPixelShader* pendingPixelShader() const { return pixelShaderPending_; }
    int32_t currentDeclaration() const { return declarationCurrent_; }
    platform::GfxVertexShader* pendingVertexShader() const { return vertexShaderPending_; }
    const platform::GfxMaterial& pendingMaterial() const { return materialPending_; }
    // Light `index` (0 to 7) as the next commit sends it, and whether it is on.
    const platform::GfxLight& pendingLight(int32_t index) const { return lightPending_[static_cast<size_t>(index)]; }
    bool pendingLightEnabled(int32_t index) const { return enablePending_[static_cast<size_t>(index)]; }
    const platform::GfxMatrix& pendingTransform(int32_t slot) const
    {
        return transformPending_[static_cast<size_t>(slot)];
    }

private:
    using SamplerBlock = std::array<std::array<StateValue, CACHED_SAMPLER_STATE_COUNT>, STAGE_COUNT>;
    using StageBlock = std::array<std::array<StateValue, CACHED_STAGE_STATE_COUNT>, STAGE_COUNT>;

    // Lights, their enable bytes and the material, pending and current, back to zero.
    void forgetLightsAndMaterial();
    void commitSamplers();
    void commitStages();
    void commitRenderStates();
    void commitTransforms();
    void commitDeclaration();
    void commitLights();

    const DXStreamDeclarations& declarations_;
    platform::GfxDevice* device_ = nullptr;
    bool fixedPipeline_ = false;

    // One bit per stage (or slot) that may hold a pending value the device
    // lacks: a commit visits only those, in ascending order.
    uint32_t samplerDirty_ = 0;
    SamplerBlock samplerPending_ {};
    SamplerBlock samplerCurrent_ {};

    uint32_t stageDirty_ = 0;
    StageBlock stagePending_ {};
    StageBlock stageCurrent_ {};

    std::array<StateValue, CACHED_RENDER_STATE_COUNT> renderPending_ {};
    std::array<StateValue, CACHED_RENDER_STATE_COUNT> renderCurrent_ {};
    // Some pending render state may differ from the device's: a commit
    // that finds none dirty has no states to look through.
    bool renderDirty_ = true;

    uint32_t transformDirty_ = 0;
    std::array<platform::GfxMatrix, CACHED_TRANSFORM_COUNT> transformPending_ {};
    std::array<platform::GfxMatrix, CACHED_TRANSFORM_COUNT> transformCurrent_ {};

    int32_t declarationPending_ = 0;
    int32_t declarationCurrent_ = 0;
    platform::GfxVertexBuffer* streamPending_ = nullptr;
    platform::GfxVertexBuffer* streamCurrent_ = nullptr;
    int32_t stridePending_ = 0;
    int32_t strideCurrent_ = 0;
    platform::GfxIndexBuffer* indicesPending_ = nullptr;
    platform::GfxIndexBuffer* indicesCurrent_ = nullptr;

    std::array<platform::GfxLight, LIGHT_COUNT> lightPending_ {};
    std::array<platform::GfxLight, LIGHT_COUNT> lightCurrent_ {};
    std::array<bool, LIGHT_COUNT> enablePending_ {};
    std::array<bool, LIGHT_COUNT> enableCurrent_ {};
    // Lights or the material were set since the last commit: only then are
    // their records compared.
    bool lightsDirty_ = false;
    bool materialDirty_ = false;
    platform::GfxMaterial materialPending_ {};
    platform::GfxMaterial materialCurrent_ {};

    platform::GfxVertexShader* vertexShaderPending_ = nullptr;
    platform::GfxVertexShader* vertexShaderCurrent_ = nullptr;
    platform::GfxPixelShader* pixelShaderPending_ = nullptr;
    platform::GfxPixelShader* pixelShaderCurrent_ = nullptr;
};

} // namespace kv
