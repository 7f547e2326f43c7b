/*
 * Runs the display enumeration over null adapters and compares the lists it builds with literal
 * expectations. A test edits an adapter's modes, formats or capability answers, puts it into a
 * NullSystem, sets the switches on a DisplayEnumeration and calls enumerate(). The result is then
 * read downwards: adapters(), the devices of each adapter, and the combos of each device. A
 * ScopedLogger is created before the call, because part of what is checked is the text that the
 * enumeration logs.
 */
#include "render/device/DisplayEnumeration.h"

#include "render/device/VideoFixture.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace platform;

// The flag found is used twice: it is the expected return value of enumerate(), and its opposite
// says whether the closing error line must be in the log.
struct EnumerationCase {
    const char* what;
    std::vector<NullAdapter> adapters;
    bool found;
};

// Empties the mode list and nothing else, so a failing enumeration can be traced to the missing
// modes and not to formats or device types.
NullAdapter withoutModes()
{
    NullAdapter adapter = NullSystem::defaultAdapter();
    adapter.modes.clear();
    return adapter;
}

// A hardware device that takes no back-buffer format, beside reference and
// software devices that answer `others`.
NullAdapter withoutBackBuffers(GfxResult others)
{
    NullAdapter adapter = NullSystem::defaultAdapter();
    // A device that reports its caps is checked against this list, so an empty one leaves the
    // hardware type without a combination. The result of a case then hangs on what the other two
    // types answer.
    adapter.backBufferFormats.clear();
    adapter.refCapsResult = others;
    adapter.swCapsResult = others;
    return adapter;
}

// The two cases without back-buffer formats differ in the error code alone. GFX_ERR_INVALID_DEVICE
// drops both remaining types, so nothing is found; GFX_ERR_NOT_AVAILABLE offers them unchecked,
// and that is enough for success.
TEST(DisplayEnumeration, SucceedsOnlyWhenSomeDeviceTypeOfSomeAdapterHasACombination)
{
    const EnumerationCase cases[] = {
        {"the usual adapter", {NullSystem::defaultAdapter()}, true},
        {"no adapter at all", {}, false},
        {"an adapter without modes", {withoutModes()}, false},
        {"no back-buffer format, other types invalid", {withoutBackBuffers(GFX_ERR_INVALID_DEVICE)}, false},
        {"no back-buffer format, other types unchecked", {withoutBackBuffers(GFX_ERR_NOT_AVAILABLE)}, true},
        {"one good adapter among bad ones", {withoutModes(), NullSystem::defaultAdapter()}, true},
    };
    for (const EnumerationCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLogger log;
        NullSystem system(c.adapters);
        DisplayEnumeration enumeration;
        EXPECT_EQ(enumeration.enumerate(&system), c.found);
        // Comparing two booleans covers both directions: the line has to be there on failure and
        // must not be the last one on success.
        EXPECT_EQ(log->lastText() == "Can't find valid video adapters for game render", !c.found);
        // Adapters without a usable combination stay in the list. The mixed case expects 2 entries
        // although the first has no modes, so being listed does not mean that an adapter can be
        // used.
        EXPECT_EQ(enumeration.adapters().size(), c.adapters.size());
    }
}

TEST(DisplayEnumeration, NoGraphicsLayerIsRefused)
{
    ScopedLogger log;
    DisplayEnumeration enumeration;
    EXPECT_FALSE(enumeration.enumerate(nullptr));
    EXPECT_EQ(log->lastText(), "Can't initialize DirectX9");
}

