// The two ways the sky draws its dome: one draw with the shader package's
// layer programs, or one or two fixed-function passes at details 0. Both
// show the same picture: sky picture and stars (the main layer's alpha at a
// finer scale) tinted by the record's colours, the clouds over them by
// their own alpha.
#include "scene/SceneSky.h"

#include "render/device/state/DeviceStateCache.h"
#include "render/pass/batch/BatchTarget.h"
#include "render/pass/sky/SkyDome.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/resource/shader/ShaderStateBlock.h"
#include "render/resource/shader/ShaderVariableTable.h"
#include "render/resource/shader/VertexData.h"
#include "render/resource/texture/TextureRef.h"

#include <algorithm>

namespace kv {

using namespace platform;

namespace {

// Texture repeats across a screen of width W: shader path sky, stars,
// clouds; the fixed path draws them at twice these.
constexpr float SKY_SHADER_SKY_SCALE = 3072.0f;
constexpr float SKY_SHADER_STARS_SCALE = 8096.0f;
constexpr float SKY_SHADER_CLOUDS_SCALE = 1024.0f;
// Each fixed-path scale is exactly twice its shader-path partner; change them in pairs to keep the
// two paths alike.
constexpr float SKY_FIXED_SKY_SCALE = 6144.0f;
constexpr float SKY_FIXED_STARS_SCALE = 16192.0f;
constexpr float SKY_FIXED_CLOUDS_SCALE = 2048.0f;
constexpr int32_t SKY_Z_LESS_EQUAL = 6;
constexpr int32_t SKY_BLEND_OPAQUE = 0;
constexpr int32_t SKY_FIXED_LIGHT_COUNT = 8;

// Elements 12 to 14 are the fourth row, where a row-vector matrix keeps its translation.
GfxMatrix skyTranslation(const std::array<float, 3>& p)
{
    GfxMatrix m = GfxMatrix::identity();
    m.m[12] = p[0];
    m.m[13] = p[1];
    m.m[14] = p[2];
    return m;
}

// The wider the screen, the smaller the repeat factor: 3072 at width 1024 gives 3, at width 2048
// it gives 1.5. A width of 0 or less counts as 1, which avoids a division by zero.
float skyScale(float base, int32_t width)
{
    return base / static_cast<float>(std::max(width, 1));
}

// Null stands for "no colour in this place", and drawShader then leaves that constant alone.
const std::array<float, 3>* skyColourOf(const SkyRecord& record, SkyColour colour)
{
    switch (colour) {
    case SkyColour::SKY: return &record.skyColor;
    case SkyColour::STARS: return &record.starsColor;
    case SkyColour::CLOUDS: return &record.cloudsColor;
    case SkyColour::NONE: break;
    }
    return nullptr;
}

// Binds the texture to every stage the program's sampler variable occupies. A program without that
// sampler, or a negative register, binds nothing.
void skyBindSampler(const SkyDrawContext& context, const ShaderProgram* pixel, int32_t variable, TextureRef& texture)
{
    const VertexData* sampler = pixel ? pixel->binding(variable) : nullptr;
    if (!sampler)
        return;
    for (const int32_t stage : sampler->registers())
        if (stage >= 0)
            context.target.bindTexture(texture, stage);
}

void skySetMatrix(ShaderProgram* program, int32_t variable, const GfxMatrix& matrix, int32_t mode)
{
    if (VertexData* binding = program ? program->binding(variable) : nullptr)
        binding->setMatrix(matrix, mode);
}

void skyFromGlobals(ShaderProgram* program, int32_t variable, int32_t source)
{
    if (VertexData* binding = program ? program->binding(variable) : nullptr)
        binding->setFromGlobals(source);
}

// Vertex and pixel program both go through here with the same globals, so they see one time within
// a draw.
void skyClock(const ShaderGlobals& globals, ShaderProgram* program)
{
    if (VertexData* clock = program ? program->binding(SV_TIME) : nullptr)
        clock->setValues(globals.time, globals.timeSquared, globals.inverseTime, 0.0f);
}

// One texture stage of the fixed pipeline. There is no second alpha argument because skyWriteStage
// sets it to the current value for every stage. resultArg names the register that receives the
// stage's result, current or temporary.
struct SkyStage {
    uint32_t colourOp;
    uint32_t colourArg1;
    uint32_t colourArg2;
    uint32_t alphaOp;
    uint32_t alphaArg1;
    uint32_t resultArg;
};

constexpr uint32_t SKY_TEX = GFX_TA_TEXTURE;
constexpr uint32_t SKY_CUR = GFX_TA_CURRENT;
constexpr uint32_t SKY_TFA = GFX_TA_TFACTOR;
constexpr uint32_t SKY_TMP = GFX_TA_TEMP;
// Spreads the texture's alpha over all colour channels, which turns the stars kept in the main
// layer's alpha into a grey picture that can be tinted.
constexpr uint32_t SKY_TEX_ALPHA = GFX_TA_TEXTURE | GFX_TA_ALPHAREPLICATE;
// A disabled colour operation ends the chain, so stages after it have no effect on the picture.
constexpr SkyStage SKY_STAGE_OFF {GFX_TOP_DISABLE, SKY_CUR, SKY_CUR, GFX_TOP_DISABLE, SKY_CUR, SKY_CUR};

// Writes every state of the stage, also for a disabled one, so that nothing set by an earlier draw
// shows through.
void skyWriteStage(DeviceStateCache& cache, int32_t stage, const SkyStage& row, bool transformed)
{
    cache.setStageState(stage, CSS_COLOROP, row.colourOp);
    cache.setStageState(stage, CSS_COLORARG1, row.colourArg1);
    cache.setStageState(stage, CSS_COLORARG2, row.colourArg2);
    cache.setStageState(stage, CSS_ALPHAOP, row.alphaOp);
    cache.setStageState(stage, CSS_ALPHAARG1, row.alphaArg1);
    cache.setStageState(stage, CSS_ALPHAARG2, SKY_CUR);
    // All stages read the dome's first coordinate set; they differ by their texture matrices
    // alone.
    cache.setStageState(stage, CSS_TEXCOORDINDEX, 0);
    cache.setStageState(stage, CSS_RESULTARG, row.resultArg);
    cache.setStageState(stage, CSS_TEXTURETRANSFORMFLAGS, transformed ? GFX_TTFF_COUNT2 : GFX_TTFF_DISABLE);
}

// Scale in u and v, then the move: a 2D coordinate's third row.
GfxMatrix skyTextureMatrix(float scale, float du, float dv)
{
    GfxMatrix m;
    // A coordinate counts as (u, v, 1), so the third row adds the move after the scale. With scale
    // 2 and du 0.25, u = 0.5 becomes 0.5 * 2 + 0.25 = 1.25.
    m.m = {scale, 0, 0, 0, 0, scale, 0, 0, du, dv, 1, 0, 0, 0, 0, 1};
    return m;
}

} // namespace

// Makes sure a layer's texture has been asked for, then binds it to the stage. A negative stage
// means load only: the shader path passes -1 and binds through the sampler registers instead.
void SceneSky::bindLayer(const SkyDrawContext& context, SkyLayer index, int32_t stage)
{
    TextureRef* texture = layer(index);
    if (!texture)
        return;
    // One load attempt per layer, so a texture that can't be had isn't requested on every frame.
    // The mark is also set when the texture was already there.
    bool& tried = layerTried_[static_cast<size_t>(index)];
    if (!texture->currentHandler() && !tried)
        (void)texture->allocateDefault(context.textures, LAYER_USAGE, false);
    tried = true;
    if (stage >= 0)
        context.target.bindTexture(*texture, stage);
}

// States shared by both paths. The blend starts opaque, and the fixed path sets it again for each
// pass. The fog takes the record's horizon colour, with the density from skyFog.
void SceneSky::commonStates(const SkyDrawContext& context, const SkyRecord& record)
{
    ShaderStateBlock& block = context.target.shaders().stateBlock();
    block.setZFunc(SKY_Z_LESS_EQUAL);
    block.setCull(CULL_MODE_NONE);
    block.setAlphaTest(ALPHA_TEST_OFF);
    block.setBlend(SKY_BLEND_OPAQUE);
    block.setFog(FOG_MODE_EXPONENTIAL_SQUARED, record.skyFog, 0.0f, record.horizonColor);
}

// Draws the whole sky in one dome draw. skyShaderChoice picks programs, textures, transforms and
// colours, and the rest of the method carries that choice out. False means there was no record, no
// layers or no program, or that the dome's own draw failed.
bool SceneSky::drawShader(const SkyDrawContext& context)
{
    const SkyRecord* record = currentRecord();
    if (!record || !layers_)
        return false;
    const SkyShaderChoice choice = skyShaderChoice(weather, skyLayersVisible(*record));
    ShaderCore& shaders = context.target.shaders();
    ShaderProgram* vertex = shaders.setVertexProgram(choice.vertexProgram);
    ShaderProgram* pixel = shaders.setPixelProgram(choice.pixelProgram);
    if (!vertex || !pixel)
        return false;

    const float a = skyScale(SKY_SHADER_SKY_SCALE, context.screenWidth);
    const float b = skyScale(SKY_SHADER_STARS_SCALE, context.screenWidth);
    const float q = skyScale(SKY_SHADER_CLOUDS_SCALE, context.screenWidth);
    constexpr int32_t transformVariables[3] = {SV_TT0, SV_TT1, SV_TT2};
    // Place i of the choice belongs to variable i of the list above. A place marked NONE, or one
    // the program has no variable for, is not written.
    for (size_t i = 0; i < choice.transforms.size(); ++i) {
        VertexData* binding = vertex->binding(transformVariables[i]);
        if (!binding)
            continue;
        // The four values are scale u, scale v, move u and move v. At width 1024 the clouds get
        // (1, 1) plus cloudOffset, so they repeat once and drift, while the sky gets (3, 3) and
        // stays still.
        switch (choice.transforms[i]) {
        case SkyTransform::SKY: binding->setValues(a, a, 0.0f, 0.0f); break;
        case SkyTransform::STARS: binding->setValues(b, b, 0.0f, 0.0f); break;
        case SkyTransform::CLOUDS: binding->setValues(q, q, cloudOffset[0], cloudOffset[1]); break;
        case SkyTransform::SKY_DRIFTING: binding->setValues(a, a, cloudOffset[0], cloudOffset[1]); break;
        case SkyTransform::NONE: break;
        }
    }
    // Colours follow the same rule of places: the first one chosen goes to the ambient variable,
    // whichever layer it tints.
    constexpr int32_t colourVariables[3] = {SV_COLOR_AMBIENT, SV_COLOR_DIFFUSE, SV_COLOR_SPECULAR};
    for (size_t i = 0; i < choice.colours.size(); ++i) {
        const std::array<float, 3>* colour = skyColourOf(*record, choice.colours[i]);
        if (VertexData* binding = colour ? pixel->binding(colourVariables[i]) : nullptr)
            binding->setXYZ(colour->data());
    }

    // The dome is moved to the eye, so it follows the camera and its distance never changes. The
    // same matrix goes out in three forms: plain, with the view, and with view and projection.
    const GfxMatrix world = skyTranslation(context.eye);
    skySetMatrix(vertex, SV_WORLD, world, MATRIX_PLAIN);
    skySetMatrix(vertex, SV_WORLD_VIEW, world, MATRIX_VIEW);
    skySetMatrix(vertex, SV_WORLD_VIEW_PROJECTION, world, MATRIX_VIEW_PROJECTION);
    skyFromGlobals(vertex, SV_VIEW_PROJECTION, GLOBAL_VIEW_PROJECTION);
    skyFromGlobals(vertex, SV_VIEW_INVERSE, GLOBAL_VIEW_INVERSE);
    skyClock(shaders.globals(), vertex);
    skyClock(shaders.globals(), pixel);

    commonStates(context, *record);
    // Loading comes before the sampler binding, so that a texture used for the first time is
    // already allocated when it is bound.
    bindLayer(context, choice.firstTexture, -1);
    skyBindSampler(context, pixel, SV_DIFFUSE_MAP, *layer(choice.firstTexture));
    if (choice.secondTexture != SKY_LAYER_NONE) {
        bindLayer(context, choice.secondTexture, -1);
        skyBindSampler(context, pixel, SV_LIGHT_MAP, *layer(choice.secondTexture));
    }
    context.target.stateCache().setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);
    return context.dome.draw(context.target, context.now);
}

