// The table of the 49 vertex formats against the rules that define them: the
// id's bits give the title and the components, the components give the
// offsets and the declaration, and a fallback is a prefix of its format.
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/mesh/VertexFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kv {
namespace {

using namespace platform;

// Rebuilds a title from the id, independently of the table. The id is a sum: 24 for second texture
// coordinates, 12 for a lightmap, 4 for a normal or 8 for bump, 2 for colour and 1 for weights. So
// 47 = 24 + 12 + 8 + 2 + 1 gives "2+LMC+Bump+Weights".
std::string titleFromBits(int32_t id)
{
    // Id 48 lies outside the scheme and has to be caught first, since the arithmetic below would
    // call it "D".
    if (id == VERTEX_FORMAT_TEMP)
        return "TEMP";
    // This digit has three values, not two, which is why the lightmap steps by 12 rather than by a
    // power of two.
    const int32_t normals = (id % 12) / 4;
    std::string title = id / 24 == 1 ? "2+" : "";
    title += (id % 24) / 12 == 1 ? "LM" : "D";
    title += (id % 4) / 2 == 1 ? "C" : "";
    title += normals == 1 ? "+Normal" : (normals == 2 ? "+Bump" : "");
    title += id % 2 == 1 ? "+Weights" : "";
    return title;
}

TEST(VertexFormats, TitlesFollowTheBitsOfTheId)
{
    for (int32_t id = 0; id < VERTEX_FORMAT_COUNT; ++id)
        EXPECT_EQ(vertexFormat(id).title, titleFromBits(id)) << id;
}

TEST(VertexFormats, ComponentsFollowEachOtherWithoutGapsAndMakeTheDeclaration)
{
    // The order is part of the record layout. Binormal and blend data come last, so that a
    // fallback can drop them by cutting off the tail.
    const VertexComponent recordOrder[] = {VERTEX_POSITION, VERTEX_NORMAL, VERTEX_COLOR, VERTEX_TEXCOORD0,
        VERTEX_LIGHTMAP, VERTEX_TEXCOORD1, VERTEX_BINORMAL, VERTEX_BLENDINDICES, VERTEX_BLENDWEIGHTS};
    for (int32_t id = 0; id < VERTEX_FORMAT_COUNT; ++id) {
        SCOPED_TRACE(vertexFormat(id).title);
        const VertexFormat& format = vertexFormat(id);
        const std::vector<GfxVertexElement> elements = DXStreamDeclarations::elements(id);
        int32_t offset = 0;
        size_t element = 0;
        for (const VertexComponent component : recordOrder) {
            if (!format.has(component))
                continue;
            // The running offset is the sum of the components so far, so any gap or overlap fails
            // here. Format 6 gives 0, 12, 24 and 28, and ends at its stride of 36.
            EXPECT_EQ(format.offset(component), offset);
            // Stops the test before the next lines index past the end of a declaration that is too
            // short.
            ASSERT_LT(element, elements.size());
            EXPECT_EQ(elements[element].offset, offset);
            EXPECT_EQ(gfxDeclTypeSize(elements[element].type), vertexComponentSize(component));
            offset += vertexComponentSize(component);
            ++element;
        }
        // Catches a declaration with elements left over that match no component of the format.
        EXPECT_EQ(element, elements.size());
        EXPECT_EQ(format.stride, offset);
        EXPECT_TRUE(gfxValidateDeclaration(elements, 1, nullptr));
    }
}

TEST(VertexFormats, AFallbackDropsWeightsAndBinormalsAndIsAPrefixOfItsFormat)
{
    for (int32_t id = 0; id < VERTEX_FORMAT_COUNT; ++id) {
        SCOPED_TRACE(vertexFormat(id).title);
        const VertexFormat& format = vertexFormat(id);
        const VertexFormat& fallback = vertexFormat(format.fallback);
        EXPECT_FALSE(fallback.has(VERTEX_BLENDWEIGHTS) || fallback.has(VERTEX_BLENDINDICES)
            || fallback.has(VERTEX_BINORMAL));
        // One step is enough: the fallback of a fallback is itself, as 47 leads to 42 and 42 stays
        // 42.
        EXPECT_EQ(fallback.fallback, format.fallback);
        const std::vector<GfxVertexElement> full = DXStreamDeclarations::elements(id);
        const std::vector<GfxVertexElement> head = DXStreamDeclarations::elements(format.fallback);
        // std::equal walks the full list for the length of the head, so the head must not be the
        // longer one.
        ASSERT_LE(head.size(), full.size());
        // Equal leading elements mean equal offsets, which is what allows a fallback record to be
        // made by copying the first bytes of the full one.
        EXPECT_TRUE(std::equal(head.begin(), head.end(), full.begin()));
        const bool dropsNothing = !format.has(VERTEX_BLENDWEIGHTS) && !format.has(VERTEX_BINORMAL);
        // A format is its own fallback exactly when it has neither weights nor binormals, so a
        // needless conversion fails the test as much as a missing one.
        EXPECT_EQ(format.fallback == id, dropsNothing);
    }
}

TEST(VertexFormats, RowsOfTheTable)
{
    struct Row {
        int32_t id;
        int32_t stride;
        int32_t fallback;
        VertexComponent component;
        int32_t offset;
    };
    // Numbers worked out by hand, to catch a mistake that the table and the declarations share.
    // For format 9 the blend indices follow 12 + 12 + 8 + 12 = 44 bytes. Its fallback takes off 1
    // for the weights and 4 to turn bump into a plain normal, which leaves 4.
    const Row rows[] = {
        {47, 84, 42, VERTEX_BLENDWEIGHTS, 68}, // every component
        {36, 36, 36, VERTEX_LIGHTMAP, 20},
        {36, 36, 36, VERTEX_TEXCOORD1, 28},
        {33, 72, 28, VERTEX_BINORMAL, 40},
        {9, 64, 4, VERTEX_BLENDINDICES, 44},
        {6, 36, 6, VERTEX_COLOR, 24},
        {48, 24, 48, VERTEX_TEXCOORD0, 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(vertexFormat(row.id).stride, row.stride);
        EXPECT_EQ(vertexFormat(row.id).fallback, row.fallback);
        EXPECT_EQ(vertexFormat(row.id).offset(row.component), row.offset);
    }
}

TEST(VertexFormats, SecondTextureCoordinatesTakeTheIndexAfterTheLightmap)
{
    // Format 24 has no lightmap, so its second coordinates take index 1. In 36 and 47 the lightmap
    // holds that index and they move on to 2.
    for (const auto& [id, index] : {std::pair {24, 1}, {36, 2}, {47, 2}}) {
        const std::vector<GfxVertexElement> elements = DXStreamDeclarations::elements(id);
        const int32_t offset = vertexFormat(id).offset(VERTEX_TEXCOORD1);
        // Looks the element up by offset, because several elements share the texture coordinate
        // usage and the index is the very thing being tested.
        const auto second = std::find_if(elements.begin(), elements.end(),
            [offset](const GfxVertexElement& e) { return e.offset == offset; });
        // The iterator is dereferenced next, so a missing element has to end the test here.
        ASSERT_NE(second, elements.end());
        EXPECT_EQ(second->usage, GFX_DECLUSAGE_TEXCOORD);
        EXPECT_EQ(second->usageIndex, index) << id;
    }
}

TEST(VertexFormats, TheTemporaryFormatIsDeclaredAsItsOwnRecord)
{
    // Position at 0, colour at 12 and texture coordinates at 16 add up to the 24-byte stride of
    // format 48.
    const std::vector<GfxVertexElement> expected {{0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
        {0, 12, GFX_DECLTYPE_COLOR, 0, GFX_DECLUSAGE_COLOR, 0},
        {0, 16, GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 0}};
    EXPECT_EQ(DXStreamDeclarations::elements(VERTEX_FORMAT_TEMP), expected);
    EXPECT_TRUE(DXStreamDeclarations::elements(VERTEX_FORMAT_NONE).empty());
}

} // namespace
} // namespace kv
