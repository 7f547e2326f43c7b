/*
 * Turns a stored material block into the state one surface is drawn with, and hands that state to
 * the device or the shader programs at each pass. setup resets the object, copies the block and
 * the texture names, then derives flags, colours, sampler kinds and modes; setOpacity finishes the
 * blend mode, list and layer. applyLightset comes after setup, since both write the colours, and
 * leaves the opacity in the ambient colour's fourth value alone. applyShaderConstants reads the
 * result, and sameRenderState compares the part of it that decides whether two materials share a
 * batch.
 */
#include "render/resource/material/Material.h"

#include "core/memory/CachePrefetch.h"

#include "core/log/Logger.h"
#include "core/resource/kinds/LightSetLibrary.h"
#include "render/device/VideoSettings.h"
#include "render/resource/material/MaterialHolder.h"
#include "render/resource/shader/ShaderProgram.h"
#include "render/resource/shader/ShaderStateBlock.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/resource/texture/DXTextureHandler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace kv {

namespace {

constexpr float DEGREES_TO_RADIANS = 0.017453292f;
// A specular colour component at least this large makes the specular set significant.
constexpr float SPECULAR_SIGNIFICANT = 0.0001f;
// Strip markers are searched in the first positions of the diffuse name.
constexpr size_t STRIP_SEARCH_LIMIT = 126;
// The screen-sized sources of this video mode bind with their own sampler kind.
constexpr int32_t SCREEN_MODE_WIDTH = 1280;
constexpr int32_t SCREEN_MODE_HEIGHT = 1024;
constexpr float WAVE1_LENGTH = 0.7f;
constexpr float WAVE1_HEIGHT = 0.5f;
// Light groups drawn without fog.
constexpr int32_t LIGHT_GROUP_NO_FOG = 1;
// Alpha-test modes by alphaTestKind 0, 1, 2.
constexpr std::array<int32_t, 3> ALPHA_TEST_BY_KIND {0, 2, 1};
// Blend modes whose fog is black.
bool blackFog(int32_t blendMode)
{
    return blendMode == 4 || blendMode == 7 || blendMode == 8;
}

bool significant(const std::array<float, 4>& colour)
{
    // The fourth component does not count: {0, 0.00005, 0, 1} is not significant.
    return colour[0] >= SPECULAR_SIGNIFICANT || colour[1] >= SPECULAR_SIGNIFICANT || colour[2] >= SPECULAR_SIGNIFICANT;
}

// Decimal digits at `position`: their value, and the position after them.
int32_t readDigits(const std::string& text, size_t& position)
{
    int32_t value = 0;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
        // The cap keeps the next step within 32 bits, at most 1000000 * 10 + 9; further digits are
        // still consumed, so the position ends after the whole number.
        value = std::min(value * 10 + (text[position] - '0'), 1000000);
        ++position;
    }
    return value;
}

float limitToOne(float value)
{
    // NaN fails both comparisons inside std::clamp and would come back unchanged, so it is turned
    // into 0 first.
    return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

} // namespace

// Does not fill alphaGreaterEqual, which alphaTestModeFor reads; it keeps its default here.
MaterialVideo MaterialVideo::of(const VideoSettings& settings)
{
    MaterialVideo video;
    video.details = settings.details;
    video.nmap = settings.nmap;
    video.sprite = settings.sprite;
    video.width = settings.res_width;
    video.height = settings.res_height;
    return video;
}

Material::Material()
{
    reset();
}

Material::~Material()
{
    release(false);
}

