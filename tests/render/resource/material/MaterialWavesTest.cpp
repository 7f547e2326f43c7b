// Water waves from the game's global script variables: which child of the
// wave group names the object, which waves count, what is reported when
// variables are missing; and the fixed pipeline's water settings.
#include "core/log/Logger.h"
#include "core/variables/ScriptVariable.h"
#include "core/variables/VariablesCore.h"
#include "render/device/VideoFixture.h"
#include "render/device/FixedWaterSettings.h"
#include "render/resource/material/MaterialWaves.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kv {
namespace {

// Builds a small tree of script variables and checks what readScriptWave copies from it into a
// MaterialWaves, then checks how readFixedWaterSettings reads its ini section. define() makes one
// group per wave field under the globals root, and child i of each group belongs to object i, so
// one object's wave is spread over the same position in all the groups. The tests then ask by key,
// sub-key and the material name "sea", and look at the result, the filled struct and the last log
// record. The log and the variables core belong to the fixture, so each test starts with its own.
class MaterialWavesTest : public testing::Test {
protected:
    // materials.mat_sea.wave.<field> with one child per object, named by
    // `objects`, holding the values of `values` (by field; 0 when absent).
    void define(const std::vector<std::string>& objects, const std::map<std::string, std::vector<float>>& values,
        const std::string& left = "")
    {
        ScriptVariable* root = &variables->globals().ensureRoot();
        for (const char* field : {"offset_x", "offset_y", "offset_z", "wave1_x", "wave1_y", "wave1_z", "wave1_scale",
                 "wave1_freq", "wave1_amp", "wave2_x", "wave2_y", "wave2_z", "wave2_scale", "wave2_freq",
                 "wave2_amp"}) {
            // The field named by `left` gets no group at all, which is not the same as a group
            // whose children hold 0.
            if (field == left)
                continue;
            const std::string path = std::string("materials.mat_sea.wave.") + field;
            // A fatal assertion leaves only define(), not the test that called it.
            ASSERT_TRUE(root->create(path));
            ScriptVariable* group = root->get(path);
            const auto found = values.find(field);
            for (size_t i = 0; i < objects.size(); ++i) {
                ScriptVariable& child = group->appendChild(objects[i]);
                // Short lists are padded with zeros: {1.0f} for three objects gives 1, 0, 0.
                child.setNumber(found != values.end() && i < found->second.size() ? found->second[i] : 0.0f);
            }
        }
    }

