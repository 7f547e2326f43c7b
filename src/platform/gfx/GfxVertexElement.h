// One element of a vertex declaration: where a vertex component sits in which
// stream, how it is stored and what it means. A declaration is a list of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::platform {

enum GfxDeclType : uint8_t {
    GFX_DECLTYPE_FLOAT1 = 0,
    GFX_DECLTYPE_FLOAT2 = 1,
    GFX_DECLTYPE_FLOAT3 = 2,
    GFX_DECLTYPE_FLOAT4 = 3,
    GFX_DECLTYPE_COLOR = 4, // 0xAARRGGBB, read as four normalized floats (r, g, b, a)
    GFX_DECLTYPE_UBYTE4 = 5,
    GFX_DECLTYPE_SHORT2 = 6,
    GFX_DECLTYPE_SHORT4 = 7,
    GFX_DECLTYPE_UBYTE4N = 8,
};

enum GfxDeclUsage : uint8_t {
    GFX_DECLUSAGE_POSITION = 0,
    GFX_DECLUSAGE_BLENDWEIGHT = 1,
    GFX_DECLUSAGE_BLENDINDICES = 2,
    GFX_DECLUSAGE_NORMAL = 3,
    GFX_DECLUSAGE_PSIZE = 4,
    GFX_DECLUSAGE_TEXCOORD = 5,
    GFX_DECLUSAGE_TANGENT = 6,
    GFX_DECLUSAGE_BINORMAL = 7,
    GFX_DECLUSAGE_COLOR = 10,
};

inline constexpr uint8_t GFX_DECLMETHOD_DEFAULT = 0;

struct GfxVertexElement {
    uint16_t stream = 0;
    uint16_t offset = 0;
    GfxDeclType type = GFX_DECLTYPE_FLOAT3;
    uint8_t method = GFX_DECLMETHOD_DEFAULT;
    GfxDeclUsage usage = GFX_DECLUSAGE_POSITION;
    uint8_t usageIndex = 0;
    bool operator==(const GfxVertexElement&) const = default;
};

// Bytes of one element of a type; 0 for an unknown type.
int32_t gfxDeclTypeSize(GfxDeclType type);

// Checks a declaration: known types and usages, streams below maxStreams,
// no usage and index twice. Returns false with the reason in `why`.
bool gfxValidateDeclaration(const std::vector<GfxVertexElement>& elements, int32_t maxStreams, const char** why);

} // namespace kv::platform
