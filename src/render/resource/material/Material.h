// How one surface is drawn: the textures it samples in eleven slots, its six
// colours, opacity and blending, the render layer it sorts into, an optional
// texture-strip animation and water waves. A material is set up from a
// stored MaterialInfo (which resets it), takes its colours from a light
// set, allocates the slots its type and the detail level call for, prepares
// each pass (constants, textures, blending, fog) and releases its slots.
// Model elements, particles, lights and the primitive batch all use it.
#pragma once

#include "platform/gfx/GfxTypes.h"
#include "render/resource/material/MaterialInfo.h"
#include "render/resource/material/MaterialPass.h"
#include "render/resource/material/MaterialSlots.h"
#include "render/resource/material/MaterialWaves.h"
#include "render/resource/texture/TextureRef.h"

#include <array>
#include <cstdint>

namespace kv {

class MaterialHolder;
class ShaderProgram;
class TextureManager;
struct LightSet;

enum MaterialColour : int32_t {
    MATERIAL_COLOUR_AMBIENT = 0, // its fourth value is the diffuse alpha
    MATERIAL_COLOUR_DIFFUSE = 1,
    MATERIAL_COLOUR_SPECULAR = 2,
    MATERIAL_COLOUR_ENVIRONMENT = 3,
    MATERIAL_COLOUR_MAIN = 4,
    MATERIAL_COLOUR_GLOBAL = 5,
    MATERIAL_COLOUR_COUNT = 6,
};

class Material {
public:
    // Flag bits.
    static constexpr uint32_t FLAG_SPECULAR = 1u << 0;
    static constexpr uint32_t FLAG_LIGHTMAP = 1u << 1;
    static constexpr uint32_t FLAG_ENVIRONMENT = 1u << 2;
    static constexpr uint32_t FLAG_MARK_ELEMENT = 1u << 3;
    static constexpr uint32_t FLAG_MODEL = 1u << 4;
    static constexpr uint32_t FLAG_NORMAL_MAPS = 1u << 5;
    static constexpr uint32_t FLAG_HEIGHT_MAPS = 1u << 6;
    static constexpr uint32_t FLAG_WATER = 1u << 7;
    static constexpr uint32_t FLAG_VISIBLE = 1u << 8;
    static constexpr uint32_t FLAG_SHOWN = 1u << 9;
    static constexpr uint32_t FLAG_LOAD_AT_ONCE = 1u << 10;
    static constexpr uint32_t FLAG_TERRAIN_SECOND = 1u << 11;
    static constexpr uint32_t FLAG_12 = 1u << 12;
    // The sampler kind of slots whose name starts with '@' in a 1280 x 1024 mode.
    static constexpr int32_t SAMPLER_KIND_SCREEN = 14;

    Material();
    ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // Back to the defaults; the slots are not released.
    void reset();
    // Resets and derives everything from `info`; allocates nothing. A type
    // outside the table makes the failed material.
    void setup(const MaterialInfo& info, const MaterialVideo& video);
    // Blend mode, alpha and render layer from an opacity; 0 hides.
    void setOpacity(float opacity);
    // The alpha-test mode the device allows for this material.
    int32_t alphaTestModeFor(const MaterialVideo& video) const;
    // The colours of the material's light group, scaled. False (logged)
    // when the set has no such group.
    bool applyLightset(const LightSet& lights);

    // The slots the type and detail level call for; false when a needed
    // slot failed, stored as the allocated flag. Refused when allocated.
    [[nodiscard]] bool allocate(TextureManager& textures, const MaterialVideo& video);
    // One slot from a source with a suffix; true on success.
    [[nodiscard]] bool allocateTexture(TextureManager& textures, int32_t source, int32_t slot, int32_t quality,
        int32_t variant, const char* suffix, bool takeAlpha, bool report, uint32_t loadFlags);
    // Every slot released.
    void release(bool unload);
    // release, and the holder (the primitive batch) stops drawing with this
    // material.
    void release(MaterialHolder& holder);

    // Prepares one pass: with `fixedPipeline` the device material, else the
    // programs' constants and the slots on their samplers; then the blend
    // and alpha-test modes and the fog. Either program may be absent.
    void applyShaderConstants(MaterialPassTarget& target, ShaderProgram* vertex, ShaderProgram* pixel,
        bool fixedPipeline) const;
    platform::GfxMaterial fixedPipelineMaterial() const;
    // Whether two materials can be drawn in one batch.
    bool sameRenderState(const Material& other) const;
    // The ambient colour as the batch packs it: 0xAARRGGBB, each part
    // limited to at most 1.
    uint32_t packedAmbient() const;
    // The material nothing can draw: logged, then shown as nothing.
    void setFailed();

    bool hasFlag(uint32_t flag) const { return (flags & flag) != 0; }
    // Asks for what a draw of the material reads first (its block, the
    // diffuse and height map slots, its colours and modes), ahead of the
    // draw: see core/memory/CachePrefetch.h.
    void prefetchDrawState() const;
    // What the frame's sort of its parts reads: the flags, the list and
    // layer, the opacity.
    void prefetchSortState() const;
    TextureRef& texture(int32_t slot) { return slots[static_cast<size_t>(slot)]; }
    const TextureRef& texture(int32_t slot) const { return slots[static_cast<size_t>(slot)]; }
    std::array<float, 4>& colour(int32_t which) { return colours[static_cast<size_t>(which)]; }
    const std::array<float, 4>& colour(int32_t which) const { return colours[static_cast<size_t>(which)]; }
    // The material's diffuse alpha; 0 draws nothing of it.
    float diffuseAlpha() const { return colour(MATERIAL_COLOUR_AMBIENT)[3]; }

    bool allocated = false;
    MaterialBlock info;
    std::array<int32_t, MATERIAL_SLOT_COUNT> samplerKinds {};
    std::array<TextureRef, MATERIAL_SLOT_COUNT> slots;
    std::array<TextureRef, MATERIAL_SOURCE_COUNT> sources;
    float alpha = 1.0f;
    int32_t layer = 0;
    // 0 opaque, 2 alpha blended, 3 alpha tested, 5 and 7 the special kinds.
    int32_t blendMode = 0;
    int32_t alphaTestMode = 0;
    // 1: drawn with the opaque objects, 0: sorted with the transparent ones.
    int32_t opaqueList = 1;
    uint32_t flags = 0;
    std::array<std::array<float, 4>, MATERIAL_COLOUR_COUNT> colours {};
    // Added to the ambient colour when model code uploads it.
    std::array<float, 4> ambientOffset {};
    // The falloff constant model drawing hands both programs.
    std::array<float, 4> falloff {};
    // scaleA / 4, 1 / scaleA, 1 / scaleB.
    std::array<float, 3> scales {};
    uint8_t variant = 0;
    std::array<float, 3> waveVector1 {};
    std::array<float, 3> waveVector2 {};
    int32_t ambientMode = 0;
    int32_t specularMode = 0;
    int32_t terrainMode = 0;
    int32_t normalMapMode = 0;
    int32_t envMode = 0;
    float fogFactor = 1.0f;
    int32_t animFrames = 0;
    float animFps = 0.0f;
    uint8_t animHorizontal = 1;
    MaterialWaves waves;

private:
    void setupStripAnimation();
    void applyVertexConstants(MaterialPassTarget& target, ShaderProgram& vertex) const;
    void applyPixelConstants(MaterialPassTarget& target, ShaderProgram& pixel) const;
    // A slot marked not present: released and cleared.
    void clearSlot(int32_t slot);
};

} // namespace kv
