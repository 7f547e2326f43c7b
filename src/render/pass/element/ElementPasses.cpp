/*
 * Draws one model element for one kind of pass: ambient, lit, water, depth, shadow or into a
 * special target. Most passes fill a flag set from the material, the mesh and the light, let
 * select() make the matching programs current, send constants to those programs, set the blend and
 * test states and then ask the element to draw. The order matters, since constants and samplers
 * belong to the programs that are current at that moment. elementPassFor() picks the pass for a
 * material type; the depth and shadow passes are separate entry points and return false even after
 * drawing.
 */
#include "render/pass/element/ElementPasses.h"

#include "render/device/RenderSettings.h"
#include "render/device/SamplerFilters.h"
#include "render/device/VideoSettings.h"
#include "render/pass/element/ElementDrawer.h"
#include "render/pass/element/ElementLight.h"
#include "render/pass/element/ElementPassTarget.h"
#include "render/resource/material/Material.h"
#include "render/resource/shader/MultyShaderDynamic20.h"
#include "render/resource/shader/MultyShaderWater20.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/resource/shader/ShaderStateBlock.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "render/pass/target/RenderTextures.h"
#include "render/resource/texture/TextureRef.h"

#include <algorithm>
#include <cmath>

namespace kv {

using namespace platform;

namespace {

using DynamicFlags = MultyShaderDynamic20::Setup;
using WaterFlags = MultyShaderWater20::Setup;

// Less or equal: elements draw over what is at their depth.
constexpr int32_t Z_LESS_EQUAL = 6;
// Adds a draw to what the same element has already put down: a further light, a reflection, or the
// light part of water.
constexpr int32_t BLEND_ADD_ALPHA = 7;
// The depth pass writes its depth into alpha alone.
constexpr int32_t BLEND_DEPTH = 14;
constexpr int32_t MAX_BONES_PER_VERTEX = 4;
// The programs models draw themselves into a special target with.
constexpr int32_t TARGET_PROGRAM = 2;
// The renderer's own references the water passes bind.
constexpr int32_t RENDER_TEXTURE_WATER_WAVE = 12;
constexpr int32_t RENDER_TEXTURE_WATER_NORMAL = 13;
constexpr int32_t RENDER_TEXTURE_MIRROR = RenderTextures::MIRROR;
constexpr int32_t RENDER_TEXTURE_WHITE = 8;
constexpr int32_t RENDER_TEXTURE_SHADOW = RenderTextures::SHADOW1;
// The fixed programs of a caster's shadow on an element.
constexpr int32_t SHADOW_VERTEX_PROGRAM = 17;
constexpr int32_t SHADOW_PIXEL_PROGRAM = 16;
constexpr int32_t Z_ALWAYS = 1;

// The bone count is part of the program choice, so it is held to 0 to 4: a mesh that reports 6
// selects the 4-bone programs, a negative count the ones without bones.
int32_t bonesOf(const ElementDrawer& element)
{
    return std::clamp(element.bonesPerVertex(), 0, MAX_BONES_PER_VERTEX);
}

int32_t parallaxOf(const Material& material)
{
    // A height map without a current handler counts as none, so the element draws without parallax
    // until its texture is there.
    if (!material.texture(MATERIAL_SLOT_HEIGHT_MAP).currentHandler())
        return 0;
    return material.hasFlag(Material::FLAG_12) ? 2 : 1;
}

// The shadow passes draw with programs only. On the fixed pipeline an
// element neither casts nor receives: selecting programs there would find
// none and fail the material its own passes still draw with.
bool drawsShadows(ElementPassTarget& target)
{
    return target.video().details != 0 && target.shaders().initialized();
}

// The null test that the unchecked uses of the current programs in constants(), lightVectors() and
// the passes rest on.
bool bothPrograms(ShaderCore& shaders)
{
    return shaders.currentVertexProgram() && shaders.currentPixelProgram();
}

// C1: the set's flags made current; without both programs the material fails.
template <typename Set, typename Flags>
bool select(ElementPassTarget& target, Material& material, Set& set, const Flags& flags)
{
    // The whole setup is replaced, so no flag of the element drawn before leaks into this choice.
    set.setup() = flags;
    target.stateBlock().setZFunc(Z_LESS_EQUAL);
    set.apply(target.shaders());
    if (bothPrograms(target.shaders()))
        return true;
    // The mark goes on the material, not on this one draw. The depth function set above stays in
    // force on this path too.
    material.setFailed();
    return false;
}

// C2: the texture transform and the element's constants.
void constants(ElementPassTarget& target, const Material& material, ElementDrawer& element, int32_t light,
    int32_t ordinal, int32_t subPass)
{
    // The vertex program is used without a null test, so this may run only after select() has
    // returned true. Light -1 with ordinal -1 is how the unlit passes call it.
    ShaderCore& shaders = target.shaders();
    if (VertexData* tiling = shaders.currentVertexProgram()->binding(SV_TT0))
        tiling->setValues(1.0f, 1.0f, 0.0f, 0.0f);
    element.setupShaderConstants(material, shaders.currentVertexProgram(), shaders.currentPixelProgram(), light,
        ordinal, subPass);
}

// C3: filled, drawn.
void draw(ElementPassTarget& target, const Material& material, ElementDrawer& element)
{
    target.stateCache().setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);
    // With singlePass false a two-sided material draws twice.
    element.drawLod(material, false);
}

// The wave vectors the lighting of a parallax-mapped terrain reads, with the
// main colour sent again.
void lightVectors(ElementPassTarget& target, const Material& material)
{
    // Needs the programs select() made current, and runs after constants(). Either vector is
    // skipped where the program has no binding for it.
    ShaderProgram* pixel = target.shaders().currentPixelProgram();
    if (VertexData* first = pixel->binding(SV_LIGHT_V1))
        first->setVector3(material.waveVector1.data());
    if (VertexData* second = pixel->binding(SV_LIGHT_V2))
        second->setVector3(material.waveVector2.data());
    if (VertexData* main = pixel->binding(SV_COLOR_MAIN))
        main->markDirty();
}

// One complete draw with the dynamic set. It sets no blend, so the blend in force stays;
// renderElementLit() spells the same steps out for its last draw because it has to put the
// additive blend in between.
bool drawDynamic(ElementPassTarget& target, Material& material, ElementDrawer& element, const DynamicFlags& flags,
    int32_t light, int32_t ordinal, int32_t subPass, bool withLightVectors)
{
    if (!select(target, material, target.shaders().dynamic(), flags))
        return false;
    constants(target, material, element, light, ordinal, subPass);
    if (withLightVectors)
        lightVectors(target, material);
    draw(target, material, element);
    return true;
}

void fogOff(ShaderStateBlock& block)
{
    // An equal setting changes nothing, so this is off only when it was on.
    block.setFog(FOG_MODE_OFF, 0.0f, 0.0f, {});
}

// Binds the texture at every stage the program reads the sampler variable from; negative registers
// are skipped. A null program or a variable it lacks binds nothing, so callers can offer a texture
// without asking first whether it is read.
void bindStages(ElementPassTarget& target, const ShaderProgram* program, int32_t variable, TextureRef& texture,
    int32_t samplerKind)
{
    const VertexData* sampler = program ? program->binding(variable) : nullptr;
    if (!sampler)
        return;
    for (const int32_t stage : sampler->registers())
        if (stage >= 0)
            target.bindTexture(texture, samplerKind, stage);
}

TextureRef& allocatedRenderTexture(ElementPassTarget& target, int32_t index)
{
    TextureRef& texture = target.renderTexture(index);
    // Allocated on first use. The result is dropped: after a failed allocation the reference goes
    // back still without a handler.
    if (texture.present() && !texture.currentHandler())
        (void)texture.allocateDefault(target.textures(), 0, false);
    return texture;
}

// Sampler stages come from the current pixel program, so this has to be repeated after each
// select(). The wave and normal textures are offered in both cases; the reflection is either the
// renderer's mirror texture or the scene's own.
void bindWaterTextures(ElementPassTarget& target, bool reflection)
{
    ShaderCore& shaders = target.shaders();
    const ShaderProgram* pixel = shaders.currentPixelProgram();
    bindStages(target, pixel, SV_LIGHT_MAP, allocatedRenderTexture(target, RENDER_TEXTURE_WATER_WAVE),
        SAMPLER_KIND_WATER);
    bindStages(target, pixel, SV_NORMAL_MAP, allocatedRenderTexture(target, RENDER_TEXTURE_WATER_NORMAL),
        SAMPLER_KIND_WATER);
    if (reflection) {
        TextureRef& mirror = target.renderTexture(RENDER_TEXTURE_MIRROR);
        const DXTextureHandler* handler = mirror.present() ? mirror.currentHandler() : nullptr;
        // A mirror that is not there yet leaves the reflection unbound; the scene's reflection
        // does not step in for it.
        if (!handler)
            return;
        bindStages(target, pixel, SV_SPECULAR_MAP, mirror, SAMPLER_KIND_REFLECTION);
        // The vertex program gets the mirror's size in texels: a 512 x 256 mirror sends (512, 256,
        // 0, 0).
        if (VertexData* size = shaders.currentVertexProgram()->binding(SV_TT1))
            size->setValues(static_cast<float>(handler->width()), static_cast<float>(handler->height()), 0.0f,
                0.0f);
        return;
    }
    // The scene's reflection is offered under both sampler variables, and whichever the program
    // has takes it.
    if (TextureRef* scene = target.sceneReflection()) {
        bindStages(target, pixel, SV_SPECULAR_MAP, *scene, SAMPLER_KIND_REFLECTION);
        bindStages(target, pixel, SV_CUBE_MAP, *scene, SAMPLER_KIND_REFLECTION);
    }
}

// The shader clock: seconds, their square and their inverse.
void setClock(ShaderCore& shaders, ShaderProgram* program)
{
    const ShaderGlobals& globals = shaders.globals();
    if (VertexData* clock = program ? program->binding(SV_TIME) : nullptr)
        clock->setValues(globals.time, globals.timeSquared, globals.inverseTime, 0.0f);
}

// Ties the variable to one of the shader core's global values instead of a value given here; does
// nothing without the program or the binding.
void setFromGlobals(ShaderProgram* program, int32_t variable, int32_t source)
{
    if (VertexData* binding = program ? program->binding(variable) : nullptr)
        binding->setFromGlobals(source);
}

void clearDirty(ShaderProgram* program, int32_t variable)
{
    if (VertexData* binding = program ? program->binding(variable) : nullptr)
        binding->clearDirty();
}

// Type 27, the remaining one elementPassFor() sends to the water passes, falls to the default and
// is a river.
int32_t waterKind(int32_t type)
{
    switch (type) {
    case 26:
        return WATER_LAKE;
    case 28:
        return WATER_OCEAN;
    default:
        return WATER_RIVER;
    }
}

// Both water passes, which differ in the program set, the specular flag and how a point light is
// recognised. The ordinal decides what is drawn: -1 the base alone, 0 the base and then the light
// added to it, 1 or more the light alone, since the base went down with ordinal 0.
bool renderWater(ElementPassTarget& target, Material& material, ElementDrawer& element, int32_t light,
    int32_t ordinal, bool normalSet)
{
    if (material.diffuseAlpha() == 0.0f)
        return false;
    const VideoSettings& video = target.video();
    // The mirror needs shader detail, a reflection setting of exactly 1 and a water setting of at
    // least 1. The same answer picks the ambient flag and the texture bound, so program and
    // texture agree.
    const bool reflection = video.details >= 1 && video.waterReflection == 1 && video.water >= 1;
    MultyShaderWater20& set = normalSet ? target.shaders().waterNormal() : target.shaders().water();
    WaterFlags flags;
    flags.bones = bonesOf(element);
    flags.ambient = reflection ? AMBIENT_BASE : AMBIENT_SKIN;
    flags.wave = material.waves.count;
    flags.water = waterKind(material.info.type);
    if (ordinal < 1) {
        if (!select(target, material, set, flags))
            return false;
        constants(target, material, element, light, ordinal, 0);
        target.stateCache().setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);
        bindWaterTextures(target, reflection);
        element.drawLod(material, false);
    }
    // The base may already be on screen here: with ordinal -1, or with ordinal 0 and a light index
    // outside the element's list, it has been drawn and the result is still false.
    if (ordinal < 0 || light < 0 || light >= element.lightCount())
        return false;
    const uint32_t lightFlags = element.lightFlags(light);
    // The light draw reuses the bones, wave count and water kind set for the base, so both draws
    // use matching geometry variants. Ambient goes off, or the base colour would be added again
    // with each light.
    flags.ambient = AMBIENT_NO;
    flags.specular = normalSet ? material.specularMode : SPECULAR_CONST;
    if ((lightFlags & ELEMENT_LIGHT_ATTENUATION) == 0)
        flags.lmode = LMODE_NO;
    else
        flags.lmode = element.lightHasAttenuationMap(light) ? LMODE_ATTENMAP : LMODE_ATTEN;
    // The normal-mapped set asks the element whether the light is a point light; the plain set
    // reads the flag bit.
    const bool point = normalSet ? element.lightIsPoint(light) : (lightFlags & ELEMENT_LIGHT_POINT) != 0;
    flags.light = point ? LIGHT_POINT : LIGHT_DIRECT;
    if (!select(target, material, set, flags))
        return false;
    constants(target, material, element, light, ordinal, 0);
    target.stateCache().setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);
    // Set after select() and constants(), just ahead of the draw, so that the light adds to the
    // base instead of covering it.
    target.stateBlock().setBlend(BLEND_ADD_ALPHA);
    bindWaterTextures(target, reflection);
    element.drawLod(material, false);
    return true;
}

