// The part of the device state that shapes a generated fixed-function stage:
// everything else (matrices, colours, light positions, fog and alpha values)
// reaches the generated program as uniforms. Whether fog, the alpha test
// and user clip planes are on is part of the key too: a stage carries their
// code only when they are, which keeps the common 2D and unlit programs small
// for the driver to compile and cheap per pixel. Each key is a packed record of
// bytes, zeroed before it is filled, so that two keys are equal exactly when
// their bytes are; generated stages are cached by the key's hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kv::platform {

inline constexpr int32_t FIXED_LIGHTS = 8;
inline constexpr int32_t FIXED_STAGES = 8;

// Where a lit colour comes from once the vertex's colours are known.
enum GlFixedSource : uint8_t {
    FIXED_SOURCE_MATERIAL = 0,
    FIXED_SOURCE_DIFFUSE = 1,  // the vertex's first colour
    FIXED_SOURCE_SPECULAR = 2, // the vertex's second colour
};

enum GlFixedLight : uint8_t {
    FIXED_LIGHT_OFF = 0,
    FIXED_LIGHT_POINT = 1,
    FIXED_LIGHT_SPOT = 2,
    FIXED_LIGHT_DIRECTIONAL = 3,
};

// Bits of GlFixedPixelKey::epilogue.
enum GlFixedEpilogue : uint8_t {
    FIXED_EPILOGUE_FOG = 1,        // table fog is on (a mode the pipeline offers)
    FIXED_EPILOGUE_ALPHA_TEST = 2, // the alpha test can reject a pixel
};

enum GlFixedTexture : uint8_t {
    FIXED_TEXTURE_NONE = 0, // no texture bound
    FIXED_TEXTURE_2D = 1,
    FIXED_TEXTURE_CUBE = 2,
};

struct GlFixedVertexKey {
    static constexpr uint8_t NO_TEXCOORD = 0xFF; // a stage whose coordinate set the vertex lacks

    uint8_t lighting;
    uint8_t specular; // SPECULARENABLE
    uint8_t localViewer;
    uint8_t normalizeNormals;
    uint8_t hasNormal;
    uint8_t hasColor0;
    uint8_t hasColor1;
    uint8_t diffuseSource; // GlFixedSource
    uint8_t ambientSource;
    uint8_t specularSource;
    uint8_t emissiveSource;
    uint8_t lights[FIXED_LIGHTS];             // GlFixedLight
    uint8_t texcoordSize[FIXED_STAGES];       // components of each texture coordinate set; 0 absent
    uint8_t stageTexcoord[FIXED_STAGES];      // the set each stage's coordinates come from, or NO_TEXCOORD
    uint8_t stageTransform[FIXED_STAGES];     // components kept by the stage's texture matrix; 0 none
    uint8_t clipPlanes;                       // 1 when a user clip plane is on: the stage writes clip distances
};

struct GlFixedPixelStage {
    uint8_t colorOp; // the device's texture operation values; 0 past the last stage
    uint8_t colorArg0;
    uint8_t colorArg1;
    uint8_t colorArg2;
    uint8_t alphaOp;
    uint8_t alphaArg0;
    uint8_t alphaArg1;
    uint8_t alphaArg2;
    uint8_t resultArg;
    uint8_t texture; // GlFixedTexture
};

struct GlFixedPixelKey {
    GlFixedPixelStage stages[FIXED_STAGES];
    uint8_t specular; // SPECULARENABLE: the second colour is added after the stages
    uint8_t epilogue; // GlFixedEpilogue bits: what of the fog and alpha test the stage carries
};

static_assert(std::is_trivially_copyable_v<GlFixedVertexKey> && sizeof(GlFixedVertexKey) == 44);
static_assert(std::is_trivially_copyable_v<GlFixedPixelKey> && sizeof(GlFixedPixelKey) == 82);

// FNV-1a over the bytes of a key.
template <typename Key>
uint64_t glKeyHash(const Key& key)
{
    uint64_t hash = 14695981039346656037ull;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&key);
    for (size_t i = 0; i < sizeof(Key); ++i) {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    return hash;
}

template <typename Key>
bool glKeyEqual(const Key& a, const Key& b)
{
    return std::memcmp(&a, &b, sizeof(Key)) == 0;
}

} // namespace kv::platform
