/*
 * Draws model elements through the fixed-function texture stages instead of shaders.
 * fixedElementPassFor maps a material type to a pass, and the two lit passes hand over to their
 * unlit counterparts when the ordinal is negative. A pass typically rejects hidden materials, lets
 * the element set up the fixed pipeline, binds textures, writes a table of stage rows and render
 * states through the target's state cache, and draws last. The cache is shared, so a state that a
 * pass does not write keeps its earlier value.
 */
#include "render/pass/element/FixedElementPasses.h"

#include "render/device/RenderSettings.h"
#include "render/device/SamplerFilters.h"
#include "render/device/VideoSettings.h"
#include "render/pass/element/ElementDrawer.h"
#include "render/pass/element/ElementPassTarget.h"
#include "render/device/FixedWaterSettings.h"
#include "render/resource/material/Material.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/resource/shader/ShaderStateBlock.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/resource/texture/TextureRef.h"

#include <algorithm>
#include <cmath>

namespace kv {

using namespace platform;

namespace {

// A stage-state value the pass leaves as it is pending.
constexpr int32_t KEEP = -1;
// OR-ed over a packed colour like the result of fixedAlphaByte, so it relies on the colour's top
// byte being clear.
constexpr uint32_t OPAQUE_ALPHA = 0xFF000000u;
constexpr int32_t BLEND_ALPHA = 2;
constexpr int32_t BLEND_ADDITIVE = 8;

// One texture stage as a table row, in the order writeStage sends the fields. An operation
// combines its two arguments, and resultArg says whether the outcome goes to the current register
// or to the temporary one, which a later stage can read back.
struct StageRow {
    uint32_t colourOp;
    uint32_t colourArg1;
    uint32_t colourArg2;
    uint32_t alphaOp;
    uint32_t alphaArg1;
    uint32_t alphaArg2;
    uint32_t texCoordIndex;
    uint32_t resultArg;
    int32_t transformFlags; // KEEP: not written
};

constexpr uint32_t DIS = GFX_TOP_DISABLE;
constexpr uint32_t CUR = GFX_TA_CURRENT;
constexpr uint32_t TEX = GFX_TA_TEXTURE;
constexpr uint32_t DIF = GFX_TA_DIFFUSE;
constexpr uint32_t TFA = GFX_TA_TFACTOR;
constexpr uint32_t TMP = GFX_TA_TEMP;
// Signed, unlike the aliases above, because it shares the transformFlags field with the negative
// KEEP marker.
constexpr int32_t TTFF_OFF = GFX_TTFF_DISABLE;

// A disabled stage: its arguments are written as the current colour.
constexpr StageRow DISABLED {DIS, CUR, CUR, DIS, CUR, CUR, 0, CUR, KEEP};

void writeStage(DeviceStateCache& cache, int32_t stage, const StageRow& row)
{
    cache.setStageState(stage, CSS_COLOROP, row.colourOp);
    cache.setStageState(stage, CSS_COLORARG1, row.colourArg1);
    cache.setStageState(stage, CSS_COLORARG2, row.colourArg2);
    cache.setStageState(stage, CSS_ALPHAOP, row.alphaOp);
    cache.setStageState(stage, CSS_ALPHAARG1, row.alphaArg1);
    cache.setStageState(stage, CSS_ALPHAARG2, row.alphaArg2);
    cache.setStageState(stage, CSS_TEXCOORDINDEX, row.texCoordIndex);
    cache.setStageState(stage, CSS_RESULTARG, row.resultArg);
    // A row marked KEEP must not touch the flags: the water pass sets them separately from its
    // table, and the cast would otherwise turn -1 into 0xFFFFFFFF.
    if (row.transformFlags != KEEP)
        cache.setStageState(stage, CSS_TEXTURETRANSFORMFLAGS, static_cast<uint32_t>(row.transformFlags));
}

// The row's position is its stage number, so reordering a table changes the result. A table ends
// with a disabled row because the device stops at the first stage whose colour operation is
// disabled; without it, stages left over from another draw would still be applied.
template <size_t N>
void writeStages(DeviceStateCache& cache, const StageRow (&rows)[N])
{
    for (size_t stage = 0; stage < N; ++stage)
        writeStage(cache, static_cast<int32_t>(stage), rows[stage]);
}

uint32_t colourOf(float r, float g, float b)
{
    return packColorRGB({r, g, b});
}

// 0.5 x (global + main): the light a lightmapped surface is lit with.
uint32_t lightmappedFactor(const Material& material)
{
    // The half makes room for the MODULATE2X that follows in the lightmapped passes. With global
    // 0.6 and main 0.2 the factor is 0.4, and doubling brings back the full sum of 0.8.
    const auto& global = material.colour(MATERIAL_COLOUR_GLOBAL);
    const auto& main = material.colour(MATERIAL_COLOUR_MAIN);
    return colourOf(0.5f * (global[0] + main[0]), 0.5f * (global[1] + main[1]), 0.5f * (global[2] + main[2]));
}

// Alpha-tested overlays may be switched off; a hidden material draws nothing.
bool skipped(const ElementPassTarget& target, const Material& material)
{
    // Only an alpha of exactly 0 counts as hidden; a very faint material is still drawn.
    return (target.renderSettings().fixedWater.disableOverlayRender && material.info.alphaTest != 0) || material.diffuseAlpha() == 0.0f;
}

void bindSlot(ElementPassTarget& target, const Material& material, int32_t slot, int32_t samplerKind, int32_t stage)
{
    // bindTexture takes a mutable reference while the passes hold the material as const, hence the
    // cast.
    target.bindTexture(const_cast<TextureRef&>(material.texture(slot)), samplerKind, stage);
}

void noPrograms(ElementPassTarget& target)
{
    // Both the shader core and the state cache are cleared. Null shaders on the device are what
    // select the fixed pipeline.
    target.shaders().clearPrograms();
    target.stateCache().setVertexShader(nullptr);
    target.stateCache().setPixelShader(nullptr);
}

// A texture transform that scales by `scale` and moves by (dx, dy).
GfxMatrix scrolling(float scale, float dx, float dy)
{
    // The move sits in the third row because the device extends a two-component coordinate with a
    // 1 in third place. With scale 2 and dx 0.25, u = 0.5 becomes 0.5 * 2 + 0.25 = 1.25.
    GfxMatrix m;
    m.m = {scale, 0, 0, 0, 0, scale, 0, 0, dx, dy, 1, 0, 0, 0, 0, 1};
    return m;
}

} // namespace

uint32_t fixedAlphaByte(float alpha)
{
    // Without the lower limit a negative alpha would wrap into a large byte.
    const float limited = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
    // The fraction is cut off, not rounded: 0.5 gives 127.5, then 127, and so 0x7F000000. NaN was
    // already turned into 0, since converting it to an integer is undefined.
    return static_cast<uint32_t>(limited * 255.0f) << 24;
}

// Unlit, single texture: colour is texture * factor * 2, alpha is texture * factor. Returns false
// when nothing was drawn.
bool renderElementFixedDiffuse(ElementPassTarget& target, const Material& material, ElementDrawer& element)
{
    if (skipped(target, material))
        return false;
    DeviceStateCache& cache = target.stateCache();
    (void)element.setupFixedPipeline(material, 0, true);
    bindSlot(target, material, MATERIAL_SLOT_DIFFUSE, material.samplerKinds[0], 0);
    const StageRow rows[] = {
        {GFX_TOP_MODULATE2X, TEX, TFA, GFX_TOP_MODULATE, TEX, TFA, 0, CUR, TTFF_OFF},
        DISABLED,
    };
    writeStages(cache, rows);
    cache.setRenderState(CRS_COLORVERTEX, 0);
    const auto& ambient = material.colour(MATERIAL_COLOUR_AMBIENT);
    // Colour is halved because the stage doubles it, so an ambient of 0.8 is stored as 0.4 and
    // comes out as 0.8. Alpha goes through a plain MODULATE and is therefore stored whole.
    cache.setRenderState(CRS_TEXTUREFACTOR,
        colourOf(0.5f * ambient[0], 0.5f * ambient[1], 0.5f * ambient[2]) | fixedAlphaByte(ambient[3]));
    cache.setRenderState(CRS_AMBIENT, 0);
    cache.setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);
    element.drawLod(material, false);
    return true;
}