// The four wrappers from here give the passes the one signature elementPassFor() returns; the
// ambient ones drop the light, ordinal and sub-pass.
bool ambientPass(ElementPassTarget& target, Material& material, ElementDrawer& element, int32_t, int32_t, int32_t)
{
    return renderElementAmbient(target, material, element);
}

bool materialAmbientPass(ElementPassTarget& target, Material& material, ElementDrawer& element, int32_t, int32_t,
    int32_t)
{
    return renderElementMaterialAmbient(target, material, element);
}

bool waterPass(ElementPassTarget& target, Material& material, ElementDrawer& element, int32_t light,
    int32_t ordinal, int32_t)
{
    return renderElementWater(target, material, element, light, ordinal);
}

bool waterNormalPass(ElementPassTarget& target, Material& material, ElementDrawer& element, int32_t light,
    int32_t ordinal, int32_t)
{
    return renderElementWaterNormal(target, material, element, light, ordinal);
}

} // namespace

// Draws the element unlit in plain white ambient and without blending, whatever blend or colour
// the material asks for. It is also the pass a failed material gets.
bool renderElementAmbient(ElementPassTarget& target, Material& material, ElementDrawer& element)
{
    if (target.video().details == 0)
        return false;
    DynamicFlags flags;
    flags.wave = material.waves.count;
    flags.bones = bonesOf(element);
    flags.parallax = parallaxOf(material);
    flags.ambient = AMBIENT_BASE;
    flags.terrain = material.terrainMode;
    if (!select(target, material, target.shaders().dynamic(), flags))
        return false;
    constants(target, material, element, -1, -1, 0);
    target.stateCache().setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);
    // After constants(), so that white is the last value written for this draw and not a colour
    // from the material.
    if (VertexData* ambient = target.shaders().currentPixelProgram()->binding(SV_COLOR_AMBIENT)) {
        ambient->clearDirty();
        ambient->setValues(1.0f, 1.0f, 1.0f, 1.0f);
    }
    ShaderStateBlock& block = target.stateBlock();
    block.setAlphaTest(ALPHA_TEST_OFF);
    block.setBlend(0);
    block.setCull(CULL_MODE_NONE);
    fogOff(block);
    element.drawLod(material, false);
    return true;
}

