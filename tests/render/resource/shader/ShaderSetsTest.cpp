// The shader sets: how many permutations each enumeration yields, the names
// and entry indices of chosen combinations, and flags outside their radix.
#include "render/resource/shader/MultyShaderDynamic20.h"
#include "render/resource/shader/MultyShaderVertexDebug.h"
#include "render/resource/shader/MultyShaderWater20.h"
#include "render/resource/shader/ShaderPackageKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kv {
namespace {

// The two kinds are enumerated under different profile pairs because the validity rules read the
// profiles: the water test below gets 270 vertex names with VERTEX_PASS and 630 with {1, 1}.
constexpr ShaderProfileIndices VERTEX_PASS {VERTEX_PASS_VERTEX_PROFILE, VERTEX_PASS_PIXEL_PROFILE};
constexpr ShaderProfileIndices PIXEL_PASS {PIXEL_PASS_VERTEX_PROFILE, PIXEL_PASS_PIXEL_PROFILE};

// The tally of one full enumeration. Comparing its parts tells two conditions apart: more names
// than distinctNames means a name was repeated, while more names than entries means several
// permutations select the same program.
struct Enumerated {
    int32_t names = 0;
    std::set<std::string> distinctNames;
    std::set<int32_t> entries;
    bool entryMissing = false;
};

// Walks the set's own iterator to its end and records the name and entry index at each stop. The
// set is taken by non-const reference because each step rewrites its current setup, which the name
// and index calls then read.
Enumerated enumerate(MultyShader& set, bool vertex, const ShaderProfileIndices& profiles)
{
    Enumerated result;
    // Passing true starts again at the first permutation, so the result doesn't depend on where an
    // earlier walk left the set. The calls inside the loop pass false to move on by one.
    bool more = vertex ? set.nextVertexPermutation(true, profiles) : set.nextPixelPermutation(true, profiles);
    while (more) {
        ++result.names;
        result.distinctNames.insert(vertex ? set.vertexShaderName() : set.pixelShaderName());
        const int32_t entry = vertex ? set.vertexEntryIndex() : set.pixelEntryIndex();
        // The flag is sticky: one permutation without an entry, or with an index at or past the
        // table's end, marks the whole enumeration, however many good ones follow.
        result.entryMissing = result.entryMissing || entry == MultyShader::NO_ENTRY
            || entry >= (vertex ? set.vertexTableSize() : set.pixelTableSize());
        result.entries.insert(entry);
        more = vertex ? set.nextVertexPermutation(false, profiles) : set.nextPixelPermutation(false, profiles);
    }
    return result;
}

TEST(ShaderSets, EnumerationsYieldTheirCounts)
{
    MultyShaderDynamic20 dynamic;
    MultyShaderWater20 water;
    MultyShaderWaterNorm20 waterNormal;
    MultyShaderVertexDebug vertexDebug;
    struct Case {
        MultyShader* set;
        bool vertex;
        int32_t names;
        int32_t entries;
        const char* what;
    };
    // The name and entry counts differ in one row: 495 water-normal vertex names fall on 315
    // entries, so 180 names reuse the entry of another. In the other rows the two counts agree, so
    // no two permutations there select the same program.
    const Case cases[] = {
        {&dynamic, true, 13560, 13560, "dynamic vertex: every valid combination its own entry"},
        {&dynamic, false, 1316, 1316, "dynamic pixel"},
        {&water, true, 270, 270, "water vertex: the all-zero combination is tested and rejected"},
        {&water, false, 43, 43, "water pixel: the all-zero river program is taken untested"},
        {&waterNormal, true, 495, 315, "water-normal vertex: LMODE 0 and 1 share an entry"},
        {&waterNormal, false, 45, 45, "water-normal pixel"},
        {&vertexDebug, true, 40, 40, "vertex debug"},
        {&vertexDebug, false, 1, 1, "vertex debug pixel: one program"},
    };
    for (const Case& c : cases) {
        const Enumerated result = enumerate(*c.set, c.vertex, c.vertex ? VERTEX_PASS : PIXEL_PASS);
        EXPECT_EQ(result.names, c.names) << c.what;
        // The set of names is compared with the expected total, not with result.names, so a
        // repeated name fails here even when the number of steps is right.
        EXPECT_EQ(static_cast<int32_t>(result.distinctNames.size()), c.names) << c.what << ": names repeat";
        EXPECT_EQ(static_cast<int32_t>(result.entries.size()), c.entries) << c.what;
        EXPECT_FALSE(result.entryMissing) << c.what;
    }
}

TEST(ShaderSets, WaterRuleAdmitsLitAmbientWhenBothProfilesAreSet)
{
    MultyShaderWater20 water;
    // The product is 360, so 630 names are expected. Each factor is the number of values one free
    // flag can take in the combinations that this profile pair adds to the usual 270.
    EXPECT_EQ(enumerate(water, true, {1, 1}).names, 270 + 2 * 2 * 2 * 5 * 3 * 3);
}

// One setup with what both program kinds should make of it. The names and entries are expected for
// invalid setups too, because the set works them out without asking whether the combination is
// valid.
struct DynamicCase {
    MultyShaderDynamic20::Setup setup;
    const char* vertexName;
    const char* pixelName;
    int32_t vertexEntry;
    int32_t pixelEntry;
    bool valid;
    const char* what;
};

using DynamicFlag = std::pair<int32_t MultyShaderDynamic20::Setup::*, int32_t>;

// Builds a setup from pairs of member pointer and value. Flags that aren't listed keep the
// defaults of Setup, so each case below names just what differs from the all-zero row; if a flag
// is listed twice, the later value stands.
MultyShaderDynamic20::Setup dynamicSetup(std::initializer_list<DynamicFlag> flags)
{
    MultyShaderDynamic20::Setup setup;
    for (const auto& [field, value] : flags) {
        setup.*field = value;
    }
    return setup;
}

TEST(ShaderSets, DynamicNamesAndEntries)
{
    using S = MultyShaderDynamic20::Setup;
    // An entry index is a sum of flag values times weights. In the second row the vertex index is
    // 2 * 155520 for the bones, 1728 for the point light and 36 for the normal map, which makes
    // 312804. The pixel index has no bones term and is 864 + 12 = 876. Changing the radix of one
    // flag shifts the weights of the flags above it, and with them these numbers.
    const DynamicCase cases[] = {
        {dynamicSetup({}), "vs-dyn20-", "ps-dyn20", 0, 0, true, "all zero"},
        {dynamicSetup({{&S::bones, 2}, {&S::light, LIGHT_POINT}, {&S::normalmap, NORMALMAP_COMPRESSED}}),
            "vs-dyn20-2+PN", "ps-dyn20+PN", 312804, 876, true, "skinned, point-lit and normal-mapped"},
        {dynamicSetup({{&S::depth, DEPTH_YES}, {&S::ambient, AMBIENT_BASE}, {&S::bones, 2}}), "vs-dyn20-2[B]-DoF",
            "ps-dyn20[B]-DoF", 388944, 38952, true, "depth of field with an ambient base"},
        {dynamicSetup({{&S::depth, DEPTH_YES}, {&S::normalmap, NORMALMAP_COMPRESSED}}), "vs-dyn20-N-DoF",
            "ps-dyn20N-DoF", 77760 + 36, 38880 + 12, false, "depth of field never has a normal map"},
        {dynamicSetup({{&S::normalmap, NORMALMAP_COMPRESSED}}), "vs-dyn20-N", "ps-dyn20N", 36, 12, false,
            "a normal map without light or reflection needs the lightmap ambient"},
        {dynamicSetup({{&S::normalmap, NORMALMAP_COMPRESSED}, {&S::ambient, AMBIENT_LM}, {&S::specular, 1}}),
            "vs-dyn20-[Lm]SN", "ps-dyn20[Lm]SN", 36 + 3 * 144 + 72, 12 + 3 * 72 + 24, true,
            "with the lightmap ambient it may carry a specular term"},
        {dynamicSetup({{&S::parallax, PARALLAX_OCCLUSION}}), "vs-dyn20-#o", "ps-dyn20#o", 18, 6, false,
            "occlusion parallax is never built"},
        {dynamicSetup({{&S::ambient, AMBIENT_SKIN}}), "vs-dyn20-[S]", "ps-dyn20[S]", 4 * 144, 4 * 72, false,
            "the skin ambient is never built"},
        {dynamicSetup({{&S::light, LIGHT_DIRECT}, {&S::specular, SPECULAR_MAP}}), "vs-dyn20-+DSm", "ps-dyn20+DSm",
            2 * 1728 + 72, 2 * 864 + 2 * 24, true, "a specular map: vertex entry of SPECULAR 1, pixel of 2"},
    };
    for (const DynamicCase& c : cases) {
        // A new set for each case keeps flags of the previous row from leaking into this one.
        MultyShaderDynamic20 set;
        set.setup() = c.setup;
        EXPECT_EQ(set.vertexShaderName(), c.vertexName) << c.what;
        EXPECT_EQ(set.pixelShaderName(), c.pixelName) << c.what;
        EXPECT_EQ(set.vertexEntryIndex(), c.vertexEntry) << c.what;
        EXPECT_EQ(set.pixelEntryIndex(), c.pixelEntry) << c.what;
        // Validity is checked apart from the indices: the normal map without light has the entries
        // 36 and 12 and is still invalid, so having an entry index doesn't show that a combination
        // is built.
        EXPECT_EQ(set.setup().valid(), c.valid) << c.what;
    }
}

TEST(ShaderSets, SpecularMapSharesTheVertexEntryOfTheConstantSpecular)
{
    MultyShaderDynamic20 set;
    set.setup().light = LIGHT_POINT;
    set.setup().specular = SPECULAR_CONST;
    const int32_t vertexConst = set.vertexEntryIndex();
    const int32_t pixelConst = set.pixelEntryIndex();
    set.setup().specular = SPECULAR_MAP;
    EXPECT_EQ(set.vertexEntryIndex(), vertexConst);
    // SPECULAR weighs 24 in the pixel index, so going from the constant to the map moves it by one
    // step. The vertex index clamps the flag to 1 and stays where it was.
    EXPECT_EQ(set.pixelEntryIndex(), pixelConst + 24);
}

// A flag outside its radix would carry into the next flag's digit and
// select another permutation's program: it selects none instead.
TEST(ShaderSets, FlagsOutsideTheirRadixHaveNoEntry)
{
    MultyShaderDynamic20 dynamic;
    dynamic.setup().light = LIGHT_POINT;
    // With a radix of 3 and a weight of 24, a SPECULAR digit of 3 would add 72, exactly what one
    // step of AMBIENT adds, and the sum alone couldn't tell the two apart.
    dynamic.setup().specular = SPECULAR_AMAP;
    EXPECT_EQ(dynamic.pixelEntryIndex(), MultyShader::NO_ENTRY) << "SPECULAR_AMAP in the pixel radix of 3";
    EXPECT_NE(dynamic.vertexEntryIndex(), MultyShader::NO_ENTRY) << "the vertex index clamps SPECULAR to 1";
    // SPECULAR goes back to zero first, so that LMODE alone can be the reason for the missing
    // entries that follow.
    dynamic.setup().specular = 0;
    dynamic.setup().lmode = 3;
    EXPECT_EQ(dynamic.vertexEntryIndex(), MultyShader::NO_ENTRY);
    EXPECT_EQ(dynamic.pixelEntryIndex(), MultyShader::NO_ENTRY);
    // A negative digit would lower the sum and land on a smaller valid index, so the lower bound
    // needs its own check.
    dynamic.setup().lmode = -1;
    EXPECT_EQ(dynamic.pixelEntryIndex(), MultyShader::NO_ENTRY);

    MultyShaderWaterNorm20 water;
    water.setup().light = LIGHT_DIRECT;
    water.setup().specular = SPECULAR_AMAP;
    EXPECT_EQ(water.vertexEntryIndex(), MultyShader::NO_ENTRY);
    EXPECT_EQ(water.pixelEntryIndex(), MultyShader::NO_ENTRY);
    // Here the vertex index refuses SPECULAR_MAP where the dynamic set clamps it and shares an
    // entry. The same flag value can therefore have an entry in one set and none in another.
    water.setup().specular = SPECULAR_MAP;
    EXPECT_EQ(water.vertexEntryIndex(), MultyShader::NO_ENTRY) << "the water vertex radix of SPECULAR is 2";
    EXPECT_NE(water.pixelEntryIndex(), MultyShader::NO_ENTRY);

    MultyShaderVertexDebug debug;
    debug.setup().vertexDebug = 8;
    EXPECT_EQ(debug.vertexEntryIndex(), MultyShader::NO_ENTRY);
}

TEST(ShaderSets, WaterAndDebugNames)
{
    MultyShaderVertexDebug debug;
    debug.setup().bones = 2;
    debug.setup().vertexDebug = VERTEXDEBUG_COLORTANGENT;
    EXPECT_EQ(debug.vertexShaderName(), "vs-vd-2-dCT");
    EXPECT_EQ(debug.vertexEntryIndex(), 21);
    // Assigning a default setup clears both flags at once. Zero bones write nothing between their
    // separators, which is why the expected name has two hyphens in a row.
    debug.setup() = {};
    EXPECT_EQ(debug.vertexShaderName(), "vs-vd--dTangent");
    EXPECT_EQ(debug.pixelShaderName(), "ps-vd-vertexdebug");

    MultyShaderWater20 water;
    // A set that was just made already names the river program, the all-zero combination that the
    // enumeration takes for pixels and rejects for vertices.
    EXPECT_EQ(water.pixelShaderName(), "ps-water20-river");
    EXPECT_EQ(water.vertexShaderName(), "vs-water20-river-");

    // LMODE 0 and 1 of the water-normal vertex programs: two names, one entry.
    MultyShaderWaterNorm20 normal;
    normal.setup().water = WATER_LAKE;
    normal.setup().light = LIGHT_POINT;
    EXPECT_EQ(normal.vertexShaderName(), "vs-waternorm20-lake-+P");
    // The entry is kept before LMODE changes, since the set computes it from the current flags.
    // The name gains +A while the index stays, which is how 495 names fit into 315 entries.
    const int32_t entry = normal.vertexEntryIndex();
    normal.setup().lmode = LMODE_ATTEN;
    EXPECT_EQ(normal.vertexShaderName(), "vs-waternorm20-lake-+P+A");
    EXPECT_EQ(normal.vertexEntryIndex(), entry);
}

TEST(ShaderSets, MacrosFollowTheGlobalOnesInTheSetsOrder)
{
    MultyShaderDynamic20 dynamic;
    // The first and the last macro in the order get different values, so a definition attached to
    // the wrong name shows up in the checks of entries 9 and 20.
    dynamic.setup().bones = 3;
    dynamic.setup().wave = 2;
    ShaderMacroList macros;
    dynamic.setupMacros(macros, {});
    // Nine global macros come first, so the set's own twelve occupy the indices 9 to 20. The
    // assertion stops the test before the loop could read past a shorter list.
    ASSERT_EQ(macros.count(), 9 + 12);
    const char* const order[] = {"BONES", "LIGHT", "ENVMAP", "LMASK", "LMODE", "AMBIENT", "SPECULAR", "PARALLAX",
        "NORMALMAP", "TERRAIN", "DEPTH", "WAVE"};
    for (size_t i = 0; i < std::size(order); ++i) {
        EXPECT_STREQ(macros.entries()[9 + i].name, order[i]);
    }
    EXPECT_STREQ(macros.entries()[9].definition, "3");
    EXPECT_STREQ(macros.entries()[20].definition, "2");

    MultyShaderWater20 water;
    // The same list is passed again without being cleared. The count of 16 instead of 21 + 16 = 37
    // shows that setupMacros replaces the contents and doesn't append to them.
    water.setupMacros(macros, {});
    ASSERT_EQ(macros.count(), 9 + 7);
    EXPECT_STREQ(macros.entries()[9].name, "WATER");
    EXPECT_STREQ(macros.entries()[15].name, "WAVE");
}

} // namespace
} // namespace kv