    ScopedLogger log;
    ScopedVariablesCore variables;
    MaterialWaves waves;
};

TEST_F(MaterialWavesTest, ChildrenNameObjectsByKeyAndSubKey)
{
    // The three values differ so that the direction read back tells which child was matched: 1 for
    // "boat", 2 for "boat:hull", 3 for "buoy:top".
    define({"boat", "boat:hull", "buoy:top"}, {{"wave1_x", {1.0f, 2.0f, 3.0f}}});
    struct Case {
        const char* key;
        const char* subkey;
        bool found;
        float direction;
    };
    // "boat" with "hull" expects 1, not 2: the plain child listed first is taken although an exact
    // one follows it.
    const Case cases[] = {
        {"boat", "", true, 1.0f},
        {"boat", "hull", true, 1.0f}, // a key alone matches any sub-key
        {"buoy", "top", true, 3.0f},
        {"buoy", "", false, 0.0f}, // a key with a sub-key needs one
        {"buoy", "mast", false, 0.0f},
        {"ship", "", false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + ":" + c.subkey);
        // Without the reset, a case that finds nothing would still show the direction of the case
        // before.
        waves = {};
        EXPECT_EQ(readScriptWave(waves, c.key, c.subkey, "sea"), c.found);
        EXPECT_EQ(waves.waves[0].direction[0], c.direction);
    }
}

TEST_F(MaterialWavesTest, ShortDirectionsDefineNoWave)
{
    // Read by column: "a" has a first direction of (0.3, 0, 0), "b" has (1, 0, 0) and a zero
    // second one, and "c" has (1, 0, 0) and (0, -2, 0).
    define({"a", "b", "c"}, {{"wave1_x", {0.3f, 1.0f, 1.0f}}, {"wave2_y", {1.0f, 0.0f, -2.0f}},
                                {"wave2_amp", {0.0f, 5.0f, 6.0f}}, {"wave1_freq", {0.0f, 0.5f, 0.5f}},
                                {"wave1_amp", {0.0f, 0.25f, 0.25f}}, {"wave1_scale", {0.0f, 2.0f, 2.0f}},
                                {"offset_z", {9.0f, 4.0f, 4.0f}}});
    // Values that the variables don't hold, so that a field left alone can be told from one
    // written with 0 or 9.
    waves.offset = {7.0f, 7.0f, 7.0f};
    waves.count = 5;
    // The result says that the object was found, not that it has a wave: it is true here with a
    // count of 0.
    ASSERT_TRUE(readScriptWave(waves, "a", "", "sea"));
    EXPECT_EQ(waves.count, 0) << "squared length 0.09";
    EXPECT_EQ(waves.offset, (std::array<float, 3> {7.0f, 7.0f, 7.0f})) << "the rest is left as it was";

    ASSERT_TRUE(readScriptWave(waves, "b", "", "sea"));
    EXPECT_EQ(waves.count, 1) << "a zero second direction, even with an amplitude";
    EXPECT_EQ(waves.offset, (std::array<float, 3> {0.0f, 0.0f, 4.0f}));
    EXPECT_EQ(waves.waves[0].frequency, 0.5f);
    EXPECT_EQ(waves.waves[0].amplitude, 0.25f);
    EXPECT_EQ(waves.waves[0].scale, 2.0f);
    // define() makes no field for the power, and it reads 0 after the call.
    EXPECT_EQ(waves.waves[0].power, 0.0f);

    ASSERT_TRUE(readScriptWave(waves, "c", "", "sea"));
    EXPECT_EQ(waves.count, 2);
    // The direction is kept as written, with its sign and length, and is not scaled to 1.
    EXPECT_EQ(waves.waves[1].direction[1], -2.0f);
    EXPECT_EQ(waves.waves[1].amplitude, 6.0f);
}

TEST_F(MaterialWavesTest, MissingVariablesAreReported)
{
    variables->globals().ensureRoot();
    EXPECT_FALSE(readScriptWave(waves, "boat", "", "sea"));
    EXPECT_EQ(log->recordCount(), 0) << "a material without waves is quiet";
    // With the other groups present, one missing field makes the read fail and is named by its
    // full path.
    define({"boat"}, {{"wave1_x", {1.0f}}}, "wave2_freq");
    EXPECT_FALSE(readScriptWave(waves, "boat", "", "sea"));
    EXPECT_EQ(log->lastText(), "\n\nCan't find script variable [globals.materials.mat_sea.wave.wave2_freq]");
    // With no core installed even the first wave's variables can't be found, and this is reported,
    // unlike the material without waves above.
    installVariablesCore(nullptr);
    EXPECT_FALSE(readScriptWave(waves, "boat", "", "sea"));
    EXPECT_EQ(log->lastText(), "\n\nCan't find script variable [globals.materials.mat_sea.wave.wave1_x]");
    // The fixture's core goes back before `variables` is destroyed. The checks above are EXPECT,
    // not ASSERT, so a failure there can't skip this line.
    installVariablesCore(&variables.get());
}

TEST(FixedWaterSettingsTest, KeysAcceptACommaAndKeepDefaultsWhenEmpty)
{
    // Covers a decimal comma, a decimal point, a key with nothing after the equals sign, and both
    // words for a switch.
    const IniConfig settings = test::iniFrom("[render_ffp]\nffp_water_wave_scale0 = 0,25\n"
                                             "ffp_water_wave_speedY2 = 1.5\nffp_water_wave_blend_amp =\n"
                                             "ffp_disable_water_lightpass = no\nffp_disable_lighting = yes\n");
    const FixedWaterSettings water = readFixedWaterSettings(settings);
    EXPECT_EQ(water.waveScale[0], 0.25f);
    // Index 1 has no key in the text, so this is the default; "0,25" changed index 0 alone.
    EXPECT_EQ(water.waveScale[1], 0.75f);
    EXPECT_EQ(water.waveSpeedY[2], 1.5f);
    EXPECT_EQ(water.waveSpeedX[0], 0.1f);
    EXPECT_EQ(water.blendAmp, 0.1f);
    EXPECT_FALSE(water.disableWaterLightpass);
    EXPECT_TRUE(water.disableLighting);
    // The switch is on by default, which shows that the "no" above was really read.
    EXPECT_TRUE(readFixedWaterSettings(IniConfig {}).disableWaterLightpass);
}

} // namespace
} // namespace kv