// The material's own ambient without any light. Blend, alpha test, culling and fog are left as the
// state block holds them.
bool renderElementMaterialAmbient(ElementPassTarget& target, Material& material, ElementDrawer& element)
{
    if (material.diffuseAlpha() == 0.0f)
        return false;
    DynamicFlags flags;
    flags.normalmap = material.normalMapMode;
    flags.bones = bonesOf(element);
    flags.parallax = parallaxOf(material);
    flags.ambient = material.ambientMode;
    flags.terrain = material.terrainMode;
    flags.wave = material.waves.count;
    return drawDynamic(target, material, element, flags, -1, -1, 0, false);
}

bool renderElementDepth(ElementPassTarget& target, Material& material, ElementDrawer& element,
    const DepthOfField& depth)
{
    if (material.diffuseAlpha() == 0.0f)
        return false;
    DynamicFlags flags;
    flags.wave = material.waves.count;
    flags.bones = bonesOf(element);
    flags.depth = DEPTH_YES;
    // Blended and alpha-tested surfaces drop what their texture leaves out.
    flags.ambient = material.blendMode >= 2 || material.alphaTestMode > 0 ? AMBIENT_BASE : AMBIENT_NO;
    if (!select(target, material, target.shaders().dynamic(), flags))
        return false;
    constants(target, material, element, -1, -1, 0);
    ShaderProgram* pixel = target.shaders().currentPixelProgram();
    // Two reciprocal ranges around the focus distance, one towards each plane. With the near plane
    // at 1, focus at 11 and far plane at 61 this sends 0.1, 11 and 0.02. Both differences are
    // divisors, so the focus must not coincide with either plane.
    if (VertexData* range = pixel->binding(SV_TT0))
        range->setValues(1.0f / (depth.focus - depth.nearPlane), depth.focus, 1.0f / (depth.farPlane - depth.focus),
            depth.fourth);
    if (VertexData* clip = pixel->binding(SV_TT1))
        clip->setValues(target.renderSettings().HDR_depth_alpha_clip, 0.0f, 0.0f, 0.0f);
    ShaderStateBlock& block = target.stateBlock();
    // These states follow select() and constants() and replace the material's own blend and alpha
    // test, so that colour already in the target survives and just alpha receives the depth.
    block.setZFunc(Z_LESS_EQUAL);
    fogOff(block);
    block.setBlend(BLEND_DEPTH);
    block.setAlphaTest(ALPHA_TEST_MASK);
    draw(target, material, element);
    return false;
}

