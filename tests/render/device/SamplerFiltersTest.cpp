/*
 * Checks how texture filters and addressing modes are derived from a device's capability bits. For
 * filters, the raw bits become masks in filterMasksOf(), and chooseSamplerFilters() combines the
 * masks with a kind, a level and the back-buffer flag into a triple. One test makes a whole
 * VideoDevice instead, to show how the texture setting selects the level and the anisotropy behind
 * those triples. Addressing is a separate single step, addressModesOf().
 */
#include "render/device/SamplerFilters.h"

#include "render/device/DeviceFixture.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace platform;

constexpr GfxTextureFilterType NONE = GFX_TEXF_NONE;
constexpr GfxTextureFilterType POINT = GFX_TEXF_POINT;
constexpr GfxTextureFilterType LINEAR = GFX_TEXF_LINEAR;
constexpr GfxTextureFilterType ANISOTROPIC = GFX_TEXF_ANISOTROPIC;

// The other caps keep their default values, so differences between cases come from the filter bits
// alone.
GfxCaps capsWith(uint32_t filterCaps)
{
    GfxCaps caps;
    caps.textureFilterCaps = filterCaps;
    return caps;
}

// WITHOUT_ANISOTROPY is computed from this value, so this definition has to come first.
const uint32_t WITH_ANISOTROPY = NullSystem::defaultCaps().textureFilterCaps;
// Clears the anisotropic bits for both minifying and magnifying and keeps the rest, so linear
// filtering remains as the next best choice. The flags are converted to uint32_t before the
// complement, which keeps the mask unsigned and 32 bits wide.
const uint32_t WITHOUT_ANISOTROPY =
    WITH_ANISOTROPY & ~uint32_t{GFX_FILTERCAPS_MINFANISOTROPIC | GFX_FILTERCAPS_MAGFANISOTROPIC};

// Each allowed filter is one bit, and bit 0 is set even for empty caps. 0xF therefore means four
// choices and 0x7 three: mip filtering has no anisotropic form.
TEST(SamplerFilters, TheMasksFollowTheCaps)
{
    const FilterMasks all = filterMasksOf(capsWith(WITH_ANISOTROPY));
    EXPECT_EQ(all.min, 0xFu);
    EXPECT_EQ(all.mag, 0xFu);
    EXPECT_EQ(all.mip, 0x7u);
    const FilterMasks none = filterMasksOf(capsWith(0));
    EXPECT_EQ(none.min, 1u) << "no filtering at all is always allowed";
    EXPECT_EQ(none.mag, 1u);
    EXPECT_EQ(none.mip, 1u);
}