// Unlit with a lightmap: stage 0 tints the diffuse texture by the factor, stage 1 multiplies by
// the lightmap and doubles, giving texture * (global + main) * lightmap. The lightmap is read with
// coordinate set 1, and stage 1 passes the alpha of stage 0 through unchanged.
bool renderElementFixedLightmapped(ElementPassTarget& target, const Material& material, ElementDrawer& element)
{
    if (skipped(target, material))
        return false;
    DeviceStateCache& cache = target.stateCache();
    (void)element.setupFixedPipeline(material, 0, true);
    bindSlot(target, material, MATERIAL_SLOT_DIFFUSE, material.samplerKinds[0], 0);
    bindSlot(target, material, MATERIAL_SLOT_LIGHTMAP, SAMPLER_KIND_LIGHTMAP, 1);
    const StageRow rows[] = {
        {GFX_TOP_MODULATE, TEX, TFA, GFX_TOP_MODULATE, TEX, TFA, 0, CUR, TTFF_OFF},
        {GFX_TOP_MODULATE2X, TEX, CUR, GFX_TOP_SELECTARG1, CUR, CUR, 1, CUR, TTFF_OFF},
        DISABLED,
    };
    writeStages(cache, rows);
    cache.setRenderState(CRS_COLORVERTEX, 0);
    cache.setRenderState(CRS_TEXTUREFACTOR, lightmappedFactor(material) | fixedAlphaByte(material.diffuseAlpha()));
    cache.setRenderState(CRS_AMBIENT, 0);
    cache.setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);
    element.drawLod(material, false);
    return true;
}

