/*
 * Turns a format id into a vertex layout by reading the id as mixed-radix digits, one digit for
 * each optional part of the vertex. Both public functions build the layout afresh through
 * layoutOf, so elements and stride come from the same additions and cannot disagree.
 */
#include "VertexFormats.h"

namespace kv::test {

using namespace platform;

namespace {

struct Layout {
    std::vector<GfxVertexElement> elements;
    int32_t stride = 0;
};

Layout layoutOf(int32_t id)
{
    Layout layout;
    // The stride so far is the offset of the next element, so the order of the calls fixes the
    // layout.
    auto add = [&layout](GfxDeclType type, GfxDeclUsage usage, uint8_t index) {
        layout.elements.push_back({0, static_cast<uint16_t>(layout.stride), type, GFX_DECLMETHOD_DEFAULT, usage, index});
        layout.stride += gfxDeclTypeSize(type);
    };
    // Must come before the digits are taken: 48 would otherwise decode like 0 and lose its colour.
    if (id == 48) { // position, colour, texcoord0
        add(GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0);
        add(GFX_DECLTYPE_COLOR, GFX_DECLUSAGE_COLOR, 0);
        add(GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 0);
        return layout;
    }
    // id = 24 * second + 12 * lightmap + 4 * normals + 2 * color + weights. Id 29 is 24 + 4 + 1:
    // position at 0, normal at 12, texcoords at 24 and 32, indices at 40, weights at 44, stride
    // 60.
    const bool second = id / 24 == 1;
    const bool lightmap = (id % 24) / 12 == 1;
    const int32_t normals = (id % 12) / 4;
    const bool color = (id % 4) / 2 == 1;
    const bool weights = id % 2 == 1;
    add(GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_POSITION, 0);
    if (normals > 0) {
        add(GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_NORMAL, 0);
    }
    if (color) {
        add(GFX_DECLTYPE_COLOR, GFX_DECLUSAGE_COLOR, 0);
    }
    add(GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 0);
    if (lightmap) {
        add(GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, 1);
    }
    if (second) {
        // Takes the next free set, so the indices have no gap without a lightmap.
        add(GFX_DECLTYPE_FLOAT2, GFX_DECLUSAGE_TEXCOORD, lightmap ? 2 : 1);
    }
    if (normals == 2) {
        add(GFX_DECLTYPE_FLOAT3, GFX_DECLUSAGE_BINORMAL, 0);
    }
    if (weights) {
        add(GFX_DECLTYPE_UBYTE4, GFX_DECLUSAGE_BLENDINDICES, 0);
        add(GFX_DECLTYPE_FLOAT4, GFX_DECLUSAGE_BLENDWEIGHT, 0);
    }
    return layout;
}

} // namespace

std::vector<GfxVertexElement> vertexFormatElements(int32_t id)
{
    return layoutOf(id).elements;
}

int32_t vertexFormatStride(int32_t id)
{
    return layoutOf(id).stride;
}

} // namespace kv::test
