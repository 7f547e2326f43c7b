// The state a device holds between calls: render, sampler and texture-stage
// states, transforms, lights, material, clip planes, viewport and bindings.
// Every backend keeps one, so validation and defaults are written once; the
// backend applies what changed.
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/shader/GfxConstantRegisters.h"

#include <array>
#include <cstdint>

namespace kv::platform {

class GfxStateStore {
public:
    static constexpr int32_t MAX_LIGHTS = 8;
    static constexpr int32_t MAX_CLIP_PLANES = 6;
    static constexpr int32_t MAX_STREAMS = 4;
    static constexpr int32_t TRANSFORM_SLOTS = 11; // view, projection, texture 0-7, world

    struct StreamBinding {
        GfxVertexBuffer* buffer = nullptr;
        int32_t offset = 0;
        int32_t stride = 0;
    };

    GfxStateStore();

    // Every state to its default, every binding cleared but the targets.
    void resetStates(bool hasDepthBuffer);

    // Each setter refuses a bad index or state with GFX_ERR_INVALID_CALL and
    // tells through `changed` whether the stored value moved.
    GfxResult setRenderState(GfxRenderState state, uint32_t value, bool* changed);
    uint32_t renderState(GfxRenderState state) const;
    GfxResult setSamplerState(int32_t sampler, GfxSamplerState state, uint32_t value, bool* changed);
    uint32_t samplerState(int32_t sampler, GfxSamplerState state) const;
    GfxResult setTextureStageState(int32_t stage, GfxTextureStageState state, uint32_t value, bool* changed);
    uint32_t textureStageState(int32_t stage, GfxTextureStageState state) const;
    GfxResult setTransform(GfxTransformState slot, const GfxMatrix& matrix);
    GfxMatrix transform(GfxTransformState slot) const;
    // -1 for a slot that does not exist.
    static int32_t transformIndex(GfxTransformState slot);
    GfxResult setLight(int32_t index, const GfxLight& light);
    GfxResult lightEnable(int32_t index, bool enable);
    const GfxLight& light(int32_t index) const { return lights_[static_cast<size_t>(index)]; }
    bool lightEnabled(int32_t index) const { return lightEnabled_[static_cast<size_t>(index)]; }
    void setMaterial(const GfxMaterial& material)
    {
        material_ = material;
        touch();
    }
    const GfxMaterial& material() const { return material_; }
    GfxResult setClipPlane(int32_t index, const GfxPlane& plane);
    GfxPlane clipPlane(int32_t index) const;

    void setViewport(const GfxViewport& viewport)
    {
        viewport_ = viewport;
        touch();
    }
    const GfxViewport& viewport() const { return viewport_; }
    void setScissorRect(const GfxRect& rect) { scissorRect_ = rect; }
    const GfxRect& scissorRect() const { return scissorRect_; }

    GfxResult setTexture(int32_t stage, GfxBaseTexture* texture);
    GfxBaseTexture* texture(int32_t stage) const;
    void setDeclaration(GfxVertexDeclaration* declaration)
    {
        if (declaration != declaration_) {
            declaration_ = declaration;
            touch();
            touchBindings();
        }
    }
    GfxVertexDeclaration* declaration() const { return declaration_; }
    GfxResult setStreamSource(int32_t stream, GfxVertexBuffer* buffer, int32_t offset, int32_t stride);
    const StreamBinding& stream(int32_t index) const { return streams_[static_cast<size_t>(index)]; }
    void setIndices(GfxIndexBuffer* buffer)
    {
        if (buffer != indices_) {
            indices_ = buffer;
            touchBindings();
        }
    }
    GfxIndexBuffer* indices() const { return indices_; }
    void setRenderTarget(GfxSurface* surface) { renderTarget_ = surface; }
    GfxSurface* renderTarget() const { return renderTarget_; }
    void setDepthStencil(GfxSurface* surface) { depthStencil_ = surface; }
    GfxSurface* depthStencil() const { return depthStencil_; }

    void setVertexShader(GfxVertexShader* shader) { vertexShader_ = shader; }
    GfxVertexShader* vertexShader() const { return vertexShader_; }
    void setPixelShader(GfxPixelShader* shader) { pixelShader_ = shader; }
    GfxPixelShader* pixelShader() const { return pixelShader_; }
    // The constant registers of both stages; writes outside them are refused
    // whole with GFX_ERR_INVALID_CALL.
    GfxResult setShaderConstantF(GfxShaderStage stage, int32_t start, const float* values, int32_t count);
    GfxResult setShaderConstantI(GfxShaderStage stage, int32_t start, const int32_t* values, int32_t count);
    GfxResult setShaderConstantB(GfxShaderStage stage, int32_t start, const int32_t* values, int32_t count);
    const GfxConstantRegisters& shaderConstants() const { return constants_; }

    // Moves whenever a render or texture-stage state, a transform other than
    // the world's, a light, the material, a clip plane, the viewport, a
    // bound texture or the vertex declaration may have changed: what a
    // backend derives from those alone (a generated stage, its lighting,
    // the program epilogue) is still right while this holds, however often
    // the world matrix moves between draws. Values come from one counter
    // shared by every store, so a store made in place of another never
    // repeats one a backend has seen.
    uint64_t settingsRevision() const { return settingsRevision_; }

    // Moves whenever the vertex declaration, a stream binding or the index
    // buffer may have changed, or a resource was forgotten: what a backend
    // or a draw check derives from those alone still holds while this does.
    // Values come from the counter settingsRevision takes its values from.
    uint64_t bindingsRevision() const { return bindingsRevision_; }

    bool inScene() const { return inScene_; }
    void setInScene(bool inScene) { inScene_ = inScene; }

    // Clears every binding that refers to a dying resource. A texture's level
    // surfaces are resources of their own and report themselves.
    void forget(const GfxResource* resource);

    // The viewport that covers a whole surface.
    static GfxViewport fullViewport(const GfxSurface* surface);

private:
    void touch();
    void touchBindings();

    uint64_t settingsRevision_ = 0;
    uint64_t bindingsRevision_ = 0;
    std::array<uint32_t, GFX_RS_LIMIT> renderStates_ {};
    std::array<std::array<uint32_t, GFX_SAMP_LIMIT>, GFX_MAX_SAMPLERS> samplerStates_ {};
    std::array<std::array<uint32_t, GFX_TSS_LIMIT>, GFX_MAX_TEXTURE_STAGES> stageStates_ {};
    std::array<GfxMatrix, TRANSFORM_SLOTS> transforms_ {};
    std::array<GfxLight, MAX_LIGHTS> lights_ {};
    std::array<bool, MAX_LIGHTS> lightEnabled_ {};
    GfxMaterial material_;
    std::array<GfxPlane, MAX_CLIP_PLANES> clipPlanes_ {};
    GfxViewport viewport_;
    GfxRect scissorRect_;
    std::array<GfxBaseTexture*, GFX_MAX_SAMPLERS> textures_ {};
    GfxVertexDeclaration* declaration_ = nullptr;
    std::array<StreamBinding, MAX_STREAMS> streams_ {};
    GfxIndexBuffer* indices_ = nullptr;
    GfxSurface* renderTarget_ = nullptr;
    GfxSurface* depthStencil_ = nullptr;
    GfxVertexShader* vertexShader_ = nullptr;
    GfxPixelShader* pixelShader_ = nullptr;
    GfxConstantRegisters constants_;
    bool inScene_ = false;
};

} // namespace kv::platform