// Maps the light's clip space onto the caster's rectangle of the shadow texture, so that the
// rectangle spans 0 to 1. With x = 0.25 and w = 0.5, clip x -0.5 becomes 0 and 0.5 becomes 1. The
// y axis flips and y counts from the bottom: with y = 0 and h = 0.5, clip y 0 becomes 0 and -1
// becomes 1. Depth goes from -1..1 to 0..1.
GfxMatrix shadowProjection(const ShadowCaster& caster)
{
    // The bias into texture space, the move to the caster's rectangle and
    // its scale, folded into one matrix.
    GfxMatrix rectangle;
    rectangle.m = {0.5f / caster.w, 0, 0, 0, 0, -0.5f / caster.h, 0, 0, 0, 0, 0.5f, 0,
        (0.5f - caster.x) / caster.w, (caster.y - 0.5f + caster.h) / caster.h, 0.5f, 1};
    return gfxMultiply(caster.lightViewProjection, rectangle);
}

void setShadowConstants(ShaderProgram& vertex, ShaderProgram& pixel, const ShadowCaster& caster, float shadowOffset)
{
    // setupShaderConstants() has run on these programs before, so the pending state of the three
    // variables rewritten below is dropped first.
    clearDirty(&vertex, SV_TT0);
    clearDirty(&vertex, SV_TT1);
    clearDirty(&pixel, SV_COLOR_AMBIENT);
    if (VertexData* tiling = vertex.binding(SV_TT0))
        tiling->setValues(1.0f, 1.0f, 0.0f, 0.0f);
    if (VertexData* offset = vertex.binding(SV_TT1))
        offset->setValues(shadowOffset, 0.0f, 0.0f, 0.0f);
    if (VertexData* projection = vertex.binding(SV_SHADOW))
        projection->setMatrix(shadowProjection(caster), MATRIX_PLAIN);
    if (VertexData* direction = pixel.binding(SV_LIGHT_DIRECTION))
        direction->setVector3(caster.lightDirection.data());
    if (VertexData* position = pixel.binding(SV_OBJECT_SPACE_LIGHT_POS))
        position->setVector3(caster.lightPosition.data());

    // A caster without shadow parameters gets the defaults: scale 1, power 16, offset 2 and black.
    const ElementLightShadow parameters = caster.shadow ? *caster.shadow : ElementLightShadow {};
    // The falloff is 1 / (offset + distance) ^ power: with the defaults, a distance of 0 gives 1 /
    // 65536. A power that comes out as 0 stays 0 instead of being divided by.
    float falloff = std::pow(parameters.offset + caster.distance, parameters.power);
    if (falloff != 0.0f)
        falloff = 1.0f / falloff;
    if (VertexData* shape = pixel.binding(SV_TT1))
        shape->setValues(2.0f * parameters.scale * caster.strength, parameters.power, falloff, 0.0f);
    // The way back from the caster's 0 to 1 range into the whole texture: scale by w and h, then
    // shift by x and by 1 - y - h. With y = 0 and h = 0.5 the vertical shift is 0.5, the lower
    // half.
    if (VertexData* rectangle = pixel.binding(SV_TT0))
        rectangle->setValues(caster.w, caster.h, caster.x, -(caster.y - 1.0f + caster.h));
    if (VertexData* colour = pixel.binding(SV_COLOR_AMBIENT))
        colour->setXYZ(parameters.colour.data());
}

