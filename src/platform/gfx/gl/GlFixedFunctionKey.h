// The part of the device state that shapes a generated fixed-function stage:
// everything else (matrices, colours, light positions, fog and alpha values)
// reaches the generated program as uniforms. Each key is a packed record of
// bytes, zeroed before it is filled, so that two keys are equal exactly when
// their bytes are; generated stages are cached by the key's hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kv::platform {

inline constexpr int32_t GL_FIXED_LIGHTS = 8;
inline constexpr int32_t GL_FIXED_STAGES = 8;

// Where a lit colour comes from once the vertex's colours are known.
enum GlColorSource : uint8_t {
    GL_COLOR_SOURCE_MATERIAL = 0,
    GL_COLOR_SOURCE_DIFFUSE = 1,  // the vertex's first colour
    GL_COLOR_SOURCE_SPECULAR = 2, // the vertex's second colour
};

enum GlLightKind : uint8_t {
    GL_LIGHT_OFF = 0,
    GL_LIGHT_POINT = 1,
    GL_LIGHT_SPOT = 2,
    GL_LIGHT_DIRECTIONAL = 3,
};

enum GlTextureKind : uint8_t {
    GL_TEXTURE_NONE = 0, // reads as opaque white
    GL_TEXTURE_2D = 1,
    GL_TEXTURE_CUBE = 2,
};

struct GlFixedVertexKey {
    uint8_t lighting;
    uint8_t specular; // SPECULARENABLE
    uint8_t localViewer;
    uint8_t normalizeNormals;
    uint8_t hasNormal;
    uint8_t hasColor0;
    uint8_t hasColor1;
    uint8_t diffuseSource; // GlColorSource
    uint8_t ambientSource;
    uint8_t specularSource;
    uint8_t emissiveSource;
    uint8_t lights[GL_FIXED_LIGHTS];             // GlLightKind
    uint8_t texcoordSize[GL_FIXED_STAGES];       // components of each texture coordinate set; 0 absent
    uint8_t stageTexcoord[GL_FIXED_STAGES];      // the set each stage's coordinates come from
    uint8_t stageTransform[GL_FIXED_STAGES];     // components kept by the stage's texture matrix; 0 none
    uint8_t reserved;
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
    uint8_t texture; // GlTextureKind
};

struct GlFixedPixelKey {
    GlFixedPixelStage stages[GL_FIXED_STAGES];
    uint8_t specular; // SPECULARENABLE: the second colour is added after the stages
    uint8_t reserved;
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
