/*
 * Collects drawing modes and textures between draws and turns them into device settings when a
 * draw is committed. The setters touch no device: they store a value and clear its applied mark.
 * apply then works through fog, culling, alpha test, blending, depth comparison and textures, in
 * that order. Render states go to the DeviceStateCache, textures straight to the device behind it.
 * A smooth alpha test overrides an opaque blend, so that override has to follow the blend row.
 */
#include "render/resource/shader/ShaderStateBlock.h"

#include "core/settings/SettingsAccess.h"
#include "core/util/PackColor.h"
#include "render/device/state/DeviceStateCache.h"

#include <algorithm>
#include <cmath>

namespace kv {

using namespace platform;

namespace {

// Depth writing belongs to the row, so choosing a blend mode also decides whether the draw writes
// depth: modes 2 and 3 blend alike, but just 3 writes it.
struct BlendRow {
    bool zWrite;
    bool blend;
    GfxBlend source;
    GfxBlend destination;
};

// Blend modes 0..14; mode 6 keeps what the previous draw left.
constexpr BlendRow BLEND_ROWS[] = {
    {true, false, GFX_BLEND_ONE, GFX_BLEND_ZERO},
    {false, false, GFX_BLEND_ONE, GFX_BLEND_ZERO},
    {false, true, GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA},
    {true, true, GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA},
    {false, true, GFX_BLEND_ONE, GFX_BLEND_INVSRCALPHA},
    {false, true, GFX_BLEND_ZERO, GFX_BLEND_INVSRCALPHA},
    {false, false, GFX_BLEND_ONE, GFX_BLEND_ZERO}, // unused: mode 6 keeps the states
    {false, true, GFX_BLEND_SRCALPHA, GFX_BLEND_ONE},
    {false, true, GFX_BLEND_ONE, GFX_BLEND_ONE},
    {false, true, GFX_BLEND_ZERO, GFX_BLEND_ONE},
    {false, true, GFX_BLEND_SRCALPHA, GFX_BLEND_INVDESTCOLOR},
    {false, true, GFX_BLEND_INVSRCALPHA, GFX_BLEND_SRCALPHA},
    {true, true, GFX_BLEND_INVSRCALPHA, GFX_BLEND_SRCALPHA},
    {false, true, GFX_BLEND_ONE, GFX_BLEND_ZERO},
    {true, true, GFX_BLEND_ONE, GFX_BLEND_ZERO},
};
constexpr int32_t BLEND_MODE_COUNT = static_cast<int32_t>(std::size(BLEND_ROWS));

// Indexed by depth mode minus one: mode 1 gives ALWAYS, mode 6 gives LESSEQUAL. Mode 0, the
// starting value, has no entry and writes nothing.
constexpr GfxCmpFunc Z_FUNCS[] = {GFX_CMP_ALWAYS, GFX_CMP_LESS, GFX_CMP_GREATER, GFX_CMP_EQUAL, GFX_CMP_NOTEQUAL,
    GFX_CMP_LESSEQUAL, GFX_CMP_GREATEREQUAL};

uint32_t alphaReference(float value)
{
    // Limited while still a float, because converting a negative float to an unsigned integer is
    // undefined: -3.5 gives 0, 127.9 gives 127 and 300 gives 255.
    return static_cast<uint32_t>(std::clamp(std::trunc(value), 0.0f, 255.0f));
}

template <typename T>
bool change(T& stored, const T& value, bool& applied)
{
    if (stored == value)
        return false;
    stored = value;
    applied = false;
    return true;
}

} // namespace

AlphaReferences readAlphaReferences(const IniConfig& settings)
{
    AlphaReferences references;
    references.sharp = readFloatSetting(settings, "render", "alpha_sharp", references.sharp);
    references.smooth = readFloatSetting(settings, "render", "alpha_smooth", references.smooth);
    references.mask = readFloatSetting(settings, "render", "alpha_mask", references.mask);
    return references;
}

uint32_t packColorRGB(const std::array<float, 3>& colour)
{
    return packColorRGB(colour[0], colour[1], colour[2]);
}

void ShaderStateBlock::setAlphaTest(int32_t mode)
{
    change(alphaTestMode_, mode, alphaTestApplied_);
}

void ShaderStateBlock::setBlend(int32_t mode)
{
    change(blendMode_, mode, blendApplied_);
}

void ShaderStateBlock::setCull(int32_t mode)
{
    change(cullMode_, mode, cullApplied_);
}

void ShaderStateBlock::setZFunc(int32_t mode)
{
    change(zFuncMode_, mode, zFuncApplied_);
}

void ShaderStateBlock::setFog(int32_t mode, float start, float end, const std::array<float, 3>& colour)
{
    if (mode == fogMode_ && start == fogStart_ && end == fogEnd_ && colour == fogColour_)
        return;
    fogMode_ = mode;
    fogStart_ = start;
    fogEnd_ = end;
    fogColour_ = colour;
    fogApplied_ = false;
}

void ShaderStateBlock::setTexture(int32_t stage, GfxBaseTexture* texture)
{
    if (stage < 0 || stage >= STAGE_COUNT)
        return;
    const auto s = static_cast<size_t>(stage);
    // Tells a null texture that was asked for from a stage nobody has set. After a reset the
    // stored pointer is null already, so setting null changes no pointer, and this flag is what
    // lets apply bind it.
    stageSet_[s] = true;
    if (stageTextures_[s] != texture) {
        stageTextures_[s] = texture;
        stageApplied_[s] = false;
    }
    if (!stageApplied_[s])
        stagesPending_ = true;
}

void ShaderStateBlock::reset()
{
    // The next apply sends culling, alpha test, blending and depth comparison again without any
    // setter being called. A texture is bound again only after setTexture names its stage once
    // more.
    alphaTestApplied_ = blendApplied_ = cullApplied_ = fogApplied_ = zFuncApplied_ = false;
    stageSet_.fill(false);
    stageApplied_.fill(false);
    stageTextures_.fill(nullptr);
    stagesPending_ = false;
}

void ShaderStateBlock::applyBlend(DeviceStateCache& cache) const
{
    // Mode 6 and modes outside the table write nothing, yet apply still marks them applied, so the
    // cache keeps whatever blend states it holds.
    if (blendMode_ < 0 || blendMode_ >= BLEND_MODE_COUNT || blendMode_ == BLEND_MODE_KEEP)
        return;
    const BlendRow& row = BLEND_ROWS[blendMode_];
    cache.setRenderState(CRS_ZWRITEENABLE, row.zWrite ? 1 : 0);
    cache.setRenderState(CRS_ALPHABLENDENABLE, row.blend ? 1 : 0);
    cache.setRenderState(CRS_BLENDOP, GFX_BLENDOP_ADD);
    cache.setRenderState(CRS_SRCBLEND, row.source);
    cache.setRenderState(CRS_DESTBLEND, row.destination);
    cache.setRenderState(CRS_SEPARATEALPHABLENDENABLE, 0);
}

void ShaderStateBlock::apply(DeviceStateCache& cache, const AlphaReferences& references)
{
    // Additive and premultiplied blending must not add fog on top of what
    // is behind.
    const bool blackFog = blendMode_ == 4 || blendMode_ == 7 || blendMode_ == 8;
    // The colour depends on the blend mode as well as on setFog, and setBlend does not clear the
    // fog mark. Going from mode 2 to mode 8 under unchanged fog turns the colour to 0 because fog
    // is written at each apply.
    const uint32_t fogColour = blackFog ? 0 : packColorRGB(fogColour_);

    // Fog every time: its mark is kept but not consulted.
    switch (fogMode_) {
    case FOG_MODE_OFF: cache.setRenderState(CRS_FOGENABLE, 0); break;
    case FOG_MODE_LINEAR:
        cache.setRenderState(CRS_FOGENABLE, 1);
        cache.setRenderState(CRS_RANGEFOGENABLE, 0);
        cache.setRenderState(CRS_FOGVERTEXMODE, GFX_FOG_NONE);
        cache.setRenderState(CRS_FOGTABLEMODE, GFX_FOG_LINEAR);
        cache.setRenderStateFloat(CRS_FOGSTART, fogStart_);
        cache.setRenderStateFloat(CRS_FOGEND, fogEnd_);
        cache.setRenderState(CRS_FOGCOLOR, fogColour);
        break;
    case FOG_MODE_EXPONENTIAL:
    case FOG_MODE_EXPONENTIAL_SQUARED:
        cache.setRenderState(CRS_FOGENABLE, 1);
        cache.setRenderState(CRS_FOGVERTEXMODE, GFX_FOG_NONE);
        cache.setRenderState(CRS_FOGTABLEMODE, fogMode_ == FOG_MODE_EXPONENTIAL ? GFX_FOG_EXP : GFX_FOG_EXP2);
        // The exponential modes have no range: the value setFog takes as start serves as the
        // density, and its end goes unused.
        cache.setRenderStateFloat(CRS_FOGDENSITY, fogStart_);
        cache.setRenderState(CRS_FOGCOLOR, fogColour);
        break;
    default: break;
    }
    fogApplied_ = true;

    if (!cullApplied_) {
        switch (cullMode_) {
        case CULL_MODE_NONE: cache.setRenderState(CRS_CULLMODE, GFX_CULL_NONE); break;
        case CULL_MODE_CLOCKWISE: cache.setRenderState(CRS_CULLMODE, GFX_CULL_CW); break;
        case CULL_MODE_COUNTER_CLOCKWISE: cache.setRenderState(CRS_CULLMODE, GFX_CULL_CCW); break;
        default: break;
        }
        cullApplied_ = true;
    }

    // The references are read only while the mark is clear, so other values passed to apply take
    // effect after a change of alpha-test mode or a reset.
    if (!alphaTestApplied_) {
        switch (alphaTestMode_) {
        case ALPHA_TEST_OFF: cache.setRenderState(CRS_ALPHATESTENABLE, 0); break;
        case ALPHA_TEST_SHARP:
        case ALPHA_TEST_SMOOTH:
        case ALPHA_TEST_MASK: {
            const float reference = alphaTestMode_ == ALPHA_TEST_SHARP
                ? references.sharp
                : (alphaTestMode_ == ALPHA_TEST_SMOOTH ? references.smooth : references.mask);
            cache.setRenderState(CRS_ALPHAREF, alphaReference(reference));
            cache.setRenderState(CRS_ALPHATESTENABLE, 1);
            // With the default references, sharp keeps alpha from 127 up, smooth drops just alpha
            // 0, and mask turns the test round and keeps alpha up to 254.
            cache.setRenderState(CRS_ALPHAFUNC,
                alphaTestMode_ == ALPHA_TEST_MASK ? GFX_CMP_LESSEQUAL : GFX_CMP_GREATEREQUAL);
            break;
        }
        default: break;
        }
        alphaTestApplied_ = true;
    }

    if (!blendApplied_) {
        applyBlend(cache);
        blendApplied_ = true;
    }
    // A smooth alpha test fades its edges: an opaque blend mode blends all
    // the same, and is set again at the next apply.
    if (alphaTestMode_ == ALPHA_TEST_SMOOTH && blendMode_ < 2) {
        cache.setRenderState(CRS_ALPHABLENDENABLE, 1);
        cache.setRenderState(CRS_BLENDOP, GFX_BLENDOP_ADD);
        cache.setRenderState(CRS_SRCBLEND, GFX_BLEND_SRCALPHA);
        cache.setRenderState(CRS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
        cache.setRenderState(CRS_SEPARATEALPHABLENDENABLE, 0);
        // If the mark stayed set, leaving the smooth alpha test while keeping blend mode 0 would
        // leave blending switched on.
        blendApplied_ = false;
    }

    if (!zFuncApplied_) {
        if (zFuncMode_ >= 1 && zFuncMode_ <= 7)
            cache.setRenderState(CRS_ZFUNC, Z_FUNCS[zFuncMode_ - 1]);
        zFuncApplied_ = true;
    }

    // Most draws change no texture: the sixteen stages need no look.
    if (!stagesPending_)
        return;
    GfxDevice* device = cache.device();
    if (!device)
        return;
    // Cleared only once a device is known; without one the textures keep waiting for a later
    // apply.
    stagesPending_ = false;
    for (int32_t stage = 0; stage < STAGE_COUNT; ++stage) {
        const auto s = static_cast<size_t>(stage);
        if (!stageSet_[s] || stageApplied_[s])
            continue;
        // A stage the device lacks stays unbound; the draw goes on.
        (void)device->setTexture(stage, stageTextures_[s]);
        // Marked whatever the device answered, so a failed binding is not tried again at every
        // draw, but only after the stage gets another texture or the block is reset.
        stageApplied_[s] = true;
    }
}

} // namespace kv