// Lays one caster's shadow over an element that has been drawn, by drawing its meshes again with
// the shadow texture and alpha blending. It needs shader detail, a scene and a filled shadow
// texture slot.
bool renderElementShadowed(ElementPassTarget& target, Material& material, ElementDrawer& element,
    const ShadowCaster& caster)
{
    TextureRef& shadowTexture = target.renderTexture(RENDER_TEXTURE_SHADOW);
    if (!drawsShadows(target) || !target.hasScene() || !shadowTexture.currentHandler()
        || material.diffuseAlpha() == 0.0f)
        return false;
    ShaderCore& shaders = target.shaders();
    ShaderStateBlock& block = target.stateBlock();
    block.setZFunc(Z_LESS_EQUAL);
    ShaderProgram* vertex = shaders.setVertexProgram(SHADOW_VERTEX_PROGRAM);
    ShaderProgram* pixel = shaders.setPixelProgram(SHADOW_PIXEL_PROGRAM);
    // The fixed pair is chosen without select(), so a missing program skips the shadow but does
    // not mark the material failed.
    if (!vertex || !pixel)
        return false;
    // The view matrices and the clock are sent here by hand, ahead of the element's own constants.
    setFromGlobals(vertex, SV_VIEW_PROJECTION, GLOBAL_VIEW_PROJECTION);
    setFromGlobals(vertex, SV_VIEW_INVERSE, GLOBAL_VIEW_INVERSE);
    setClock(shaders, vertex);
    setClock(shaders, pixel);
    element.setupShaderConstants(material, vertex, pixel, -1, -1, 0);
    target.stateCache().setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);

    // Must follow setupShaderConstants(): both write to the same programs, and the shadow's
    // tiling, offset and colour have to be the values that last.
    setShadowConstants(*vertex, *pixel, caster, target.renderSettings().shadow_offset);

    block.setZFunc(Z_LESS_EQUAL);
    block.setAlphaTest(ALPHA_TEST_OFF);
    block.setBlend(BLEND_MODE_ALPHA);
    block.setCull(CULL_MODE_NONE);
    bindStages(target, pixel, SV_DIFFUSE_MAP, shadowTexture, SAMPLER_KIND_PLAIN);
    element.drawLod(material, false);
    return false;
}