// The slots keep their textures although allocated turns false, and the sources and sampler kinds
// are not touched either.
void Material::reset()
{
    animFps = 0.0f;
    animFrames = 0;
    animHorizontal = 1;
    // The fields the material code does not derive anything from stay.
    const MaterialBlock kept = info;
    // The kept fields matter for a reset on its own; setup replaces the whole block with the
    // stored one right afterwards.
    info = MaterialBlock {};
    info.flags = kept.flags;
    info.unused84 = kept.unused84;
    info.angle1 = kept.angle1;
    info.angle2 = kept.angle2;
    info.strength1 = kept.strength1;
    info.strength2 = kept.strength2;
    allocated = false;
    flags = FLAG_VISIBLE | FLAG_SHOWN;
    layer = 0;
    blendMode = 0;
    alphaTestMode = 0;
    alpha = 1.0f;
    opaqueList = 1;
    for (auto& colour : colours)
        colour = {1.0f, 1.0f, 1.0f, 1.0f};
    scales = {1.0f, 1.0f, 1.0f};
    falloff = {};
    variant = 0;
}

// The order matters: the block comes before everything derived from it, and layer, alphaTestMode
// and blendMode must have their base values before setOpacity adjusts them.
void Material::setup(const MaterialInfo& stored, const MaterialVideo& video)
{
    reset();
    info = stored.block;
    if ((info.flags & 0x2u) != 0)
        flags |= FLAG_TERRAIN_SECOND;
    flags &= ~FLAG_12;
    allocated = false;
    for (int32_t k = 0; k < MATERIAL_SOURCE_COUNT; ++k)
        sources[static_cast<size_t>(k)].copy(stored.sources[static_cast<size_t>(k)]);
    // A stored type outside the table would index the capability and
    // environment tables past their ends.
    if (info.type < 0 || info.type >= MATERIAL_TYPE_COUNT) {
        // Nothing below is derived for such a material; it keeps the copied source names and the
        // values setFailed gives it.
        setFailed();
        return;
    }

    for (int32_t k = 0; k < MATERIAL_SLOT_COUNT; ++k)
        samplerKinds[static_cast<size_t>(k)] = k;
    const bool screenMode = video.width == SCREEN_MODE_WIDTH && video.height == SCREEN_MODE_HEIGHT;
    // Source k changes the sampler kind of slot k, so the sources must share the numbers of the
    // first slots and must not outnumber them.
    for (int32_t k = 0; k < MATERIAL_SOURCE_COUNT; ++k) {
        const std::string& name = sources[static_cast<size_t>(k)].fileName();
        if (screenMode && !name.empty() && name[0] == '@')
            samplerKinds[static_cast<size_t>(k)] = SAMPLER_KIND_SCREEN;
    }
    setupStripAnimation();

    scales = {info.scaleA * 0.25f, 1.0f / info.scaleA, 1.0f / info.scaleB};
    colours[MATERIAL_COLOUR_AMBIENT] = {0.01f, 0.01f, 0.01f, 1.0f};
    colours[MATERIAL_COLOUR_DIFFUSE] = {1.0f, 1.0f, 1.0f, 1.0f};
    colours[MATERIAL_COLOUR_MAIN] = {1.0f, 1.0f, 1.0f, 1.0f};
    colours[MATERIAL_COLOUR_GLOBAL] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t c = 0; c < 3; ++c) {
        // Doubled as in applyLightset, so a stored 0.5 becomes 1.0 and values up to 2 can occur.
        // The fourth value stays at the 1 that reset gave it.
        colours[MATERIAL_COLOUR_SPECULAR][c] = 2.0f * info.specularColour[c];
        colours[MATERIAL_COLOUR_ENVIRONMENT][c] = 2.0f * info.environmentColour[c];
    }
    if (significant(colours[MATERIAL_COLOUR_SPECULAR]))
        flags |= FLAG_SPECULAR;
    if (sources[MATERIAL_SOURCE_LIGHTMAP].present())
        flags |= FLAG_LIGHTMAP;
    flags |= FLAG_NORMAL_MAPS | FLAG_HEIGHT_MAPS;

    opaqueList = 1;
    // The stored base comes from the file: the two steps up (alpha test,
    // translucency) must stay representable.
    layer = std::min(info.renderLayer, std::numeric_limits<int32_t>::max() - 2) + (info.alphaTest != 0 ? 1 : 0);
    alphaTestMode = alphaTestModeFor(video);
    blendMode = 0;
    waves.count = 0;
    // Needed before the low-detail step at the end, which spares materials with an environment
    // mode from losing their specular and normal maps.
    envMode = materialEnvironmentMode(info.type);
    fogFactor = 1.0f;
    if (envMode != 0)
        flags |= FLAG_ENVIRONMENT;

    const float a = info.angle1 * DEGREES_TO_RADIANS;
    const float b = info.angle2 * DEGREES_TO_RADIANS;
    // The strength scales only the first two components; the third is fixed. With strength1 1 and
    // angle1 90 the vector is about {0.7, 0, 0.5}.
    waveVector1 = {WAVE1_LENGTH * info.strength1 * std::sin(a), WAVE1_LENGTH * info.strength1 * std::cos(a),
        WAVE1_HEIGHT};
    // The third component is 1 before normalising, so the length is at least 1 and the division is
    // never by zero, even with strength2 0, which gives {0, 0, 1}.
    const std::array<float, 3> second {info.strength2 * std::sin(b), info.strength2 * std::cos(b), 1.0f};
    const float length = std::sqrt(second[0] * second[0] + second[1] * second[1] + second[2] * second[2]);
    waveVector2 = {second[0] / length, second[1] / length, second[2] / length};

    setOpacity(info.opacity);

    // At detail level 1 a lightmapped material gives up its lightmap and height map, and without
    // an environment mode its specular and normal maps too.
    if (video.details == 1 && sources[MATERIAL_SOURCE_LIGHTMAP].present()) {
        if (envMode == 0) {
            flags &= ~(FLAG_SPECULAR | FLAG_NORMAL_MAPS);
            specularMode = 0;
            normalMapMode = 0;
        }
        flags &= ~(FLAG_LIGHTMAP | FLAG_HEIGHT_MAPS);
    }
}