// Draws the dome once for one pass. The switch only picks: it fills the stage rows, binds the
// layers, sets their matrices and chooses the tint. The code after it writes all three stages and
// the render states, so each pass replaces what the pass before it left.
bool SceneSky::drawFixedPass(const SkyDrawContext& context, const SkyRecord& record, SkyFixedPass pass, bool second)
{
    DeviceStateCache& cache = context.target.stateCache();
    const float skyScaleValue = skyScale(SKY_FIXED_SKY_SCALE, context.screenWidth);
    const float starsScale = skyScale(SKY_FIXED_STARS_SCALE, context.screenWidth);
    const float cloudsScale = skyScale(SKY_FIXED_CLOUDS_SCALE, context.screenWidth);
    const GfxMatrix skyMatrix = skyTextureMatrix(skyScaleValue, 0.0f, 0.0f);
    const GfxMatrix starsMatrix = skyTextureMatrix(starsScale, 0.0f, 0.0f);
    const GfxMatrix cloudsMatrix = skyTextureMatrix(cloudsScale, cloudOffset[0], cloudOffset[1]);

    SkyStage stages[3] = {SKY_STAGE_OFF, SKY_STAGE_OFF, SKY_STAGE_OFF};
    // The tint that reaches the stages as the texture factor. The sky colour stands for the two
    // passes that show the sky picture; the others replace it.
    const std::array<float, 3>* factor = &record.skyColor;
    bool lighting = false;
    switch (pass) {
    case SkyFixedPass::SKY:
        stages[0] = {GFX_TOP_MODULATE, SKY_TEX, SKY_TFA, GFX_TOP_DISABLE, SKY_CUR, SKY_CUR};
        bindLayer(context, SKY_LAYER_MAIN, 0);
        cache.setTransform(CT_TEXTURE0, skyMatrix);
        break;
    case SkyFixedPass::STARS:
        stages[0] = {GFX_TOP_MODULATE, SKY_TEX_ALPHA, SKY_TFA, GFX_TOP_DISABLE, SKY_CUR, SKY_CUR};
        factor = &record.starsColor;
        bindLayer(context, SKY_LAYER_MAIN, 0);
        cache.setTransform(CT_TEXTURE0, starsMatrix);
        break;
    case SkyFixedPass::SKY_AND_STARS: {
        // The first stage leaves sky times tint in the current register. The second puts stars
        // times their colour into the temporary one, so the sky isn't overwritten, and the third
        // adds both. A sky texel of 0.5 with tint 0.8 gives 0.4, a star alpha of 0.5 with colour
        // 0.6 gives 0.3, and the sum is 0.7.
        stages[0] = {GFX_TOP_MODULATE, SKY_TEX, SKY_TFA, GFX_TOP_DISABLE, SKY_CUR, SKY_CUR};
        stages[1] = {GFX_TOP_MODULATE, SKY_TEX_ALPHA, GFX_TA_DIFFUSE, GFX_TOP_DISABLE, SKY_CUR, SKY_TMP};
        stages[2] = {GFX_TOP_ADD, SKY_CUR, SKY_TMP, GFX_TOP_DISABLE, SKY_CUR, SKY_CUR};
        // The same texture sits on two stages because the sky and the stars read it at different
        // scales.
        bindLayer(context, SKY_LAYER_MAIN, 0);
        bindLayer(context, SKY_LAYER_MAIN, 1);
        cache.setTransform(CT_TEXTURE0, skyMatrix);
        cache.setTransform(CT_TEXTURE0 + 1, starsMatrix);
        // Lit without lights, a white material gives the global ambient:
        // the stars' colour reaches the second stage as the diffuse colour.
        lighting = true;
        GfxMaterial white;
        white.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        white.diffuse = {0.0f, 0.0f, 0.0f, 1.0f};
        cache.setMaterial(white);
        // The single texture factor already holds the sky colour, so the stars' colour has to
        // travel as the ambient light.
        cache.setRenderState(CRS_AMBIENT, packColorRGB(record.starsColor));
        break;
    }
    case SkyFixedPass::CLOUDS:
        // The one pass that hands the texture's alpha on, because the blend of a second pass needs
        // it.
        stages[0] = {GFX_TOP_MODULATE, SKY_TEX, SKY_TFA, GFX_TOP_SELECTARG1, SKY_TEX, SKY_CUR};
        factor = &record.cloudsColor;
        bindLayer(context, skyCloudsLayer(weather), 0);
        cache.setTransform(CT_TEXTURE0, cloudsMatrix);
        break;
    // Uses the clouds' colour and drift, but as the only pass, so it is drawn opaque.
    case SkyFixedPass::RAIN:
        stages[0] = {GFX_TOP_MODULATE, SKY_TEX, SKY_TFA, GFX_TOP_DISABLE, SKY_CUR, SKY_CUR};
        factor = &record.cloudsColor;
        bindLayer(context, SKY_LAYER_RAIN, 0);
        cache.setTransform(CT_TEXTURE0, cloudsMatrix);
        break;
    // An empty pass counts as a success and leaves the device untouched.
    case SkyFixedPass::NONE: return true;
    }
    // The third stage only adds two registers and reads no texture, so it never gets a texture
    // transform.
    for (int32_t stage = 0; stage < 3; ++stage)
        skyWriteStage(cache, stage, stages[stage], stage < 2 && stages[stage].colourOp != GFX_TOP_DISABLE);
    // The tint's alpha is forced to 255, whatever packColorRGB puts there.
    cache.setRenderState(CRS_TEXTUREFACTOR, packColorRGB(*factor) | 0xFF000000u);
    cache.setRenderState(CRS_LIGHTING, lighting ? 1u : 0u);
    // Without vertex colours the lighting takes its colours from the material, which the white
    // material of the sky and stars pass relies on.
    cache.setRenderState(CRS_COLORVERTEX, 0);
    cache.setRenderState(CRS_SPECULARENABLE, 0);
    cache.setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);
    // The clouds go over the first pass by their alpha.
    context.target.shaders().stateBlock().setBlend(second ? BLEND_MODE_ALPHA : SKY_BLEND_OPAQUE);
    return context.dome.draw(context.target, context.now);
}