// Level 2 asks for linear and level 3 for anisotropic filtering. Where the caps lack the wanted
// filter the choice steps down: kind 0 at level 3 goes from anisotropic to linear, then to point,
// then to none as bits are taken away.
TEST(SamplerFilters, EachKindTakesTheBestFilterItsCapsAllow)
{
    struct Case {
        const char* what;
        int32_t kind;
        int32_t level;
        uint32_t caps;
        // Matters for kind 14, where it overrides the level: levels 2 and 3 both end with point
        // filtering in all three fields.
        bool backBufferLarger;
        FilterTriple expected;
    };
    const Case cases[] = {
        {"kind 0, linear", 0, 2, WITH_ANISOTROPY, false, {LINEAR, LINEAR, LINEAR}},
        {"kind 0, anisotropic", 0, 3, WITH_ANISOTROPY, false, {ANISOTROPIC, ANISOTROPIC, LINEAR}},
        {"kind 0, anisotropic asked of a device without it", 0, 3, WITHOUT_ANISOTROPY, false, {LINEAR, LINEAR, LINEAR}},
        {"kind 0, a device of point sampling only", 0, 3,
         GFX_FILTERCAPS_MINFPOINT | GFX_FILTERCAPS_MAGFPOINT | GFX_FILTERCAPS_MIPFPOINT, false, {POINT, POINT, POINT}},
        {"kind 0, a device of no filtering", 0, 3, 0, false, {NONE, NONE, NONE}},
        {"kind 6 keeps its filters", 6, 3, WITH_ANISOTROPY, false, {LINEAR, LINEAR, LINEAR}},
        {"kind 6 keeps its filters at level 2", 6, 2, 0, false, {LINEAR, LINEAR, LINEAR}},
        {"kind 14, linear", 14, 2, WITH_ANISOTROPY, false, {POINT, LINEAR, LINEAR}},
        {"kind 14, anisotropic", 14, 3, WITH_ANISOTROPY, false, {POINT, ANISOTROPIC, LINEAR}},
        {"kind 14, anisotropic without it", 14, 3, WITHOUT_ANISOTROPY, false, {POINT, LINEAR, LINEAR}},
        {"kind 14, a larger back buffer, linear", 14, 2, WITH_ANISOTROPY, true, {POINT, POINT, POINT}},
        {"kind 14, a larger back buffer, anisotropic", 14, 3, WITH_ANISOTROPY, true, {POINT, POINT, POINT}},
        {"kind 15, linear", 15, 2, WITH_ANISOTROPY, false, {NONE, POINT, LINEAR}},
        {"kind 15, anisotropic", 15, 3, WITH_ANISOTROPY, false, {NONE, POINT, LINEAR}},
        {"kind 15, anisotropic without it", 15, 3, WITHOUT_ANISOTROPY, false, {NONE, POINT, LINEAR}},
        {"kind 16, linear", 16, 2, WITH_ANISOTROPY, false, {NONE, LINEAR, LINEAR}},
        {"kind 16, anisotropic", 16, 3, WITH_ANISOTROPY, false, {NONE, ANISOTROPIC, LINEAR}},
        {"kind 16, anisotropic without it", 16, 3, WITHOUT_ANISOTROPY, false, {NONE, LINEAR, LINEAR}},
        {"kind 17, linear", 17, 2, WITH_ANISOTROPY, false, {NONE, POINT, POINT}},
        {"kind 17, anisotropic", 17, 3, WITH_ANISOTROPY, false, {NONE, POINT, POINT}},
        {"kind 17, anisotropic without it", 17, 3, WITHOUT_ANISOTROPY, false, {NONE, POINT, POINT}},
        {"a kind that does not exist keeps its filters", 18, 3, WITH_ANISOTROPY, false, {LINEAR, LINEAR, LINEAR}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new logger for each case keeps the point sprite line of an earlier case from being
        // taken for this one's.
        ScopedLogger log;
        // The last argument holds the filters to start from. Kinds 6 and 18 must return it
        // unchanged, and a default-built triple is linear throughout; the row for kind 6 with caps
        // 0 shows that not even missing caps alter it.
        const FilterTriple chosen =
            chooseSamplerFilters(c.kind, c.level, filterMasksOf(capsWith(c.caps)), c.backBufferLarger, FilterTriple{});
        EXPECT_EQ(chosen.min, c.expected.min);
        EXPECT_EQ(chosen.mag, c.expected.mag);
        EXPECT_EQ(chosen.mip, c.expected.mip);
        EXPECT_EQ(log->lastText() == "Use point sprite filter for best image quality",
                  c.kind == 14 && c.backBufferLarger);
    }
}

// Texture 0 gives level 2 behaviour with an anisotropy of 1. Texture 1 gives anisotropic filtering
// at 7, which is half of the device's 15 rounded down, and texture 2 uses the full 15.
TEST(SamplerFilters, TheTextureSettingChoosesTheLevelAndTheAnisotropy)
{
    struct Case {
        int32_t texture;
        int32_t anisotropy;
        GfxTextureFilterType normalMin;
    };
    const Case cases[] = {{0, 1, LINEAR}, {1, 7, ANISOTROPIC}, {2, 15, ANISOTROPIC}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture);
        test::DeviceFixture fixture;
        // Set before makeDevice(), so that the device is created with this limit; the expected 7
        // and 15 depend on it.
        fixture.adapters[0].halCaps.maxAnisotropy = 15;
        VideoSettings settings = test::DeviceFixture::windowed();
        settings.texture = c.texture;
        ASSERT_TRUE(fixture.makeDevice(settings));
        const VideoDevice& device = fixture.device();
        EXPECT_EQ(device.anisotropy(), c.anisotropy);
        EXPECT_EQ(device.maxAnisotropy(), 15);
        EXPECT_EQ(device.samplerFilters()[0].normal.min, c.normalMin);
        // Holds for texture 0 as well, where the normal filter of the same kind is linear, so the
        // two sets are chosen independently.
        EXPECT_EQ(device.samplerFilters()[0].highQuality.min, ANISOTROPIC) << "always at the top level";
        // Kind 17 has the same triple at levels 2 and 3, so one expectation fits all three
        // settings.
        EXPECT_EQ(device.samplerFilters()[17].normal, (FilterTriple{NONE, POINT, POINT}));
    }
}

// Missing clamp and missing mirror both become wrap. Missing border becomes whatever clamp
// resolved to: clamp in the third case, but wrap in the second, where clamp is missing too.
TEST(SamplerFilters, TheAddressingFallsBackToWhatTheDeviceHas)
{
    struct Case {
        const char* what;
        uint32_t caps;
        AddressModes modes;
    };
    const Case cases[] = {
        {"everything", GFX_ADDRESSCAPS_WRAP | GFX_ADDRESSCAPS_CLAMP | GFX_ADDRESSCAPS_MIRROR | GFX_ADDRESSCAPS_BORDER,
         {GFX_TADDRESS_CLAMP, GFX_TADDRESS_WRAP, GFX_TADDRESS_MIRROR, GFX_TADDRESS_BORDER}},
        {"wrap only", GFX_ADDRESSCAPS_WRAP,
         {GFX_TADDRESS_WRAP, GFX_TADDRESS_WRAP, GFX_TADDRESS_WRAP, GFX_TADDRESS_WRAP}},
        {"clamp without border", GFX_ADDRESSCAPS_WRAP | GFX_ADDRESSCAPS_CLAMP,
         {GFX_TADDRESS_CLAMP, GFX_TADDRESS_WRAP, GFX_TADDRESS_WRAP, GFX_TADDRESS_CLAMP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GfxCaps caps;
        caps.textureAddressCaps = c.caps;
        EXPECT_EQ(addressModesOf(caps), c.modes);
    }
}

} // namespace
} // namespace kv