// Draws the caster itself as a flat shape seen from its light. The white texture and an ambient of
// 2 keep the material's picture out of the result.
bool renderElementAmbientTextured(ElementPassTarget& target, Material& material, ElementDrawer& element,
    const ShadowCaster& caster)
{
    if (!drawsShadows(target) || material.diffuseAlpha() == 0.0f)
        return false;
    DynamicFlags flags;
    flags.wave = material.waves.count;
    flags.bones = bonesOf(element);
    flags.ambient = AMBIENT_BASE;
    if (!select(target, material, target.shaders().dynamic(), flags))
        return false;
    constants(target, material, element, -1, -1, 0);
    ShaderCore& shaders = target.shaders();
    ShaderProgram* vertex = shaders.currentVertexProgram();
    ShaderProgram* pixel = shaders.currentPixelProgram();
    if (VertexData* ambient = pixel->binding(SV_COLOR_AMBIENT)) {
        ambient->clearDirty();
        ambient->setValues(2.0f, 2.0f, 2.0f, 2.0f);
    }
    GfxMatrix world;
    // An element without a world matrix draws nothing, though its programs and constants have been
    // set by then.
    if (element.worldMatrix(world)) {
        VertexData* worldBinding = vertex->binding(SV_WORLD);
        VertexData* placed = vertex->binding(SV_WORLD_VIEW_PROJECTION);
        if (worldBinding)
            worldBinding->setMatrix(world, MATRIX_PLAIN);
        if (placed)
            placed->setMatrix(world, MATRIX_VIEW_PROJECTION);
        if (VertexData* worldView = vertex->binding(SV_WORLD_VIEW))
            worldView->setMatrix(world, MATRIX_VIEW);
        setFromGlobals(vertex, SV_VIEW_PROJECTION, GLOBAL_VIEW_PROJECTION);
        setFromGlobals(vertex, SV_VIEW_INVERSE, GLOBAL_VIEW_INVERSE);
        setClock(shaders, vertex);
        setClock(shaders, pixel);
        // Seen from the caster's light instead of the camera.
        if (worldBinding) {
            worldBinding->clearDirty();
            worldBinding->setMatrix(world, MATRIX_PLAIN);
        }
        // The light's matrix already holds view and projection, so the product goes in as a plain
        // matrix. Left as MATRIX_VIEW_PROJECTION, the camera's would be applied and the shape
        // would be drawn from the camera.
        if (placed) {
            placed->clearDirty();
            placed->setMatrix(gfxMultiply(world, caster.lightViewProjection), MATRIX_PLAIN);
        }
        bindStages(target, pixel, SV_DIFFUSE_MAP, allocatedRenderTexture(target, RENDER_TEXTURE_WHITE),
            SAMPLER_KIND_PLAIN);
        ShaderStateBlock& block = target.stateBlock();
        block.setAlphaTest(ALPHA_TEST_OFF);
        block.setBlend(0);
        fogOff(block);
        block.setCull(CULL_MODE_NONE);
        // Replaces the less-or-equal test select() set, so the shape does not depend on what depth
        // the target holds.
        block.setZFunc(Z_ALWAYS);
        draw(target, material, element);
    }
    return false;
}