// Draws the sky without shaders: programs and shaders are taken off first, since a shader still
// set would replace the fixed stages. Then come the states both passes share, and then the one or
// two passes. False means no record, no layers or a failed dome draw.
bool SceneSky::drawFixedPipeline(const SkyDrawContext& context)
{
    const SkyRecord* record = currentRecord();
    if (!record || !layers_)
        return false;
    ShaderCore& shaders = context.target.shaders();
    DeviceStateCache& cache = context.target.stateCache();
    shaders.clearPrograms();
    cache.setVertexShader(nullptr);
    cache.setPixelShader(nullptr);
    // All lights go off so that the lit pass receives the ambient colour and nothing else.
    for (int32_t i = 0; i < SKY_FIXED_LIGHT_COUNT; ++i)
        cache.enableLight(i, false);
    cache.setTransform(CT_WORLD, skyTranslation(context.eye));
    shaders.restoreCameraMatrices();
    commonStates(context, *record);
    const std::array<SkyFixedPass, 2> passes = skyFixedPasses(weather, skyLayersVisible(*record));
    bool drawn = drawFixedPass(context, *record, passes[0], false);
    // The clouds are blended over the first pass, so they are left out when that pass failed.
    if (drawn && passes[1] != SkyFixedPass::NONE)
        drawn = drawFixedPass(context, *record, passes[1], true);
    // Later fixed-function draws expect their own blend and no lighting.
    cache.setRenderState(CRS_LIGHTING, 0);
    shaders.stateBlock().setBlend(SKY_BLEND_OPAQUE);
    return drawn;
}

} // namespace kv
