// The 49 vertex formats every mesh of the engine is stored and drawn in, as
// one table: for each format its title, the components it stores with their
// byte offsets, its stride, the format the fixed pipeline draws it in and the
// element list of its vertex declaration. The stream classes, the
// declarations and the tests all read this table; nothing else lists strides.
//
// A format id of 0..47 is 24 x S + 12 x L + 4 x K + 2 x C + W: S a second
// texture-coordinate set, L lightmap coordinates, K 1 normals and 2 normals
// with binormals ("Bump"), C a vertex colour, W skinning weights. 48 is the
// temporary format "TEMP" (position, colour, texture coordinates).
//
// Components follow each other without gaps in the record order position,
// normal, colour, texCoord0, lightmap, texCoord1, binormal, blend indices,
// blend weights, so a format without its weights and binormals (its
// fallback) is a prefix of the full record.
#pragma once

#include "platform/gfx/GfxVertexElement.h"

#include <array>
#include <cstdint>

namespace kv {

inline constexpr int32_t VERTEX_FORMAT_COUNT = 49;
inline constexpr int32_t VERTEX_FORMAT_TEMP = 48;
// The declaration id that stands for no declaration.
inline constexpr int32_t VERTEX_FORMAT_NONE = 50;

// The components a stream can be asked about, in the order of its interface.
enum VertexComponent : int32_t {
    VERTEX_POSITION = 0,
    VERTEX_NORMAL = 1,
    VERTEX_BINORMAL = 2,
    VERTEX_TEXCOORD0 = 3,
    VERTEX_TEXCOORD1 = 4,
    VERTEX_LIGHTMAP = 5,
    VERTEX_BLENDINDICES = 6,
    VERTEX_BLENDWEIGHTS = 7,
    VERTEX_COLOR = 8,
};
inline constexpr int32_t VERTEX_COMPONENT_COUNT = 9;

// Bytes of one component.
constexpr int32_t vertexComponentSize(VertexComponent component)
{
    switch (component) {
    case VERTEX_POSITION:
    case VERTEX_NORMAL:
    case VERTEX_BINORMAL: return 12;
    case VERTEX_TEXCOORD0:
    case VERTEX_TEXCOORD1:
    case VERTEX_LIGHTMAP: return 8;
    case VERTEX_BLENDWEIGHTS: return 16;
    case VERTEX_BLENDINDICES:
    case VERTEX_COLOR: return 4;
    }
    return 0;
}

// At most nine elements a declaration.
using VertexElementList = std::array<platform::GfxVertexElement, VERTEX_COMPONENT_COUNT>;

struct VertexFormat {
    const char* title = "";
    int32_t stride = 0;
    int32_t fallback = 0;
    // Byte offset of each component (VertexComponent order); -1 when absent.
    std::array<int32_t, VERTEX_COMPONENT_COUNT> offsets {};
    VertexElementList elements {};
    int32_t elementCount = 0;

