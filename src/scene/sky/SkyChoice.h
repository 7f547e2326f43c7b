// What the sky draws for its current record and weather: which of its
// layers show (stars, sky picture, clouds), and from that the programs,
// textures, texture transforms and colours of the one shader draw, or the
// one or two fixed-function passes. Both paths make the same choice, so
// the colours a player sees do not depend on the detail level.
#pragma once

#include "core/resource/kinds/KvSkyDataInstance.h"

#include <array>
#include <cstdint>

namespace kv {

// The sky's four texture layers.
enum SkyLayer : int32_t {
    SKY_LAYER_NONE = -1,
    SKY_LAYER_MAIN = 0,
    SKY_LAYER_CLOUDS = 1,
    SKY_LAYER_RAIN = 2,
    SKY_LAYER_FOG = 3,
    SKY_LAYER_COUNT = 4,
};

// Below this in every channel a layer counts as black and is left out.
inline constexpr float SKY_VISIBLE_LEVEL = 0.0001f;

struct SkyLayersVisible {
    bool stars = false;
    bool sky = false;
    bool clouds = false;

    bool operator==(const SkyLayersVisible&) const = default;
};

SkyLayersVisible skyLayersVisible(const SkyRecord& record);

// The clouds layer of a weather: the fog picture in fog, else the clouds.
SkyLayer skyCloudsLayer(int32_t weather);

// A texture transform: the scale of the sky picture, the finer one of the
// stars, or the clouds' scale with their drift; the rain takes the sky's
// scale with the clouds' drift.
enum class SkyTransform : int32_t { NONE, SKY, STARS, CLOUDS, SKY_DRIFTING };
// Which colour of the record a colour constant receives.
enum class SkyColour : int32_t { NONE, SKY, STARS, CLOUDS };

// Program numbers of the default shader package.
inline constexpr int32_t SKY_VERTEX_ONE_LAYER = 20;
inline constexpr int32_t SKY_VERTEX_TWO_LAYERS = 21;
inline constexpr int32_t SKY_VERTEX_THREE_LAYERS = 22;
inline constexpr int32_t SKY_PIXEL_RGB1 = 20;
inline constexpr int32_t SKY_PIXEL_A1 = 21;
inline constexpr int32_t SKY_PIXEL_RGB1_ADD_A2 = 22;
inline constexpr int32_t SKY_PIXEL_RGB1_LERP_RGB2 = 23;
inline constexpr int32_t SKY_PIXEL_A1_LERP_RGB2 = 24;
inline constexpr int32_t SKY_PIXEL_RGB1_ADD_A2_LERP_RGB3 = 25;

struct SkyShaderChoice {
    int32_t vertexProgram = SKY_VERTEX_ONE_LAYER;
    int32_t pixelProgram = SKY_PIXEL_RGB1;
    // The diffuse map's and the light map's layer.
    SkyLayer firstTexture = SKY_LAYER_MAIN;
    SkyLayer secondTexture = SKY_LAYER_NONE;
    // vTT0..vTT2.
    std::array<SkyTransform, 3> transforms {SkyTransform::SKY, SkyTransform::NONE, SkyTransform::NONE};
    // The ambient, diffuse and specular colours.
    std::array<SkyColour, 3> colours {SkyColour::SKY, SkyColour::NONE, SkyColour::NONE};

    bool operator==(const SkyShaderChoice&) const = default;
};

// A weather outside 0..3 is drawn as clear.
SkyShaderChoice skyShaderChoice(int32_t weather, const SkyLayersVisible& visible);

// The fixed-function set-ups; each pass is one draw of the dome, the
// second blended over the first by the clouds' alpha.
enum class SkyFixedPass : int32_t { NONE, SKY, STARS, SKY_AND_STARS, CLOUDS, RAIN };
std::array<SkyFixedPass, 2> skyFixedPasses(int32_t weather, const SkyLayersVisible& visible);

} // namespace kv
