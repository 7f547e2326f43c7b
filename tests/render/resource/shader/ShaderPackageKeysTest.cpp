// Every key the shader core's initialization asks for, in its order.
#include "render/resource/shader/ShaderPackageKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace kv {
namespace {

// Builds the key list once for the whole suite, since it holds over fifteen thousand entries, and
// shares it between the tests, which only read it.
class ShaderPackageKeys : public testing::Test {
protected:
    // The list exists from here until TearDownTestSuite, so the lookups below may be used only
    // inside a test.
    static void SetUpTestSuite() { keys_ = new std::vector<ShaderPackageKey>(listShaderPackageKeys()); }
    static void TearDownTestSuite()
    {
        delete keys_;
        keys_ = nullptr;
    }

    static const std::vector<ShaderPackageKey>& keys() { return *keys_; }
    // Searches from the front and returns a pointer into the shared list, or null if the key is
    // absent. The list must not be changed while such a pointer is in use.
    static const ShaderPackageKey* find(const std::string& key)
    {
        const auto found = std::find_if(keys().begin(), keys().end(),
            [&key](const ShaderPackageKey& entry) { return entry.key == key; });
        return found != keys().end() ? &*found : nullptr;
    }
    // The distance from the start of the list is the key's place in the load order; -1 means
    // absent and matches none of the expected positions.
    static int32_t position(const std::string& key)
    {
        const ShaderPackageKey* entry = find(key);
        return entry != nullptr ? static_cast<int32_t>(entry - keys().data()) : -1;
    }

private:
    static inline std::vector<ShaderPackageKey>* keys_ = nullptr;
};

TEST_F(ShaderPackageKeys, EveryKeyOnceInTheLoadOrder)
{
    ASSERT_EQ(keys().size(), 15809u);
    // A set drops duplicates, so a size equal to that of the list proves that no key occurs twice.
    std::set<std::string> distinct;
    for (const ShaderPackageKey& key : keys()) {
        distinct.insert(key.key);
    }
    EXPECT_EQ(distinct.size(), 15809u);

    struct Range {
        const char* first;
        int32_t at;
        const char* what;
    };
    // Each start is the sum of the sizes before it. Dynamic 13560, water 270 and water-normal 495
    // put vertex debug at 14325; its 40 keys lead to 14365, and 11 fixed vertex programs to the
    // pixel pass at 14376. The last position, 15808, is one less than the number of keys.
    const Range ranges[] = {
        {"vs_2_0vs-dyn20-", 0, "the vertex pass starts with the dynamic set"},
        {"vs_2_0vs-water20-river-[B]", 13560, "then water"},
        {"vs_2_0vs-waternorm20-river-", 13560 + 270, "then water-normal, whose first is all zero"},
        {"vs_2_0vs-vd--dTangent", 13560 + 270 + 495, "then vertex debug"},
        {"vs_2_0VS_RAINMAP", 14365, "then the fixed vertex slots with a source"},
        {"vs_2_0VS_OPS3", 14375, "the last fixed vertex slot loaded is 22"},
        {"ps_2_0ps-dyn20", 14376, "the pixel pass"},
        {"ps_2_0ps-water20-river", 14376 + 1316, "the untested all-zero river program"},
        {"ps_2_0ps-vd-vertexdebug", 14376 + 1316 + 43 + 45, "the one vertex-debug pixel program"},
        {"ps_2_0PS_RAINMAP", 15781, "fixed pixel slots"},
        {"ps_2_aPS_HDR_blur", 15784, "slots 4-14 are looked up as ps_2_a"},
        {"ps_2_0PS_HDR_luminance", 15794, "slot 15 as ps_2_0"},
        {"ps_2_0PS_PP_SEPIA_MASK", 15808, "the last key"},
    };
    for (const Range& range : ranges) {
        EXPECT_EQ(position(range.first), range.at) << range.what;
    }
    // The keys checked here must be absent, because the load stops at the first key that the
    // package lacks.
    EXPECT_EQ(find("vs_2_0vs-water20-river-"), nullptr) << "the all-zero water vertex program is never built";
    EXPECT_EQ(find("vs_2_0VS_DYNAMIC20"), nullptr) << "the sets' slots are not loaded as programs";
    EXPECT_EQ(find("ps_2_0PS_WATER20"), nullptr);
}

TEST_F(ShaderPackageKeys, KeysCarryTheirTemplateAndDefines)
{
    const ShaderPackageKey* skinned = find("vs_2_0vs-dyn20-2+PN");
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(skinned->kind, ShaderPackageKey::KIND_VERTEX);
    EXPECT_EQ(skinned->templateName, "f_20_dynamic_vs");
    // The nine global macros come first, at 0 to 8, so the permutation's own twelve begin at index
    // 9 with BONES.
    ASSERT_EQ(skinned->defines.size(), 21u);
    EXPECT_EQ(skinned->defines[0].name, "GAME_ENGINE_COMPILATION");
    EXPECT_FALSE(skinned->defines[0].hasValue);
    EXPECT_EQ(skinned->defines[9].name, "BONES");
    EXPECT_EQ(skinned->defines[9].value, "2");
    EXPECT_EQ(skinned->defines[10].name, "LIGHT");
    EXPECT_EQ(skinned->defines[10].value, "1");

    const ShaderPackageKey* blur = find("ps_2_aPS_HDR_blur");
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->kind, ShaderPackageKey::KIND_PIXEL);
    EXPECT_EQ(blur->templateName, "f_20_hdr_ps");
    // Nine global macros and one of its own make ten.
    ASSERT_EQ(blur->defines.size(), 10u);
    EXPECT_EQ(blur->defines.back().name, "PS_HDR_blur") << "a fixed program is selected by its own name";

    const ShaderPackageKey* ops = find("vs_2_0VS_OPS1");
    ASSERT_NE(ops, nullptr);
    // The template is the source file's name without its extension, followed by _vs or _ps for the
    // kind of program: f_misc_11_ops.fx becomes f_misc_11_ops_vs.
    EXPECT_EQ(ops->templateName, "f_misc_11_ops_vs");
    const ShaderPackageKey* water = find("ps_2_0ps-waternorm20-lake+P");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->templateName, "f_20_water_normal_ps");
}

} // namespace
} // namespace kv
