// The shader database's fixed slots and the global macro list.
#include "render/resource/shader/ShaderDatabase.h"
#include "render/resource/shader/ShaderMacroList.h"

#include "core/log/Logger.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Every slot can be asked about, including those without a program and those outside the range:
// the answer is then an empty name or NO_SOURCE, never a failure.
TEST(ShaderDatabase, SlotsNameTheirProgramsSourcesAndProfiles)
{
    const ShaderDatabase database;
    EXPECT_EQ(database.vertexName(0), "");
    EXPECT_EQ(database.vertexSource(0), ShaderDatabase::NO_SOURCE);
    EXPECT_EQ(database.vertexName(6), "VS_HDR_plain");
    EXPECT_EQ(database.vertexSource(6), 255);
    EXPECT_EQ(database.vertexName(32), "") << "out of range";
    EXPECT_EQ(database.pixelName(15), "PS_HDR_luminance");
    EXPECT_EQ(database.pixelProfile(15), 0) << "the luminance pass uses the plain profile";
    // Profile 1 is what makes the package keys of these slots start with ps_2_a; profile 0 gives
    // ps_2_0.
    for (int32_t slot = 4; slot <= 14; ++slot) {
        EXPECT_EQ(database.pixelProfile(slot), 1) << slot;
    }
    EXPECT_EQ(database.pixelSource(30), ShaderDatabase::NO_SOURCE);
    EXPECT_EQ(database.pixelName(34), "PS_DYNAMIC20");
    EXPECT_EQ(database.pixelSource(-1), ShaderDatabase::NO_SOURCE);

    // The sources can be reached in two ways: source takes a position from 0 to 17, while
    // findSource takes an id such as 240 and returns null for one it does not know.
    ASSERT_EQ(database.sourceCount(), 18);
    EXPECT_EQ(database.source(0).fileName, "f_misc_11_ops.fx");
    EXPECT_EQ(database.source(7).fileName, "hbasedefs.fxh") << "stored lower-cased";
    ASSERT_NE(database.findSource(240), nullptr);
    EXPECT_EQ(database.findSource(240)->fileName, "f_20_dynamic.fx");
    EXPECT_EQ(database.findSource(999), nullptr);
}

TEST(ShaderMacroList, GlobalMacrosLogNineDefinesInOrder)
{
    ScopedLogger log;
    ShaderMacroList macros;
    macros.setupGlobals({});
    // The count leaves out the closing entry, so nine macros make ten entries.
    ASSERT_EQ(macros.count(), 9);
    ASSERT_EQ(macros.entries().size(), 10u);
    // Whoever walks the array stops at the entry whose name is null, so it has to stay last.
    EXPECT_EQ(macros.entries().back().name, nullptr) << "the terminator";
    EXPECT_EQ(macros.entries().back().definition, nullptr);
    macros.log();
    const char* const expected[] = {"#define GAME_ENGINE_COMPILATION", "#define VENDOR_NVIDIA", "#define CARD_DEFAULT",
        "#define MAX_BONES 78", "#define MAX_PARTICLES 61", "#define VERTEX_SHADER_SOURCE", "#define NUM_DOF_TAPS 7",
        "#define GaussianFilterLength 13", "#define GaussianFilterSmallLength 5"};
    ASSERT_EQ(log.get().recordCount(), 9);
    for (int32_t i = 0; i < 9; ++i) {
        // A macro without a value is logged by its name alone, and the position of each line is
        // checked as well as its text.
        EXPECT_EQ(log.get().record(i).text, expected[i]);
    }
}

TEST(ShaderMacroList, ClearLeavesTheTerminatorAndOtherSettingsNameOtherMacros)
{
    ShaderMacroList macros;
    ShaderMacroSettings settings;
    settings.vendor = ShaderMacroSettings::VENDOR_ATI;
    settings.cardClass = ShaderMacroSettings::CARD_LOW;
    settings.maxBones = 60;
    macros.setupGlobals(settings);
    // The order is the same as with default settings: entry 0 is the general macro, then come
    // vendor, card class and bone limit.
    EXPECT_STREQ(macros.entries()[1].name, "VENDOR_ATI");
    EXPECT_STREQ(macros.entries()[2].name, "CARD_LOW");
    EXPECT_STREQ(macros.entries()[3].definition, "60");
    macros.clear();
    EXPECT_EQ(macros.count(), 0);
    // The terminator stays after clearing, so even an empty list can be walked.
    ASSERT_EQ(macros.entries().size(), 1u);
    EXPECT_EQ(macros.entries()[0].name, nullptr);
}

} // namespace
} // namespace kv
