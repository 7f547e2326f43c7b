// The swim settings of section "boat", read once at start.
#include "character/BoatSettings.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// Parses settings text, hands it to readBoatSettings and compares the shared boatSettings() with
// the text. That object outlives a test, so the defaults are put back before each parse and after
// each test; otherwise one test's values would leak into the next.
class BoatSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { boatSettings() = BoatSettings {}; }

    static void read(const std::string& lines)
    {
        boatSettings() = BoatSettings {};
        IniConfig settings;
        MemoryStream text;
        // A failed ASSERT leaves only this function: the caller's checks still run, against the
        // defaults set above.
        ASSERT_EQ(text.write(lines.data(), static_cast<int32_t>(lines.size())), static_cast<int32_t>(lines.size()));
        (void)text.setPosition(0);
        ASSERT_GE(settings.parse(text, false), 0);
        readBoatSettings(settings);
    }
};

TEST_F(BoatSettingsTest, EveryKeyIsReadAndAnAbsentOneKeepsItsDefault)
{
    // One key, boat_swim_torque_power, is left out so that its default of 1 can be seen to stand.
    read("[boat]\ndistance_close=0.3\ndistance_near=2\ndistance_skip=0.5\nfirst_angle_precision=10\n"
         "final_angle_precision=20\nstop_angle_precision=2\nboat_swim_angle_precision=7\nboat_swim_power=0.8\n"
         "boat_swim_near_power=0.5\nboat_stay_torque_power=3\n");
    const BoatSettings& read = boatSettings();
    struct Case {
        float value;
        float expected;
        const char* what;
    } const cases[] = {
        {read.distanceClose, 0.3f, "distance_close"},
        {read.distanceNear, 2.0f, "distance_near"},
        {read.distanceSkip, 0.5f, "distance_skip"},
        {read.firstAngleDegrees, 10.0f, "first_angle_precision"},
        {read.finalAngleDegrees, 20.0f, "final_angle_precision"},
        {read.stopAngleDegrees, 2.0f, "stop_angle_precision"},
        {read.swimAngleDegrees, 7.0f, "boat_swim_angle_precision"},
        {read.swimPower, 0.8f, "boat_swim_power"},
        {read.swimNearPower, 0.5f, "boat_swim_near_power"},
        {read.stayTorquePower, 3.0f, "boat_stay_torque_power"},
        {read.swimTorquePower, 1.0f, "boat_swim_torque_power: absent, the default"},
    };
    // The comparison is exact, so the text 0.3 has to parse to the same float as the literal 0.3f.
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.what;
}

TEST_F(BoatSettingsTest, OtherSectionsDoNotReachTheBoats)
{
    // The name boat_extra begins with "boat": matching sections by prefix would give 8 here
    // instead of the default 1.5.
    read("[character]\ndistance_near=9\n[boat_extra]\ndistance_near=8\n");
    EXPECT_EQ(boatSettings().distanceNear, 1.5f);
    EXPECT_EQ(boatSettings().distanceClose, 0.15f);
}

} // namespace
} // namespace kv