// The general pass of a material, run once for each light and sub-pass. Ordinal 0 with sub-pass 0
// lays down ambient and reflection together with the first light; later calls add their light
// alone. One call can take two draws where a single program cannot combine the parts.
bool renderElementLit(ElementPassTarget& target, Material& material, ElementDrawer& element, int32_t light,
    int32_t ordinal, int32_t subPass)
{
    if (material.diffuseAlpha() == 0.0f)
        return false;
    // An index outside the element's light list, such as -1, means unlit and is not an error.
    const bool lit = light >= 0 && light < element.lightCount();
    DynamicFlags flags;
    flags.bones = bonesOf(element);
    flags.parallax = parallaxOf(material);
    flags.normalmap = material.normalMapMode;
    flags.terrain = material.terrainMode;
    flags.ambient = material.ambientMode;
    flags.envmap = material.envMode;
    flags.specular = material.specularMode;
    flags.wave = material.waves.count;
    if (lit) {
        const uint32_t bits = element.lightFlags(light);
        flags.light = (bits & ELEMENT_LIGHT_POINT) != 0 ? LIGHT_POINT : LIGHT_DIRECT;
        // The attenuation map and the light mask are read in sub-pass 0 only; sub-passes 1 and 2
        // of a three-pass light fall back to computed attenuation and no mask.
        if ((bits & ELEMENT_LIGHT_ATTENUATION) != 0)
            flags.lmode = (bits & ELEMENT_LIGHT_ATTENUATION_MAP) != 0 && subPass == 0 ? LMODE_ATTENMAP : LMODE_ATTEN;
        flags.lmask = (bits & ELEMENT_LIGHT_MASK) != 0 && subPass == 0 ? LMASK_YES : LMASK_NO;
        // Terrain programs are chosen without a light mask or attenuation map, so a light with a
        // map is attenuated by computation there.
        if (flags.terrain != 0) {
            flags.lmask = LMASK_NO;
            if (flags.lmode == LMODE_ATTENMAP)
                flags.lmode = LMODE_ATTEN;
        }
    } else if (flags.ambient != AMBIENT_LM) {
        // With no light and no light map there is nothing to shine, so specular goes. The normal
        // map stays just for a reflection, which still reads it.
        flags.specular = SPECULAR_NO;
        if (flags.envmap == 0)
            flags.normalmap = NORMALMAP_NONE;
    }
    // The reflection needs its own draw on a blended material (a blend mode other than 0 or 1),
    // and on terrain mode 2 with specular.
    const bool split = flags.envmap != 0
        && ((material.blendMode != 0 && material.blendMode != 1) || (flags.terrain == 2 && flags.specular > 0));
    bool additive = false;
    // Ambient and reflection went down in the first call; leaving them on would add them once more
    // per light and sub-pass.
    if (ordinal > 0 || subPass > 0) {
        flags.ambient = AMBIENT_NO;
        flags.envmap = ENVMAP_NO;
        additive = true;
    } else if (split) {
        DynamicFlags withoutReflection = flags;
        withoutReflection.envmap = ENVMAP_NO;
        if (!drawDynamic(target, material, element, withoutReflection, light, ordinal, subPass, false))
            return false;
        // The next draw adds the reflection alone.
        flags.envmap = material.envMode;
        flags.ambient = AMBIENT_NO;
        flags.light = LIGHT_NONE;
        flags.lmode = LMODE_NO;
        flags.lmask = LMASK_NO;
        flags.specular = SPECULAR_NO;
        additive = true;
    }
    // Terrain mode 2 is not selected without ambient; mode 1 takes its place. It is applied twice
    // because the ambient split between the calls can switch ambient off.
    const auto terrainWithoutAmbient = [&flags] {
        if (flags.ambient == AMBIENT_NO && flags.terrain == TERRAIN_2)
            flags.terrain = TERRAIN_1;
    };
    terrainWithoutAmbient();
    // For example parallax 1, terrain 2, a point light and ambient on: the first draw is terrain 2
    // with ambient and no light, the second terrain 1 with the light alone, added on top. After a
    // reflection split or in a later light's call ambient is off, so this is skipped.
    if (flags.parallax > 0 && flags.terrain > 0 && flags.light > 0 && flags.ambient > 0) {
        // The dynamic set has no parallax terrain lit with its ambient: the
        // ambient part draws first, the light adds to it.
        DynamicFlags ambientPart = flags;
        ambientPart.light = LIGHT_NONE;
        ambientPart.lmode = LMODE_NO;
        ambientPart.lmask = LMASK_NO;
        if (!drawDynamic(target, material, element, ambientPart, light, ordinal, subPass, true))
            return false;
        flags.ambient = AMBIENT_NO;
        additive = true;
    }
    terrainWithoutAmbient();
    if (!select(target, material, target.shaders().dynamic(), flags))
        return false;
    // Constants and light vectors are sent again even when a part was drawn above, since select()
    // may have switched to other programs.
    constants(target, material, element, light, ordinal, subPass);
    lightVectors(target, material);
    target.stateCache().setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);
    // Without a part to add to, the blend in force stays, which lets a blended material keep its
    // own.
    if (additive)
        target.stateBlock().setBlend(BLEND_ADD_ALPHA);
    element.drawLod(material, false);
    return true;
}

