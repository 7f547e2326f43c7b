/*
 * Checks the lookup from graphics result codes to names and texts, first with exact strings for
 * chosen codes and an unlisted one that must give the fallback, then by walking the table by
 * index.
 */
#include "platform/gfx/GfxResult.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kv::platform {
namespace {

TEST(GfxResultTest, NamesAndTextsOfTheCodesTheRendererLogs)
{
    struct Case {
        GfxResult code;
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {GFX_ERR_DEVICE_LOST, "GFX_ERR_DEVICE_LOST",
            "The device has been lost but cannot be reset at this time. Therefore, rendering is not possible"},
        {GFX_ERR_INVALID_CALL, "GFX_ERR_INVALID_CALL",
            "The method call is invalid. For example, a method's parameter may have an invalid value"},
        {GFX_ERR_OUT_OF_MEMORY, "GFX_ERR_OUT_OF_MEMORY",
            "Direct3D could not allocate sufficient memory to complete the call."},
        {static_cast<GfxResult>(0x12345678u), "Unknown Error", "Unknown Error"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(gfxResultName(c.code), c.name);
        EXPECT_STREQ(gfxResultText(c.code), c.text);
    }
}

TEST(GfxResultTest, TwentyThreeErrorCodesEachWithItsOwnNameAndText)
{
    // Sets drop duplicates, so a code or name listed twice would leave fewer than 24 entries. The
    // names are held as std::string to compare their characters rather than their pointers.
    std::set<uint32_t> codes;
    std::set<std::string> names;
    for (int32_t i = 0; i < gfxResultCount(); ++i) {
        const GfxResult code = gfxResultAt(i);
        codes.insert(code);
        names.insert(gfxResultName(code));
        EXPECT_STRNE(gfxResultText(code), "Unknown Error");
    }
    EXPECT_EQ(gfxResultCount(), 24); // GFX_OK and 23 errors
    EXPECT_EQ(codes.size(), 24u);
    EXPECT_EQ(names.size(), 24u);
    // Success sits at index 0, so the errors take indices 1 to 23.
    EXPECT_EQ(gfxResultAt(0), GFX_OK);
}

} // namespace
} // namespace kv::platform
