/*
 * Holds a device's state in plain arrays and pointers, checking each index or state number before
 * it is used as a subscript. Setters store the value and, where derived data may depend on it,
 * draw a new revision number, so a backend can compare revisions instead of states. The settings
 * and bindings revisions move separately but share one process-wide counter. Bound resources are
 * kept as raw pointers, so forget() has to run for a resource before its address can be reused.
 */
#include "platform/gfx/GfxStateStore.h"

#include <atomic>

namespace kv::platform {

namespace {

// The last number handed out. It starts at 0 and touch() adds 1 to what fetch_add returns, so the
// first revision is 1 and 0 stays the value of a store not yet touched. Relaxed order is enough
// because only uniqueness matters; the counter publishes no other data.
std::atomic<uint64_t> lastSettingsRevision {0};

} // namespace

void GfxStateStore::touch()
{
    settingsRevision_ = lastSettingsRevision.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GfxStateStore::touchBindings()
{
    bindingsRevision_ = lastSettingsRevision.fetch_add(1, std::memory_order_relaxed) + 1;
}

GfxStateStore::GfxStateStore()
{
    // Assumes a depth buffer; an owner without one has to call resetStates(false) afterwards.
    resetStates(true);
}

void GfxStateStore::resetStates(bool hasDepthBuffer)
{
    // Walks every slot below the limit, including numbers that aren't states; those get 0 and the
    // getters never read them.
    for (int32_t state = 0; state < GFX_RS_LIMIT; ++state) {
        renderStates_[static_cast<size_t>(state)] = gfxDefaultRenderState(state);
    }
    // Has to follow the loop, which has just written the table's GFX_ZB_TRUE.
    renderStates_[GFX_RS_ZENABLE] = hasDepthBuffer ? GFX_ZB_TRUE : GFX_ZB_FALSE;
    for (auto& sampler : samplerStates_) {
        for (int32_t state = 0; state < GFX_SAMP_LIMIT; ++state) {
            sampler[static_cast<size_t>(state)] = gfxDefaultSamplerState(state);
        }
    }
    for (int32_t stage = 0; stage < GFX_MAX_TEXTURE_STAGES; ++stage) {
        for (int32_t state = 0; state < GFX_TSS_LIMIT; ++state) {
            stageStates_[static_cast<size_t>(stage)][static_cast<size_t>(state)] =
                gfxDefaultTextureStageState(stage, state);
        }
    }
    transforms_.fill(GfxMatrix::identity());
    lights_.fill(GfxLight {});
    lightEnabled_.fill(false);
    material_ = {};
    clipPlanes_.fill(GfxPlane {});
    textures_.fill(nullptr);
    declaration_ = nullptr;
    streams_.fill(StreamBinding {});
    indices_ = nullptr;
    vertexShader_ = nullptr;
    pixelShader_ = nullptr;
    constants_.clear();
    inScene_ = false;
    // Both revisions move even if nothing differed, since the reset doesn't compare old values
    // with new ones. The viewport, scissor rectangle, render target and depth-stencil keep what
    // they had.
    touch();
    touchBindings();
}

GfxResult GfxStateStore::setShaderConstantF(GfxShaderStage stage, int32_t start, const float* values, int32_t count)
{
    // The register file does the range check and reports it as a bool; this and the two setters
    // below only turn that into a result code.
    return constants_.setFloatConstants(stage, start, values, count) ? GFX_OK : GFX_ERR_INVALID_CALL;
}

GfxResult GfxStateStore::setShaderConstantI(GfxShaderStage stage, int32_t start, const int32_t* values,
    int32_t count)
{
    return constants_.setIntConstants(stage, start, values, count) ? GFX_OK : GFX_ERR_INVALID_CALL;
}

GfxResult GfxStateStore::setShaderConstantB(GfxShaderStage stage, int32_t start, const int32_t* values,
    int32_t count)
{
    return constants_.setBoolConstants(stage, start, values, count) ? GFX_OK : GFX_ERR_INVALID_CALL;
}

GfxResult GfxStateStore::setRenderState(GfxRenderState state, uint32_t value, bool* changed)
{
    *changed = false;
    if (!gfxIsRenderState(state)) {
        return GFX_ERR_INVALID_CALL;
    }
    // The reference is taken only after the state check, which keeps the subscript within the
    // array. The old value has to be compared before it is overwritten, and an equal value leaves
    // the revision alone, so redundant calls cost a backend nothing.
    uint32_t& stored = renderStates_[static_cast<size_t>(state)];
    *changed = stored != value;
    stored = value;
    if (*changed) {
        touch();
    }
    return GFX_OK;
}

uint32_t GfxStateStore::renderState(GfxRenderState state) const
{
    return gfxIsRenderState(state) ? renderStates_[static_cast<size_t>(state)] : 0;
}

// Unlike the render and texture-stage setters, this one doesn't move settingsRevision; `changed`
// is the only sign of a new value, so the caller has to act on it.
GfxResult GfxStateStore::setSamplerState(int32_t sampler, GfxSamplerState state, uint32_t value, bool* changed)
{
    *changed = false;
    if (sampler < 0 || sampler >= GFX_MAX_SAMPLERS || !gfxIsSamplerState(state)) {
        return GFX_ERR_INVALID_CALL;
    }
    uint32_t& stored = samplerStates_[static_cast<size_t>(sampler)][static_cast<size_t>(state)];
    *changed = stored != value;
    stored = value;
    return GFX_OK;
}

uint32_t GfxStateStore::samplerState(int32_t sampler, GfxSamplerState state) const
{
    if (sampler < 0 || sampler >= GFX_MAX_SAMPLERS || !gfxIsSamplerState(state)) {
        // A bad sampler or state reads as 0, which is also a legal value, so the getter can't be
        // used to test validity.
        return 0;
    }
    return samplerStates_[static_cast<size_t>(sampler)][static_cast<size_t>(state)];
}

GfxResult GfxStateStore::setTextureStageState(int32_t stage, GfxTextureStageState state, uint32_t value,
    bool* changed)
{
    *changed = false;
    if (stage < 0 || stage >= GFX_MAX_TEXTURE_STAGES || !gfxIsTextureStageState(state)) {
        return GFX_ERR_INVALID_CALL;
    }
    uint32_t& stored = stageStates_[static_cast<size_t>(stage)][static_cast<size_t>(state)];
    *changed = stored != value;
    stored = value;
    if (*changed) {
        touch();
    }
    return GFX_OK;
}

uint32_t GfxStateStore::textureStageState(int32_t stage, GfxTextureStageState state) const
{
    if (stage < 0 || stage >= GFX_MAX_TEXTURE_STAGES || !gfxIsTextureStageState(state)) {
        return 0;
    }
    return stageStates_[static_cast<size_t>(stage)][static_cast<size_t>(state)];
}

// Packs the sparse slot numbers into the 11 entries of transforms_: view 0, projection 1, textures
// 2 to 9, world 10. GFX_TS_TEXTURE3, for example, gives 2 + 3 = 5. The subtraction needs the
// texture slots to be numbered consecutively, and TRANSFORM_SLOTS has to grow with any slot added
// here.
int32_t GfxStateStore::transformIndex(GfxTransformState slot)
{
    if (slot == GFX_TS_VIEW) {
        return 0;
    }
    if (slot == GFX_TS_PROJECTION) {
        return 1;
    }
    if (slot >= GFX_TS_TEXTURE0 && slot <= GFX_TS_TEXTURE7) {
        return 2 + (slot - GFX_TS_TEXTURE0);
    }
    if (slot == GFX_TS_WORLD) {
        return 10;
    }
    return -1;
}

GfxResult GfxStateStore::setTransform(GfxTransformState slot, const GfxMatrix& matrix)
{
    const int32_t index = transformIndex(slot);
    if (index < 0) {
        return GFX_ERR_INVALID_CALL;
    }
    transforms_[static_cast<size_t>(index)] = matrix;
    // Nothing derived from the settings alone reads the world matrix, which
    // most draws move.
    if (slot != GFX_TS_WORLD) {
        touch();
    }
    return GFX_OK;
}

GfxMatrix GfxStateStore::transform(GfxTransformState slot) const
{
    const int32_t index = transformIndex(slot);
    // An unknown slot reads as identity, so the -1 never reaches the array.
    return index < 0 ? GfxMatrix::identity() : transforms_[static_cast<size_t>(index)];
}

GfxResult GfxStateStore::setLight(int32_t index, const GfxLight& light)
{
    // The type is checked as a range, so it relies on GFX_LIGHT_POINT and GFX_LIGHT_DIRECTIONAL
    // being the lowest and highest light types. A refused light leaves the stored one untouched.
    if (index < 0 || index >= MAX_LIGHTS || light.type < GFX_LIGHT_POINT || light.type > GFX_LIGHT_DIRECTIONAL) {
        return GFX_ERR_INVALID_CALL;
    }
    lights_[static_cast<size_t>(index)] = light;
    touch();
    return GFX_OK;
}

GfxResult GfxStateStore::lightEnable(int32_t index, bool enable)
{
    if (index < 0 || index >= MAX_LIGHTS) {
        return GFX_ERR_INVALID_CALL;
    }
    lightEnabled_[static_cast<size_t>(index)] = enable;
    // Moves the revision even when the flag already had this value; the light and clip plane
    // setters don't compare either.
    touch();
    return GFX_OK;
}

GfxResult GfxStateStore::setClipPlane(int32_t index, const GfxPlane& plane)
{
    if (index < 0 || index >= MAX_CLIP_PLANES) {
        return GFX_ERR_INVALID_CALL;
    }
    clipPlanes_[static_cast<size_t>(index)] = plane;
    touch();
    return GFX_OK;
}

GfxPlane GfxStateStore::clipPlane(int32_t index) const
{
    return index < 0 || index >= MAX_CLIP_PLANES ? GfxPlane {} : clipPlanes_[static_cast<size_t>(index)];
}

GfxResult GfxStateStore::setTexture(int32_t stage, GfxBaseTexture* texture)
{
    // The limit is the number of samplers, not GFX_MAX_TEXTURE_STAGES, which bounds only the
    // texture-stage states.
    if (stage < 0 || stage >= GFX_MAX_SAMPLERS) {
        return GFX_ERR_INVALID_CALL;
    }
    GfxBaseTexture*& bound = textures_[static_cast<size_t>(stage)];
    // Compares addresses, not contents, so rebinding the same texture is free. This is why
    // forget() has to null the slot: a new texture at a reused address would otherwise pass for
    // the old one.
    if (bound != texture) {
        bound = texture;
        touch();
    }
    return GFX_OK;
}

GfxBaseTexture* GfxStateStore::texture(int32_t stage) const
{
    return stage < 0 || stage >= GFX_MAX_SAMPLERS ? nullptr : textures_[static_cast<size_t>(stage)];
}

GfxResult GfxStateStore::setStreamSource(int32_t stream, GfxVertexBuffer* buffer, int32_t offset, int32_t stride)
{
    // A stride of 0 is accepted only with a null buffer, so a stream can be unbound with (nullptr,
    // 0, 0), while a bound buffer needs a positive stride.
    if (stream < 0 || stream >= MAX_STREAMS || offset < 0 || stride < 0 || (buffer && stride == 0)) {
        return GFX_ERR_INVALID_CALL;
    }
    StreamBinding& binding = streams_[static_cast<size_t>(stream)];
    if (binding.buffer != buffer || binding.offset != offset || binding.stride != stride) {
        binding = {buffer, offset, stride};
        touchBindings();
    }
    return GFX_OK;
}

// Both revisions move even if the resource is bound nowhere, because a backend may still hold data
// derived while it was. The pointers are only compared, never followed. Every binding is checked
// without stopping at the first match, as one texture or buffer may sit in several slots.
void GfxStateStore::forget(const GfxResource* resource)
{
    // A resource made later at the same address is another one.
    touch();
    touchBindings();
    for (GfxBaseTexture*& texture : textures_) {
        if (texture == resource) {
            texture = nullptr;
        }
    }
    if (declaration_ == resource) {
        declaration_ = nullptr;
    }
    for (StreamBinding& stream : streams_) {
        if (stream.buffer == resource) {
            // Resets offset and stride along with the buffer, leaving the stream as resetStates
            // would.
            stream = {};
        }
    }
    if (indices_ == resource) {
        indices_ = nullptr;
    }
    if (renderTarget_ == resource) {
        renderTarget_ = nullptr;
    }
    if (depthStencil_ == resource) {
        depthStencil_ = nullptr;
    }
    if (vertexShader_ == resource) {
        vertexShader_ = nullptr;
    }
    if (pixelShader_ == resource) {
        pixelShader_ = nullptr;
    }
}

// Sets only width and height; the other fields keep the defaults of GfxViewport. A null surface
// gives a wholly default viewport.
GfxViewport GfxStateStore::fullViewport(const GfxSurface* surface)
{
    GfxViewport viewport;
    if (surface) {
        const GfxSurfaceDesc desc = surface->desc();
        viewport.width = desc.width;
        viewport.height = desc.height;
    }
    return viewport;
}

} // namespace kv::platform