// The lit counterpart of the diffuse pass: the interpolated vertex colour from the device's
// lighting takes the place of the texture factor. Only the sign of the ordinal matters, as the
// setup receives 0 for every lit draw.
bool renderElementFixedDiffuseLit(ElementPassTarget& target, const Material& material, ElementDrawer& element,
    int32_t ordinal)
{
    if (target.renderSettings().fixedWater.disableOverlayRender && material.info.alphaTest != 0)
        return false;
    // Tested before the alpha, since the unlit pass makes its own check for hidden materials.
    if (ordinal < 0)
        return renderElementFixedDiffuse(target, material, element);
    if (material.diffuseAlpha() == 0.0f)
        return false;
    DeviceStateCache& cache = target.stateCache();
    (void)element.setupFixedPipeline(material, 0, target.renderSettings().fixedWater.disableLighting);
    bindSlot(target, material, MATERIAL_SLOT_DIFFUSE, material.samplerKinds[0], 0);
    const StageRow rows[] = {
        {GFX_TOP_MODULATE2X, TEX, DIF, GFX_TOP_MODULATE, TEX, DIF, 0, CUR, TTFF_OFF},
        DISABLED,
    };
    writeStages(cache, rows);
    cache.setRenderState(CRS_COLORVERTEX, 0);
    // Full white lets the material's ambient colour enter the lighting sum unscaled.
    cache.setRenderState(CRS_AMBIENT, 0xFFFFFFFFu);
    cache.setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);
    element.drawLod(material, false);
    return true;
}

