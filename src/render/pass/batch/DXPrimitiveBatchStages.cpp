// The render state of a flush: texture stages for a material or a 2D draw
// key, blending, transforms and the fixed-function material, all through
// the device state cache and the shader state block.
#include "render/pass/batch/DXPrimitiveBatch.h"

#include "render/pass/batch/BatchTarget.h"
#include "render/pass/batch/ScreenMatrices.h"
#include "render/resource/material/Material.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/resource/shader/ShaderVariableTable.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "render/resource/texture/TextureRef.h"

namespace kv {

using namespace platform;

namespace {

// Indices of the video device's address modes.
constexpr int32_t ADDRESS_CLAMP = 0;
constexpr int32_t ADDRESS_WRAP = 1;

// The pixel programs of the 2D effects, by database slot; a shader mode
// without its own program draws with the first slot's.
constexpr int32_t PIXEL_PROGRAM_FIXED_FALLBACK = 0;
constexpr int32_t PIXEL_PROGRAM_BLACKWHITE = 26;
constexpr int32_t PIXEL_PROGRAM_SEPIA = 27;
constexpr int32_t PIXEL_PROGRAM_BLACKWHITE_MASK = 28;
constexpr int32_t PIXEL_PROGRAM_SEPIA_MASK = 29;

struct StageSetup {
    uint32_t colourOp;
    uint32_t colourArg1;
    uint32_t colourArg2;
    uint32_t alphaOp;
    uint32_t alphaArg1;
    uint32_t alphaArg2;
    uint32_t texCoordIndex;
};

constexpr StageSetup STAGE_DISABLED {GFX_TOP_DISABLE, GFX_TA_CURRENT, GFX_TA_CURRENT, GFX_TOP_DISABLE, GFX_TA_CURRENT,
    GFX_TA_CURRENT, 0};

// Writes the whole combiner setup, result argument included, so that nothing an earlier draw left
// in these states mixes into the stage.
void setStage(DeviceStateCache& cache, int32_t stage, const StageSetup& setup)
{
    cache.setStageState(stage, CSS_COLOROP, setup.colourOp);
    cache.setStageState(stage, CSS_COLORARG1, setup.colourArg1);
    cache.setStageState(stage, CSS_COLORARG2, setup.colourArg2);
    cache.setStageState(stage, CSS_ALPHAOP, setup.alphaOp);
    cache.setStageState(stage, CSS_ALPHAARG1, setup.alphaArg1);
    cache.setStageState(stage, CSS_ALPHAARG2, setup.alphaArg2);
    cache.setStageState(stage, CSS_TEXCOORDINDEX, setup.texCoordIndex);
    cache.setStageState(stage, CSS_RESULTARG, GFX_TA_CURRENT);
}

void disableTextureTransform(DeviceStateCache& cache, int32_t stage)
{
    cache.setStageState(stage, CSS_TEXTURETRANSFORMFLAGS, GFX_TTFF_DISABLE);
}

// Both sides are cleared because commitForDraw binds the shader core's current programs; nulls in
// the cache alone could be replaced there.
void noShaders(ShaderCore& shaders, DeviceStateCache& cache)
{
    shaders.resetState();
    cache.setVertexShader(nullptr);
    cache.setPixelShader(nullptr);
}

// The selectors of a reference: wrap where the flag bit is set, clamp elsewhere.
void selectAddressing(TextureRef* texture, uint32_t flags)
{
    if (!texture)
        return;
    texture->setAddressing((flags & DRAW_KEY_WRAP_U) != 0 ? ADDRESS_WRAP : ADDRESS_CLAMP,
        (flags & DRAW_KEY_WRAP_V) != 0 ? ADDRESS_WRAP : ADDRESS_CLAMP);
}

// A material's fixed-function form on the batch's target. The batch draws
// particles and 2D items, which no world clock animates, under the game's
// default fog.
class BatchMaterialPass final : public MaterialPassTarget {
public:
    explicit BatchMaterialPass(BatchTarget& target) : target_(target) {}
    ShaderStateBlock& stateBlock() override { return target_.shaders().stateBlock(); }
    DeviceStateCache& stateCache() override { return target_.stateCache(); }
    void bindTexture(TextureRef& texture, int32_t, int32_t stage) override { target_.bindTexture(texture, stage); }
    double worldTime() const override { return 0.0; }
    MaterialFog fog() const override { return {}; }

private:
    BatchTarget& target_;
};

const DXTextureHandler* currentHandlerOf(const TextureRef* texture)
{
    return texture ? texture->currentHandler() : nullptr;
}

} // namespace

void DXPrimitiveBatch::setupRenderState()
{
    // A material takes precedence over a key; flush has already dropped runs that have neither.
    if (material_)
        setupMaterialStages();
    else if (drawKey_)
        setupDrawKeyStages();
    // Set after the stages so that it overrides a cull mode the material may have put in the state
    // block.
    target_.shaders().stateBlock().setCull(CULL_MODE_NONE);
    setupTransforms();
    setupFixedFunction();
}

void DXPrimitiveBatch::setupMaterialStages()
{
    DeviceStateCache& cache = target_.stateCache();
    ShaderCore& shaders = target_.shaders();
    noShaders(shaders, cache);
    BatchMaterialPass pass(target_);
    material_->applyShaderConstants(pass, nullptr, nullptr, true);
    // The batch holds its material as const while bindTexture wants a mutable reference, hence the
    // cast.
    target_.bindTexture(const_cast<TextureRef&>(material_->texture(MATERIAL_SLOT_DIFFUSE)), 0);
    disableTextureTransform(cache, 0);
    // Stage 0 multiplies the texture by the vertex colour, for colour and alpha alike.
    setStage(cache, 0, {GFX_TOP_MODULATE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, GFX_TOP_MODULATE, GFX_TA_TEXTURE,
        GFX_TA_DIFFUSE, 0});
    // Stage 1 multiplies by the texture factor, set below from the material's ambient, and doubles
    // the colour: a factor of 0.5 leaves 0.8 at 0.8 * 0.5 * 2 = 0.8. Alpha is not doubled, so
    // there 0.5 halves it.
    setStage(cache, 1, {GFX_TOP_MODULATE2X, GFX_TA_CURRENT, GFX_TA_TFACTOR, GFX_TOP_MODULATE, GFX_TA_CURRENT,
        GFX_TA_TFACTOR, 0});
    setStage(cache, 2, STAGE_DISABLED);
    cache.setRenderState(CRS_TEXTUREFACTOR, material_->packedAmbient());
}

void DXPrimitiveBatch::setupDrawKeyStages()
{
    DeviceStateCache& cache = target_.stateCache();
    ShaderCore& shaders = target_.shaders();
    ShaderStateBlock& block = shaders.stateBlock();
    const StillFrameDrawKey& key = *drawKey_;
    // The addressing is stored in the references, so it has to be chosen before bindTexture puts
    // their sampler states on a stage.
    selectAddressing(key.texture, key.textureFlags);
    selectAddressing(key.mask, key.maskFlags);
    block.setAlphaTest(ALPHA_TEST_SMOOTH);
    block.setCull(CULL_MODE_NONE);
    block.setFog(FOG_MODE_OFF, 0.0f, 0.0f, {});
    block.setZFunc(1);

    // Mode 0 never asks for a program. setupEffectProgram gives up before it has changed any
    // state, so the plain setup can follow a refusal directly.
    if (key.shaderMode == 0 || !setupEffectProgram(key))
        setupFixedKeyStages(key);
    // The item's texture matrices were already applied to the coordinates in addStillFrameItem, so
    // the stages must not transform them again.
    disableTextureTransform(cache, 0);
    disableTextureTransform(cache, 1);
    // The image's flags alone choose the blending; the mask's flags have no say in it.
    block.setBlend((key.textureFlags & DRAW_KEY_ADDITIVE) != 0 ? BLEND_MODE_ADDITIVE : BLEND_MODE_ALPHA);
}

void DXPrimitiveBatch::setupFixedKeyStages(const StillFrameDrawKey& key)
{
    DeviceStateCache& cache = target_.stateCache();
    noShaders(target_.shaders(), cache);
    // Colour is doubled here, so a vertex colour of one half shows the image unchanged; alpha is
    // the plain product.
    setStage(cache, 0, {GFX_TOP_MODULATE2X, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, GFX_TOP_MODULATE, GFX_TA_TEXTURE,
        GFX_TA_DIFFUSE, 0});
    const DXTextureHandler* image = currentHandlerOf(key.texture);
    // For an image without alpha the opacity comes from the vertex alone.
    if (image && !image->hasAlpha()) {
        cache.setStageState(0, CSS_ALPHAOP, GFX_TOP_SELECTARG1);
        cache.setStageState(0, CSS_ALPHAARG1, GFX_TA_DIFFUSE);
    }
    setStage(cache, 1, STAGE_DISABLED);
    cache.setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);
    if (key.texture)
        target_.bindTexture(*key.texture, 0);
    // The mask changes alpha only: stage 1 passes the colour on and multiplies alpha by the
    // mask's, read with the second coordinate set. A vertex alpha of 0.5 on an image without alpha
    // and a mask alpha of 0.5 give 0.25.
    if (currentHandlerOf(key.mask)) {
        setStage(cache, 1, {GFX_TOP_SELECTARG1, GFX_TA_CURRENT, GFX_TA_CURRENT, GFX_TOP_MODULATE, GFX_TA_CURRENT,
            GFX_TA_TEXTURE, 1});
        // Stage 1 no longer ends the chain once it carries the mask, so stage 2 has to.
        setStage(cache, 2, STAGE_DISABLED);
        target_.bindTexture(*key.mask, 1);
    }
}