// Reads the strip layout from the diffuse name: "fire#h8x12" is a horizontal strip of 8 frames at
// 12 frames per second. Without a marker, with the marker at the very start or with no 'x' after
// the frame count, the frame count stays 0 and applyVertexConstants does not animate. It relies on
// reset having set animHorizontal to 1.
void Material::setupStripAnimation()
{
    const std::string& name = sources[MATERIAL_SOURCE_DIFFUSE].fileName();
    const std::string searched = name.substr(0, STRIP_SEARCH_LIMIT);
    size_t marker = searched.find("#h");
    if (marker == std::string::npos) {
        animHorizontal = 0;
        marker = searched.find("#v");
    }
    if (marker == std::string::npos || marker == 0)
        return;
    size_t position = marker + 2;
    const int32_t frames = readDigits(name, position);
    if (position >= name.size() || name[position] != 'x')
        return;
    ++position;
    const int32_t fps = readDigits(name, position);
    animFrames = frames;
    animFps = static_cast<float>(fps);
    logger().info("Setup animated texture [%s] %s for %i frames with PFS=%i", name.c_str(),
        animHorizontal != 0 ? "HORIZONTAL" : "VERTICAL", frames, fps);
}

// For example, blendKind 0 without alpha test at opacity 0.5 gives blend mode 2, the sorted list,
// alpha-test mode 2 and a layer one higher. An opacity of 0 skips the blend choice, so alpha and
// blend mode keep their former values and only the flags hide the material.
void Material::setOpacity(float opacity)
{
    flags |= FLAG_VISIBLE;
    if (opacity == 0.0f) {
        flags &= ~(FLAG_VISIBLE | FLAG_SHOWN);
    } else {
        alpha = opacity;
        switch (info.blendKind) {
        case 1:
            blendMode = 7;
            opaqueList = 0;
            break;
        case 2:
            blendMode = 5;
            opaqueList = 0;
            break;
        case 0:
            // The list choice reads alphaTestMode as alphaTestModeFor left it: mode 2, from
            // alphaTestKind 1, sends the material to the sorted list.
            if (info.alphaTest != 0) {
                blendMode = 3;
                opaqueList = alphaTestMode != 2 ? 1 : 0;
            } else if ((info.type >= 26 && info.type <= 28) || info.alphaBlend != 0 || opacity < 1.0f) {
                blendMode = 2;
                opaqueList = 0;
            } else {
                blendMode = 0;
                opaqueList = alphaTestMode != 2 ? 1 : 0;
            }
            break;
        default:
            break;
        }
    }
    colours[MATERIAL_COLOUR_AMBIENT][3] = alpha;
    // Must follow the switch, which still needs the earlier mode.
    if (blendMode >= 2)
        alphaTestMode = 2;
    // Tested after the line above has forced mode 2, so a material in the sorted list with blend
    // mode 2, 5 or 7 moves up one layer.
    if (opaqueList == 0 && alphaTestMode == 2)
        ++layer;
}