// Adds the dynamic light to the lightmap before tinting, so both brighten the same surface colour.
// A negative ordinal means no light and falls back to the lightmapped pass.
bool renderElementFixedLightmappedLit(ElementPassTarget& target, const Material& material, ElementDrawer& element,
    int32_t ordinal)
{
    if (target.renderSettings().fixedWater.disableOverlayRender && material.info.alphaTest != 0)
        return false;
    if (ordinal < 0)
        return renderElementFixedLightmapped(target, material, element);
    if (material.diffuseAlpha() == 0.0f)
        return false;
    DeviceStateCache& cache = target.stateCache();
    (void)element.setupFixedPipeline(material, 0, target.renderSettings().fixedWater.disableLighting);
    cache.setRenderState(CRS_TEXTUREFACTOR, lightmappedFactor(material) | fixedAlphaByte(material.diffuseAlpha()));
    cache.setRenderState(CRS_AMBIENT, 0);
    bindSlot(target, material, MATERIAL_SLOT_DIFFUSE, material.samplerKinds[0], 0);
    bindSlot(target, material, MATERIAL_SLOT_LIGHTMAP, SAMPLER_KIND_LIGHTMAP, 1);
    // Stage 0 parks texture * factor in the temporary register, stage 1 adds lightmap and vertex
    // light and fetches the parked alpha, and stage 2 multiplies both and doubles. With texture
    // 0.8, factor 0.5, lightmap 0.3 and light 0.2: 0.4 is parked, the sum is 0.5, and 0.5 * 0.4 *
    // 2 = 0.4.
    const StageRow rows[] = {
        {GFX_TOP_MODULATE, TEX, TFA, GFX_TOP_MODULATE, TEX, TFA, 0, TMP, TTFF_OFF},
        {GFX_TOP_ADD, TEX, DIF, GFX_TOP_SELECTARG1, TMP, CUR, 1, CUR, TTFF_OFF},
        {GFX_TOP_MODULATE2X, CUR, TMP, DIS, CUR, CUR, 0, CUR, KEEP},
        DISABLED,
    };
    writeStages(cache, rows);
    cache.setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);
    element.drawLod(material, false);
    return true;
}

// Prepares the three-stage combination of the lit lightmapped pass with the light mask in place of
// the diffuse texture, read with coordinate set 1. It sets state without issuing a draw and
// returns false on every path; the programs are cleared even for a hidden material.
bool renderElementFixedLightMask(ElementPassTarget& target, const Material& material, ElementDrawer& element)
{
    noPrograms(target);
    if (material.diffuseAlpha() == 0.0f)
        return false;
    DeviceStateCache& cache = target.stateCache();
    (void)element.setupFixedPipeline(material, 0, false);
    // The opaque factor leaves the mask texture's own alpha unchanged by the modulation.
    cache.setRenderState(CRS_TEXTUREFACTOR, lightmappedFactor(material) | OPAQUE_ALPHA);
    cache.setRenderState(CRS_AMBIENT, 0);
    bindSlot(target, material, MATERIAL_SLOT_LIGHT_MASK, material.samplerKinds[0], 0);
    bindSlot(target, material, MATERIAL_SLOT_LIGHTMAP, SAMPLER_KIND_LIGHTMAP, 1);
    const StageRow rows[] = {
        {GFX_TOP_MODULATE, TEX, TFA, GFX_TOP_MODULATE, TEX, TFA, 1, TMP, TTFF_OFF},
        {GFX_TOP_ADD, TEX, DIF, GFX_TOP_SELECTARG1, TMP, CUR, 1, CUR, TTFF_OFF},
        {GFX_TOP_MODULATE2X, CUR, TMP, DIS, CUR, CUR, 0, CUR, KEEP},
        DISABLED,
    };
    writeStages(cache, rows);
    cache.setRenderState(CRS_COLORVERTEX, 0);
    cache.setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);
    return false;
}

