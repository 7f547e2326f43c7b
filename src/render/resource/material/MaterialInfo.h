// A material as model files store it: a fixed 116-byte block (the type that
// picks its texture slots, colours, opacity and blending, render layer,
// scales and wave directions) followed by four texture references, the
// sources: Diffuse, Lightmap, Environment and Terrain. Fields the material
// code does not interpret are carried unchanged.
#pragma once

#include "render/resource/texture/TextureRef.h"

#include <array>
#include <cstdint>

namespace kv {

class DataStream;
class TextureManager;

enum MaterialSource : int32_t {
    MATERIAL_SOURCE_DIFFUSE = 0,
    MATERIAL_SOURCE_LIGHTMAP = 1,
    MATERIAL_SOURCE_ENVIRONMENT = 2,
    MATERIAL_SOURCE_TERRAIN = 3,
    MATERIAL_SOURCE_COUNT = 4,
};

// The stored block, field by field in file order; the defaults are those of
// a fresh material.
struct MaterialBlock {
    static constexpr int32_t STORED_SIZE = 116;

    int32_t type = 3;
    int32_t lightGroup = 0; // group 1 draws without fog
    uint32_t flags = 0; // bit 1: the second terrain mode
    std::array<float, 3> environmentColour {0.5f, 0.5f, 0.5f};
    std::array<float, 3> specularColour {0.5f, 0.5f, 0.5f};
    float gloss = 1.0f;
    int32_t renderLayer = 0;
    uint8_t alphaTest = 0;
    std::array<uint8_t, 3> reserved1 {};
    float opacity = 1.0f;
    uint8_t alphaBlend = 0;
    std::array<uint8_t, 3> reserved2 {};
    int32_t drawKind = 1; // read by model drawing: 2 draws both faces
    int32_t alphaTestKind = 0; // 0, 1, 2
    int32_t blendKind = 0; // 0 from opacity and flags, 1 blend mode 7, 2 blend mode 5
    float tt3Scalar = 0.0f; // model drawing sends it to the pixel programs
    int32_t modelMaximum = 0; // model code keeps its maximum over an element's materials
    float scaleA = 0.0f;
    float scaleB = 0.0f;
    std::array<int32_t, 3> unused84 {};
    int32_t unused96 = 1;
    float angle1 = 0.0f; // degrees
    float angle2 = 0.0f;
    float strength1 = 0.0f;
    float strength2 = 0.0f;
};

class MaterialInfo {
public:
    MaterialInfo() = default;
    MaterialInfo(const MaterialInfo&) = delete;
    MaterialInfo& operator=(const MaterialInfo&) = delete;

    // The block, then each source's presence byte and record: the bytes
    // written or the first negative result.
    [[nodiscard]] int32_t write(DataStream& out) const;
    // The block, then the four sources: the bytes read or the first negative
    // result.
    [[nodiscard]] int32_t read(DataStream& in);
    // Whether every present source names a texture the packages have; each
    // missing one logs "Invalid texture [slot name]".
    [[nodiscard]] bool validateTextures(const TextureManager& textures) const;

    MaterialBlock block;
    std::array<TextureRef, MATERIAL_SOURCE_COUNT> sources;
};

} // namespace kv