// With device support, kinds 0, 1 and 2 give modes 0, 2 and 1; without it, every kind gives 0.
int32_t Material::alphaTestModeFor(const MaterialVideo& video) const
{
    if (!video.alphaGreaterEqual)
        return 0;
    // A kind outside the table counts as 0.
    const int32_t kind = info.alphaTestKind >= 0 && info.alphaTestKind < 3 ? info.alphaTestKind : 0;
    return ALPHA_TEST_BY_KIND[static_cast<size_t>(kind)];
}

// Writes three components of each colour and leaves the fourth alone, because the ambient one
// holds the opacity. A group outside the set changes nothing.
bool Material::applyLightset(const LightSet& lights)
{
    if (info.lightGroup < 0 || info.lightGroup >= static_cast<int32_t>(LightSet::GROUP_COUNT))
        return logger().error("Material light group [%i] is not in lightset [%s]", info.lightGroup, lights.name);
    const LightingBlock& group = lights.group(static_cast<size_t>(info.lightGroup));
    for (size_t c = 0; c < 3; ++c) {
        colours[MATERIAL_COLOUR_AMBIENT][c] = 2.0f * group.ambient[c];
        colours[MATERIAL_COLOUR_DIFFUSE][c] = 2.0f * group.diffuse[c];
        // Specular and environment are products of light and material, so either one at zero makes
        // them black; the specular flag is therefore decided again below, and can be cleared as
        // well as set.
        colours[MATERIAL_COLOUR_SPECULAR][c] = 2.0f * group.specular[c] * info.specularColour[c];
        colours[MATERIAL_COLOUR_ENVIRONMENT][c] = 2.0f * group.env[c] * info.environmentColour[c];
        colours[MATERIAL_COLOUR_MAIN][c] = 2.0f * group.main[c];
        colours[MATERIAL_COLOUR_GLOBAL][c] = 2.0f * group.global[c];
    }
    if (significant(colours[MATERIAL_COLOUR_SPECULAR]))
        flags |= FLAG_SPECULAR;
    else
        flags &= ~FLAG_SPECULAR;
    return true;
}

// The sources keep their names, so only the slots have to be filled again afterwards.
void Material::release(bool unload)
{
    for (TextureRef& slot : slots)
        slot.release(unload);
    allocated = false;
}

// The slots go first, without unloading; then the holder drops its pointer to this material.
void Material::release(MaterialHolder& holder)
{
    release(false);
    holder.forgetMaterial(this);
}

