// The character section read at start by two readers (the companion keys,
// then the rest), and the footstep lengths read again for every new
// movement encoder.
#include "character/CharacterSettings.h"
#include "character/ControllerTarget.h"
#include "character/MovementEncoder.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kv {
namespace {

// Both settings structs live outside the fixture and outlast a test, so they go back to defaults
// before and after each one. Tests parse ini text into a config the fixture owns, pass it to the
// readers and then look at the shared structs.
class CharacterSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override
    {
        // The reader's remembered source is the fixture's config, which dies with the fixture, so
        // it is forgotten here.
        forgetCharacterSettingsSource();
        resetAll();
    }
    static void resetAll()
    {
        characterSettings() = CharacterSettings {};
        companionSettings() = CompanionSettings {};
    }

    // The returned reference holds only until the next call, which replaces the config.
    IniConfig& parsed(const std::string& lines)
    {
        settings = std::make_unique<IniConfig>();
        MemoryStream text;
        EXPECT_EQ(text.write(lines.data(), static_cast<int32_t>(lines.size())), static_cast<int32_t>(lines.size()));
        (void)text.setPosition(0);
        // The stream was rewound after the write; otherwise parsing would start at the end of the
        // text.
        EXPECT_GE(settings->parse(text, false), 0);
        return *settings;
    }

    std::unique_ptr<IniConfig> settings;
};

TEST_F(CharacterSettingsTest, EachReaderTakesItsOwnKeysAndMissingOnesKeepTheirDefaults)
{
    IniConfig& ini = parsed("[character]\nangular_stay=2\ndistance_near=1,5\ndistance_skip=0.3\n"
                            "pathfind_companion_distance=12\ncompanion_update_period=0.5\n"
                            "max_sinangle_companion=0.2\n");
    readCompanionSettings(ini);
    // The ini text sets angular_stay to 2, so a 3 here shows the companion reader left it alone.
    EXPECT_EQ(characterSettings().angularStay, 3.0f) << "not the companion reader's key";
    EXPECT_EQ(companionSettings().pathfindCompanionDistance, 12.0f);
    EXPECT_EQ(companionSettings().companionUpdatePeriod, 0.5f);
    EXPECT_EQ(companionSettings().maxSinAngleCompanion, 0.2f);
    EXPECT_EQ(companionSettings().distanceRunCompanionCoeff, 1.5f) << "absent: the default";

    readCharacterSettings(ini);
    const CharacterSettings& read = characterSettings();
    EXPECT_EQ(read.angularStay, 2.0f);
    EXPECT_EQ(read.distanceNear, 1.5f) << "a comma is a decimal point";
    EXPECT_EQ(read.distanceSkip, 0.3f);
    // The similar pathfind_companion_distance=12 must not end up here.
    EXPECT_EQ(read.pathfindDistance, 30.0f) << "absent: the default";
    EXPECT_EQ(read.distanceClose, 0.15f);
    EXPECT_EQ(read.angularStayRun, 5.0f);
    EXPECT_EQ(read.firstAnglePrecision, 5.0f);
}

TEST_F(CharacterSettingsTest, StepLengthsAreReadForEachNewEncoder)
{
    EXPECT_EQ(readFootstepLengths().walk, 1.0f) << "no settings yet: the defaults";
    IniConfig& ini = parsed("[character]\nfps_walk_step_length=0.8\nfps_crouch_step_length=0.25\n");
    readCharacterSettings(ini);
    MovementEncoder first;
    EXPECT_EQ(first.stepLengths().walk, 0.8f);
    EXPECT_EQ(first.stepLengths().run, 1.5f);
    EXPECT_EQ(first.stepLengths().crouch, 0.25f);
    // A changed setting reaches the next encoder, not the one made.
    IniConfig& changed = parsed("[character]\nfps_walk_step_length=0.6\n");
    readCharacterSettings(changed);
    MovementEncoder second;
    EXPECT_EQ(second.stepLengths().walk, 0.6f);
    // The first encoder holds the lengths from its own construction: 0.8 stays 0.8 although the
    // setting is now 0.6.
    EXPECT_EQ(first.stepLengths().walk, 0.8f);
}

} // namespace
} // namespace kv