// Varies the answer of the reference device while the hardware device stays healthy, which is why
// enumerate() succeeds in each case. An ordinal of 0 marks a type that is kept, -1 one that is
// dropped.
TEST(DisplayEnumeration, DeviceTypesThatCannotReportCapsAreDroppedOrOfferedUnchecked)
{
    struct Case {
        GfxResult capsResult;
        int32_t ordinal;
        bool combos;
    };
    const Case cases[] = {
        {GFX_ERR_NOT_AVAILABLE, 0, true},
        {GFX_ERR_INVALID_DEVICE, -1, false},
        {GFX_ERR_INVALID_CALL, -1, false},
        {GFX_ERR_OUT_OF_VIDEO_MEMORY, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(gfxResultName(c.capsResult));
        ScopedLogger log;
        NullAdapter adapter = NullSystem::defaultAdapter();
        adapter.refCapsResult = c.capsResult;
        // The braces copy the adapter into a vector, so changes to it have to be made before this
        // line.
        NullSystem system({adapter});
        DisplayEnumeration enumeration;
        enumeration.usesDepthBuffer = true;
        ASSERT_TRUE(enumeration.enumerate(&system));
        // A dropped type keeps its place in the devices list, with ordinal -1 and no combos. That
        // is what lets index 1 mean the reference device in all four cases.
        const DeviceInfo& ref = enumeration.adapters()[0].devices[1];
        EXPECT_EQ(ref.type, GFX_DEVICE_REF);
        EXPECT_EQ(ref.adapterOrdinal, c.ordinal);
        EXPECT_EQ(!ref.combos.empty(), c.combos);
        // The prefix is compared alone because the text after it depends on the error code of the
        // case.
        EXPECT_TRUE(log->record(0).text.starts_with("Can't get device(0,2) [REF] caps: "));
        for (const DeviceCombo& combo : ref.combos) {
            // Unchecked: the one depth format and no multisampling.
            EXPECT_EQ(combo.depthStencilFormats, std::vector<GfxFormat>{GFX_FORMAT_D16});
            EXPECT_EQ(combo.multiSampleTypes, (std::vector<MultiSampleEntry>{{GFX_MULTISAMPLE_NONE, 1}}));
        }
    }
}

TEST(DisplayEnumeration, CombinationsListWhatTheDeviceAccepts)
{
    ScopedLogger log;
    NullAdapter adapter = NullSystem::defaultAdapter();
    // Three modes go in and one comes out: the second repeats the first, and 320x240 is below the
    // smallest size taken.
    adapter.modes = {{1024, 768, 60, GFX_FORMAT_X8R8G8B8}, {1024, 768, 60, GFX_FORMAT_X8R8G8B8},
                     {320, 240, 60, GFX_FORMAT_X8R8G8B8}};
    adapter.backBufferFormats = {GFX_FORMAT_X8R8G8B8};
    adapter.depthFormats = {GFX_FORMAT_D16, GFX_FORMAT_D15S1, GFX_FORMAT_D24S8};
    adapter.multiSampleTypes = {{GFX_MULTISAMPLE_NONE, 1}, {GFX_MULTISAMPLE_4, 3}};
    adapter.halCaps.devCaps = GFX_DEVCAPS_HWTRANSFORMANDLIGHT;
    NullSystem system({adapter});
    DisplayEnumeration enumeration;
    enumeration.usesDepthBuffer = true;
    // With a minimum of 16, D16 just passes, D24S8 passes with 24, and D15S1 fails with 15.
    enumeration.minDepthBits = 16;
    ASSERT_TRUE(enumeration.enumerate(&system));

    const AdapterInfo& info = enumeration.adapters()[0];
    EXPECT_EQ(info.modes.size(), 1u) << "a repeated mode and one below 640x480 are left out";
    const std::vector<DeviceCombo>& combos = info.devices[0].combos;
    // An assertion and not an expectation, since the loop below would check nothing if the list
    // were empty.
    ASSERT_EQ(combos.size(), 2u) << "one back-buffer format, windowed and full screen";
    for (const DeviceCombo& combo : combos) {
        SCOPED_TRACE(combo.windowed);
        EXPECT_EQ(combo.depthStencilFormats, (std::vector<GfxFormat>{GFX_FORMAT_D16, GFX_FORMAT_D24S8}))
            << "D15S1 has too few depth bits";
        EXPECT_EQ(combo.multiSampleTypes,
                  (std::vector<MultiSampleEntry>{{GFX_MULTISAMPLE_NONE, 1}, {GFX_MULTISAMPLE_4, 3}}));
        EXPECT_EQ(combo.vertexProcessingTypes, (std::vector<int32_t>{0, 1, 2, 3})) << "no pure device";
    }
}

TEST(DisplayEnumeration, WindowedCombinationsNeverWaitForMoreThanOneRefresh)
{
    ScopedLogger log;
    NullSystem system;
    DisplayEnumeration enumeration;
    ASSERT_TRUE(enumeration.enumerate(&system));
    const std::vector<uint32_t> windowed{GFX_PRESENT_INTERVAL_IMMEDIATE, GFX_PRESENT_INTERVAL_DEFAULT,
                                         GFX_PRESENT_INTERVAL_ONE};
    const std::vector<uint32_t> fullScreen{GFX_PRESENT_INTERVAL_IMMEDIATE, GFX_PRESENT_INTERVAL_DEFAULT,
                                           GFX_PRESENT_INTERVAL_ONE,       GFX_PRESENT_INTERVAL_TWO,
                                           GFX_PRESENT_INTERVAL_THREE,     GFX_PRESENT_INTERVAL_FOUR};
    for (const AdapterInfo& adapter : enumeration.adapters()) {
        for (const DeviceInfo& device : adapter.devices) {
            for (const DeviceCombo& combo : device.combos) {
                // The usual adapter's reference and software types are offered unchecked, so they
                // carry the default interval alone. The hardware type has known caps and lists
                // what it supports, cut to three entries when windowed.
                const bool checked = device.type == GFX_DEVICE_HAL;
                const std::vector<uint32_t> expected =
                    !checked ? std::vector<uint32_t>{GFX_PRESENT_INTERVAL_DEFAULT}
                             : combo.windowed ? windowed : fullScreen;
                EXPECT_EQ(combo.presentIntervals, expected) << deviceTypeName(device.type) << combo.windowed;
            }
        }
    }
}

} // namespace
} // namespace kv