void Material::applyShaderConstants(MaterialPassTarget& target, ShaderProgram* vertex, ShaderProgram* pixel,
    bool fixedPipeline) const
{
    if (fixedPipeline) {
        target.stateCache().setMaterial(fixedPipelineMaterial());
    } else {
        if (vertex)
            applyVertexConstants(target, *vertex);
        if (pixel)
            applyPixelConstants(target, *pixel);
    }
    ShaderStateBlock& block = target.stateBlock();
    block.setAlphaTest(alphaTestMode);
    block.setBlend(blendMode);
    // Fog is switched off explicitly, not just skipped, since the state block would otherwise keep
    // the fog set for an earlier material.
    if (info.lightGroup == LIGHT_GROUP_NO_FOG) {
        block.setFog(FOG_MODE_OFF, 0.0f, 0.0f, {});
        return;
    }
    const MaterialFog fog = target.fog();
    // Starts black and stays so for blend modes 4, 7 and 8; the others get the scene's fog colour
    // scaled by fogFactor.
    std::array<float, 3> colour {};
    if (!blackFog(blendMode))
        for (size_t c = 0; c < 3; ++c)
            colour[c] = fog.colour[c] * fogFactor;
    block.setFog(FOG_MODE_LINEAR, fog.start, fog.end, colour);
}

void Material::applyVertexConstants(MaterialPassTarget& target, ShaderProgram& vertex) const
{
    // A frame count of 0 means no strip, and testing it here also keeps the two divisions below
    // away from zero.
    if (animFrames != 0 && animFps != 0.0f) {
        if (VertexData* strip = vertex.binding(SV_TT0)) {
            const auto frames = static_cast<float>(animFrames);
            // With 16 frames per second and 4 frames, a world time of 2 gives 16 * 2 / 4 / 4 = 2.
            const float v = animFps * static_cast<float>(target.worldTime()) / frames / frames;
            if (animHorizontal != 0)
                strip->setValues(1.0f, 1.0f, v, 0.0f);
            else
                strip->setValues(1.0f, 1.0f, 0.0f, v);
        }
    }
    if (VertexData* offset = vertex.binding(SV_WAVE_OFFSET))
        offset->setValues(waves.offset[0], waves.offset[1], waves.offset[2], 0.0f);
    const MaterialWave& first = waves.waves[0];
    if (VertexData* direction = vertex.binding(SV_WAVE1_DIR))
        direction->setValues(first.direction[0], first.direction[1], first.direction[2], 0.0f);
    if (VertexData* shape = vertex.binding(SV_WAVE1_POWER_FREQ_AMP_SCALE))
        shape->setValues(first.power, first.frequency, first.amplitude, first.scale);
}

void Material::applyPixelConstants(MaterialPassTarget& target, ShaderProgram& pixel) const
{
    // Unrolled: each slot's sampler variable is then a constant, and the
    // checks of its range fall away.
#pragma GCC unroll 10
    for (int32_t slot = 0; slot < MATERIAL_SLOT_LIGHT_MASK; ++slot) {
        const VertexData* sampler = pixel.binding(materialSlotSampler(slot));
        if (!sampler)
            continue;
        auto& texture = const_cast<TextureRef&>(slots[static_cast<size_t>(slot)]);
        // One sampler may sit in several registers, and each gets the texture; a negative register
        // is skipped.
        for (const int32_t stage : sampler->registers())
            if (stage >= 0)
                target.bindTexture(texture, samplerKinds[static_cast<size_t>(slot)], stage);
    }
    if (VertexData* gloss = pixel.binding(SV_LIGHT_GLOSS))
        gloss->setValues(info.gloss, 0.0f, 0.0f, 0.0f);
    // The size is known only while the slot has a current handler; without one the constant is not
    // written. A 512 x 256 map gives {512, 256, 0, 0}.
    const DXTextureHandler* height = slots[MATERIAL_SLOT_HEIGHT_MAP].currentHandler();
    if (VertexData* dimension = pixel.binding(SV_HEIGHT_MAP_DIMENSION); dimension && height)
        dimension->setValues(static_cast<float>(height->width()), static_cast<float>(height->height()), 0.0f,
            0.0f);
}