// Selects and binds one frame of the shared water animation. False means only that the texture is
// not present, which makes the caller use the diffuse texture; a present texture without a handler
// still yields true, with nothing bound.
bool bindAnimatedWaterFrame(ElementPassTarget& target, int32_t stage)
{
    TextureRef& water = target.renderTexture(RENDER_TEXTURE_WATER_FRAMES);
    if (!water.present())
        return false;
    if (!water.currentHandler())
        (void)water.allocateDefault(target.textures(), TextureRef::ALLOCATE_ANIMATED, false);
    // The added 1 also keeps the modulus below from being zero when the frame list is empty.
    const auto entries = static_cast<int64_t>(water.frames().size()) + 1;
    const int64_t half = entries / 2;
    // Each stage runs 0.3 of half the cycle ahead of the one before, so the blended layers show
    // different frames. With 32 entries, half is 16; stage 1 at time 2.0 gives 4.8 + 32 = 36.8,
    // cut to 36, and 36 % 32 selects frame 4.
    const auto frame = static_cast<int64_t>(0.3 * static_cast<double>(half * stage)
        + static_cast<double>(half) * target.realTime());
    // Must come before the bind: all stages share this one texture object, and its current frame
    // differs per stage.
    water.setCurrentFrame(static_cast<int32_t>(frame % entries));
    if (water.currentHandler())
        target.bindTexture(water, SAMPLER_KIND_PLAIN, stage);
    return true;
}