bool DXPrimitiveBatch::setupEffectProgram(const StillFrameDrawKey& key)
{
    ShaderCore& shaders = target_.shaders();
    // Asks for the mask's current handler, so a mask reference with no texture behind it selects
    // the unmasked program.
    const bool masked = currentHandlerOf(key.mask) != nullptr;
    int32_t slot = PIXEL_PROGRAM_FIXED_FALLBACK;
    if (key.shaderMode == 1)
        slot = masked ? PIXEL_PROGRAM_BLACKWHITE_MASK : PIXEL_PROGRAM_BLACKWHITE;
    else if (key.shaderMode == 2)
        slot = masked ? PIXEL_PROGRAM_SEPIA_MASK : PIXEL_PROGRAM_SEPIA;
    // Without the package's program (no package, or the fixed pipeline) the
    // item draws plain.
    if (!shaders.pixelProgram(slot).hasFlag(ShaderProgram::FLAG_LOADED))
        return false;
    ShaderProgram* program = shaders.setPixelProgram(slot);
    // The vertices are placed by the fixed pipeline's screen matrices: a
    // vertex program left from an earlier pass would place them with its own.
    shaders.makeVertexCurrent(nullptr);
    target_.stateCache().setVertexShader(nullptr);
    // A variable the program does not have yields no binding and is passed over, here and in
    // bindSamplerStages.
    if (VertexData* power = program->binding(SV_TT0))
        power->setValues(key.shaderParam, 0.0f, 0.0f, 0.0f);
    bindSamplerStages(program->binding(SV_DIFFUSE_MAP), key.texture);
    bindSamplerStages(program->binding(SV_LIGHT_MAP), key.mask);
    return true;
}