// Halving the ambient undoes the doubling in applyLightset: a light of 0.4 is stored as 0.8 and
// leaves here as 0.4. The alpha was never doubled and passes unchanged.
platform::GfxMaterial Material::fixedPipelineMaterial() const
{
    const std::array<float, 4>& ambient = colours[MATERIAL_COLOUR_AMBIENT];
    platform::GfxMaterial material;
    material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.ambient = {0.5f * ambient[0], 0.5f * ambient[1], 0.5f * ambient[2], ambient[3]};
    return material;
}

uint32_t Material::packedAmbient() const
{
    const std::array<float, 4>& ambient = colours[MATERIAL_COLOUR_AMBIENT];
    const uint32_t rgb = packColorRGB({ambient[0], ambient[1], ambient[2]});
    // The fraction is cut off, not rounded: an alpha of 0.5 gives 127.5 and is packed as 127.
    const auto alphaByte = static_cast<uint32_t>(std::min(limitToOne(ambient[3]), 1.0f) * 255.0f);
    return rgb | (alphaByte << 24);
}

// Comparing the packed ambient lets tiny differences pass: alphas of 0.500 and 0.501 both pack to
// 127. Textures match by handler, so two slots without one are equal.
bool Material::sameRenderState(const Material& other) const
{
    if (alphaTestMode != other.alphaTestMode || blendMode != other.blendMode
        || packedAmbient() != other.packedAmbient())
        return false;
    for (size_t slot = 0; slot < slots.size(); ++slot)
        if (slots[slot].currentHandler() != other.slots[slot].currentHandler())
            return false;
    return true;
}

void Material::setFailed()
{
    // Logged first, while the type and modes still hold the values that failed.
    logger().error("Failed material [%i]: [AMBIENT=%i][ENVMAP=%i][SPEC=%i][TERRAIN=%i][NMAP=%i]", info.type,
        ambientMode, envMode, specularMode, terrainMode, normalMapMode);
    layer = 0;
    blendMode = 0;
    alphaTestMode = 0;
    for (auto& colour : colours)
        colour = {1.0f, 0.0f, 0.0f, 0.0f};
    info.opacity = 0.0f;
    alpha = 0.0f;
    ambientMode = 1;
    specularMode = 0;
    terrainMode = 0;
    normalMapMode = 0;
    envMode = 0;
    fogFactor = 1.0f;
    // The mask drops the visible and shown flags, so the material is hidden as well as having zero
    // alpha.
    flags &= FLAG_MODEL | FLAG_NORMAL_MAPS | FLAG_HEIGHT_MAPS;
    info.type = MATERIAL_TYPE_FAILED;
}

void Material::clearSlot(int32_t slot)
{
    TextureRef& texture = slots[static_cast<size_t>(slot)];
    texture.release(false);
    texture.clear();
}

void Material::prefetchSortState() const
{
    prefetchObject(info.opacity);
    prefetchObject(layer);
    prefetchObject(opaqueList);
    prefetchObject(flags);
}

void Material::prefetchDrawState() const
{
    prefetchObject(info);
    prefetchObject(samplerKinds);
    prefetchObject(slots[MATERIAL_SLOT_DIFFUSE]);
    prefetchObject(slots[MATERIAL_SLOT_HEIGHT_MAP]);
    // From the alpha to the waves: the scalars, flags and colours. Measured
    // as addresses: a difference of pointers to two members is undefined,
    // and g++ 12 drops the prefetches of such a size.
    const auto from = reinterpret_cast<uintptr_t>(&alpha);
    // Depends on the order of the members in the class: alpha must stay declared before waves, or
    // the unsigned difference wraps to a huge size. Members moved between them join the prefetched
    // range.
    const auto to = reinterpret_cast<uintptr_t>(&waves + 1);
    prefetchBytes(&alpha, static_cast<size_t>(to - from));
}

} // namespace kv