// Water in up to two draws: three blended, scrolling layers with ambient colour, then an additive
// pass for the light. Each can be switched off on its own, and the light pass also needs an
// ordinal of 0 or more. The result is false even after drawing.
bool renderElementFixedDiffuseMulti(ElementPassTarget& target, const Material& material, ElementDrawer& element,
    int32_t ordinal)
{
    if (skipped(target, material))
        return false;
    noPrograms(target);
    for (int32_t stage = 0; stage < 3; ++stage)
        if (!bindAnimatedWaterFrame(target, stage))
            bindSlot(target, material, MATERIAL_SLOT_DIFFUSE, material.samplerKinds[0], stage);

    const FixedWaterSettings& water = target.renderSettings().fixedWater;
    DeviceStateCache& cache = target.stateCache();
    const auto& ambient = material.colour(MATERIAL_COLOUR_AMBIENT);
    const auto& environment = material.colour(MATERIAL_COLOUR_ENVIRONMENT);
    // The weight swings around blendBase, and fixedAlphaByte limits it to 0..1: base 0.5 with
    // amplitude 0.7 peaks at 1.2 and is stored as 1.
    const auto blend = static_cast<float>(std::sin(water.blendSpeed * target.realTime()) * water.blendAmp
        + water.blendBase);
    cache.setRenderState(CRS_TEXTUREFACTOR, colourOf(environment[0] * ambient[0], environment[1] * ambient[1],
        environment[2] * ambient[2]) | fixedAlphaByte(blend));
    const uint32_t BFA = GFX_TOP_BLENDFACTORALPHA;
    // The factor's alpha is the blend weight and its colour the tint applied by stage 3. At weight
    // 0.5, stage 1 mixes the first two layers equally and stage 2 mixes in the third, leaving
    // shares of 0.25, 0.25 and 0.5.
    const StageRow rows[] = {
        {GFX_TOP_SELECTARG1, TEX, CUR, GFX_TOP_MODULATE2X, TEX, DIF, 0, CUR, KEEP},
        {BFA, TEX, CUR, GFX_TOP_SELECTARG1, CUR, CUR, 0, CUR, KEEP},
        {BFA, TEX, CUR, GFX_TOP_SELECTARG1, CUR, CUR, 0, CUR, KEEP},
        {GFX_TOP_MODULATE2X, TFA, CUR, GFX_TOP_SELECTARG1, CUR, CUR, 0, CUR, KEEP},
        {DIS, CUR, CUR, DIS, CUR, CUR, 0, CUR, KEEP},
    };
    writeStages(cache, rows);
    cache.setRenderState(CRS_COLORVERTEX, 1);
    cache.setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);
    ShaderStateBlock& block = target.stateBlock();
    block.setBlend(BLEND_ALPHA);
    block.setAlphaTest(ALPHA_TEST_OFF);

    if (!water.disableWaterAmbient) {
        const auto t = static_cast<float>(target.worldTime());
        for (int32_t layer = 0; layer < 3; ++layer) {
            const auto i = static_cast<size_t>(layer);
            // Two transformed coordinates per layer, needed for the scroll matrix to take effect;
            // the table above left these flags alone.
            cache.setStageState(layer, CSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_COUNT2);
            cache.setTransform(CT_TEXTURE0 + layer,
                scrolling(water.waveScale[i], water.waveSpeedX[i] * t, water.waveSpeedY[i] * t));
        }
        cache.setStageState(3, CSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_DISABLE);
        (void)element.setupFixedPipeline(material, ordinal, true);
        // Set after the pipeline setup so that this default material is the one in force for the
        // draw.
        cache.setMaterial(GfxMaterial {});
        cache.setRenderState(CRS_AMBIENT, colourOf(ambient[0], ambient[1], ambient[2]) | fixedAlphaByte(ambient[3]));
        element.drawLod(material, false);
    }

    if (!water.disableWaterLightpass && ordinal >= 0) {
        // Cuts the chain down to the first layer. Colour is the texture alone, and the vertex
        // light reaches only the alpha. The transform flags are kept, so the layer goes on
        // scrolling as the ambient draw set it when that ran.
        writeStage(cache, 0, {GFX_TOP_SELECTARG1, TEX, CUR, GFX_TOP_MODULATE, TEX, DIF, 0, CUR, KEEP});
        writeStage(cache, 1, {DIS, CUR, CUR, DIS, CUR, CUR, 0, CUR, KEEP});
        (void)element.setupFixedPipeline(material, ordinal, water.disableLighting);
        cache.setRenderState(CRS_COLORVERTEX, 1);
        cache.setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);
        block.setBlend(BLEND_ADDITIVE);
        // Works on a copy, so the tint does not accumulate in the material from draw to draw.
        GfxMaterial lit = material.fixedPipelineMaterial();
        lit.diffuse.r *= environment[0];
        lit.diffuse.g *= environment[1];
        lit.diffuse.b *= environment[2];
        lit.diffuse.a *= ambient[3];
        // Ambient is removed here, as is the global ambient below, so that the additive draw
        // contributes light only.
        lit.ambient.r = lit.ambient.g = lit.ambient.b = 0.0f;
        cache.setMaterial(lit);
        cache.setRenderState(CRS_AMBIENT, 0);
        element.drawLod(material, false);
    }
    return false;
}

// Returns null for a type without a fixed pass, such as 16 or 17, so the result must be tested
// before the call. The unlit passes take no ordinal and are wrapped in captureless lambdas, which
// convert to the common function pointer type.
FixedElementPass fixedElementPassFor(int32_t type)
{
    switch (type) {
    case 3: case 4: case 5: case 18: case 20:
        return [](ElementPassTarget& t, const Material& m, ElementDrawer& e, int32_t) {
            return renderElementFixedDiffuse(t, m, e);
        };
    case 0: case 1: case 2: case 19: case 21:
        return [](ElementPassTarget& t, const Material& m, ElementDrawer& e, int32_t) {
            return renderElementFixedLightmapped(t, m, e);
        };
    case 6: case 7: case 8: case 12: case 13: case 22: case 24: case 29: case 30:
        return renderElementFixedDiffuseLit;
    case 9: case 10: case 11: case 14: case 15: case 23: case 25: case 31: case 32:
        return renderElementFixedLightmappedLit;
    case 26: case 27: case 28:
        return renderElementFixedDiffuseMulti;
    default:
        return nullptr;
    }
}

} // namespace kv