    constexpr bool has(VertexComponent component) const { return offsets[static_cast<size_t>(component)] >= 0; }
    constexpr int32_t offset(VertexComponent component) const { return offsets[static_cast<size_t>(component)]; }
};

namespace vertex_format_detail {

struct Flags {
    bool second;
    bool lightmap;
    int32_t normals; // 0 none, 1 normals, 2 normals and binormals
    bool color;
    bool weights;
};

constexpr Flags flagsOf(int32_t id)
{
    if (id == VERTEX_FORMAT_TEMP)
        return {false, false, 0, true, false};
    return {id / 24 == 1, (id % 24) / 12 == 1, (id % 12) / 4, (id % 4) / 2 == 1, id % 2 == 1};
}

constexpr VertexFormat build(int32_t id, const char* title)
{
    using namespace platform;
    const Flags flags = flagsOf(id);
    VertexFormat format;
    format.title = title;
    format.offsets.fill(-1);
    auto add = [&format](VertexComponent component, GfxDeclType type, GfxDeclUsage usage, uint8_t usageIndex) {
        format.offsets[static_cast<size_t>(component)] = format.stride;
        format.elements[static_cast<size_t>(format.elementCount++)] = GfxVertexElement {
            0, static_cast<uint16_t>(format.stride), type, GFX_DECLMETHOD_DEFAULT, usage, usageIndex};
        format.stride += vertexComponentSize(component);
    };
    add(VERTEX_POSITION, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0);
    if (flags.normals > 0)
        add(VERTEX_NORMAL, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_NORMAL, 0);
    if (flags.color)
        add(VERTEX_COLOR, GFX_DECLTYPE_COLOR, GFX_DECLUSAGE_COLOR, 0);
    add(VERTEX_TEXCOORD0, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 0);
    if (flags.lightmap)
        add(VERTEX_LIGHTMAP, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 1);
    if (flags.second)
        add(VERTEX_TEXCOORD1, GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, flags.lightmap ? 2 : 1);
    if (flags.normals == 2)
        add(VERTEX_BINORMAL, GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_BINORMAL, 0);
    if (flags.weights) {
        add(VERTEX_BLENDINDICES, GFX_DECLTYPE_UBYTE4, GFX_DECLUSAGE_BLENDINDICES, 0);
        add(VERTEX_BLENDWEIGHTS, GFX_DECLTYPE_FLOAT4, GFX_DECLUSAGE_BLENDWEIGHT, 0);
    }
    // The fixed pipeline draws without weights, and a bump format as its
    // normal format.
    format.fallback = id - (flags.weights ? 1 : 0) - (flags.normals == 2 ? 4 : 0);
    return format;
}

inline constexpr std::array<const char*, VERTEX_FORMAT_COUNT> TITLES {
    "D", "D+Weights", "DC", "DC+Weights", "D+Normal", "D+Normal+Weights", "DC+Normal", "DC+Normal+Weights",
    "D+Bump", "D+Bump+Weights", "DC+Bump", "DC+Bump+Weights", "LM", "LM+Weights", "LMC", "LMC+Weights",
    "LM+Normal", "LM+Normal+Weights", "LMC+Normal", "LMC+Normal+Weights", "LM+Bump", "LM+Bump+Weights",
    "LMC+Bump", "LMC+Bump+Weights", "2+D", "2+D+Weights", "2+DC", "2+DC+Weights", "2+D+Normal",
    "2+D+Normal+Weights", "2+DC+Normal", "2+DC+Normal+Weights", "2+D+Bump", "2+D+Bump+Weights", "2+DC+Bump",
    "2+DC+Bump+Weights", "2+LM", "2+LM+Weights", "2+LMC", "2+LMC+Weights", "2+LM+Normal", "2+LM+Normal+Weights",
    "2+LMC+Normal", "2+LMC+Normal+Weights", "2+LM+Bump", "2+LM+Bump+Weights", "2+LMC+Bump", "2+LMC+Bump+Weights",
    "TEMP"};

constexpr std::array<VertexFormat, VERTEX_FORMAT_COUNT> buildAll()
{
    std::array<VertexFormat, VERTEX_FORMAT_COUNT> formats {};
    for (int32_t id = 0; id < VERTEX_FORMAT_COUNT; ++id)
        formats[static_cast<size_t>(id)] = build(id, TITLES[static_cast<size_t>(id)]);
    return formats;
}

} // namespace vertex_format_detail

inline constexpr std::array<VertexFormat, VERTEX_FORMAT_COUNT> VERTEX_FORMATS = vertex_format_detail::buildAll();

constexpr bool isVertexFormat(int32_t id) { return id >= 0 && id < VERTEX_FORMAT_COUNT; }

// The row of a format id; callers pass 0..48.
constexpr const VertexFormat& vertexFormat(int32_t id) { return VERTEX_FORMATS[static_cast<size_t>(id)]; }

// The title of a format for messages; "?" for an id outside the table.
constexpr const char* vertexFormatTitle(int32_t id) { return isVertexFormat(id) ? vertexFormat(id).title : "?"; }

static_assert(vertexFormat(0).stride == 20 && vertexFormat(47).stride == 84 && vertexFormat(48).stride == 24);
static_assert(vertexFormat(47).offset(VERTEX_BLENDWEIGHTS) == 68 && vertexFormat(33).fallback == 28);
static_assert(vertexFormat(36).offset(VERTEX_LIGHTMAP) == 20 && vertexFormat(36).offset(VERTEX_TEXCOORD1) == 28);

} // namespace kv