void DXPrimitiveBatch::bindSamplerStages(const VertexData* sampler, TextureRef* texture)
{
    if (!sampler || !texture)
        return;
    // One sampler may list several registers, and the texture goes to each; a negative entry
    // stands for no stage.
    for (const int32_t stage : sampler->registers())
        if (stage >= 0)
            target_.bindTexture(*texture, stage);
}

void DXPrimitiveBatch::setupTransforms()
{
    DeviceStateCache& cache = target_.stateCache();
    // The vertices are already in world or screen coordinates, so nothing is left for a world
    // matrix to do.
    cache.setTransform(CT_WORLD, GfxMatrix::identity());
    // Screen-space particles are drawn with the view and projection the cache holds at that
    // moment, so those must be in place before the flush.
    if ((flags_ & FLAG_SCREEN_PARTICLES) != 0)
        return;
    if (drawKey_) {
        cache.setTransform(CT_VIEW, screenViewMatrix());
        cache.setTransform(CT_PROJECTION, screenProjectionMatrix());
    } else {
        // The camera is read when the run is drawn, not when it was appended, so world-space
        // particles have to be flushed before the camera in the globals changes.
        const ShaderGlobals& camera = target_.shaders().globals();
        cache.setTransform(CT_VIEW, camera.view);
        cache.setTransform(CT_PROJECTION, camera.projection);
    }
}

void DXPrimitiveBatch::setupFixedFunction()
{
    DeviceStateCache& cache = target_.stateCache();
    GfxMaterial material;
    material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    cache.setMaterial(material);
    for (int32_t light = 0; light < DeviceStateCache::LIGHT_COUNT; ++light)
        cache.enableLight(light, false);
    // With lighting off the fixed pipeline hands the vertex colour on as the diffuse colour, which
    // the texture stages multiply by.
    cache.setRenderState(CRS_LIGHTING, 0);
    // This state and the next are put back by flush after the draw; the others set here stay in
    // the cache.
    cache.setRenderState(CRS_COLORVERTEX, 1);
    cache.setRenderState(CRS_AMBIENTMATERIALSOURCE, GFX_MCS_COLOR1);
    cache.setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);
    cache.setRenderState(CRS_AMBIENT, 0xFFFFFFFFu);
}

} // namespace kv