bool renderElementWater(ElementPassTarget& target, Material& material, ElementDrawer& element, int32_t light,
    int32_t ordinal)
{
    return renderWater(target, material, element, light, ordinal, false);
}

bool renderElementWaterNormal(ElementPassTarget& target, Material& material, ElementDrawer& element, int32_t light,
    int32_t ordinal)
{
    return renderWater(target, material, element, light, ordinal, true);
}

// Uses a fixed program pair with plain opaque states. The material is const and select() is not
// involved, so a missing program is not recorded on it; the ambient lookup below allows for a null
// vertex program.
void renderElementToTarget(ElementPassTarget& target, const Material& material, ElementDrawer& element)
{
    if (material.diffuseAlpha() == 0.0f)
        return;
    ShaderStateBlock& block = target.stateBlock();
    ShaderCore& shaders = target.shaders();
    block.setZFunc(Z_LESS_EQUAL);
    ShaderProgram* pixel = shaders.setPixelProgram(TARGET_PROGRAM);
    ShaderProgram* vertex = shaders.setVertexProgram(TARGET_PROGRAM);
    element.setupShaderConstants(material, vertex, pixel, -1, -1, 0);
    block.setAlphaTest(ALPHA_TEST_OFF);
    block.setBlend(0);
    block.setCull(CULL_MODE_NONE);
    fogOff(block);
    target.stateCache().setRenderState(CRS_FILLMODE, GFX_FILL_SOLID);
    // White ambient goes to the vertex program here, where the other passes set it on the pixel
    // program.
    if (VertexData* ambient = vertex ? vertex->binding(SV_COLOR_AMBIENT) : nullptr)
        ambient->setValues(1.0f, 1.0f, 1.0f, 1.0f);
    element.drawLod(material, false);
}

// Returns null where the element has no pass: water in a mirror pass or with a water setting
// outside 0 to 2, and types out of range. Type 27 with setting 1 gives the normal-mapped water
// pass, with setting 2 the plain one.
ElementPass elementPassFor(int32_t type, int32_t waterSetting, bool mirrorPass)
{
    // Tested first, so a failed material gets the white ambient pass whatever the range checks
    // below would say of its type.
    if (type == MATERIAL_TYPE_FAILED)
        return ambientPass;
    if (type == 16 || type == 17)
        return materialAmbientPass;
    if (type >= 26 && type <= 28) {
        if (mirrorPass || waterSetting < 0 || waterSetting > 2)
            return nullptr;
        return waterSetting == 2 ? waterPass : waterNormalPass;
    }
    if (type < 0 || type >= MATERIAL_TYPE_COUNT)
        return nullptr;
    return renderElementLit;
}

} // namespace kv
