// The navigation settings read at start: the teleport ranges of "companion"
// and the path-following values of "pathfind" with their weight table.
#include "character/NavigationSettings.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Parses short settings texts and checks the values that the two readers leave in the global
// navigation settings. That object is shared by the whole program: read resets it before each text
// and TearDown after each test, so no value passes from one case to another. The path reader also
// builds the weight table, whose size and falling values are checked.
class NavigationSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { navigationSettings() = NavigationSettings {}; }

    static void read(const std::string& lines)
    {
        // Without this a key missing from the text would show the value of the read before, not
        // its default.
        navigationSettings() = NavigationSettings {};
        IniConfig settings;
        MemoryStream text;
        ASSERT_EQ(text.write(lines.data(), static_cast<int32_t>(lines.size())), static_cast<int32_t>(lines.size()));
        (void)text.setPosition(0);
        // A failed ASSERT leaves only this helper; the calling test goes on with the settings as
        // they were reset.
        ASSERT_GE(settings.parse(text, false), 0);
        readTeleportSettings(settings);
        readPathFindSettings(settings);
    }
};

TEST_F(NavigationSettingsTest, KeysAreReadAndMissingOnesKeepTheirDefaults)
{
    read("[companion]\ndead_teleport_limit=40\nnear_teleport_range=6.5\n"
         "[pathfind]\npath_details=3\npath_weight_coeff=0.5\npath_lock_lookup=1\npath_obtacles_lookup=0\n"
         "path_head_lookup=ten\ndebug_disable_pathfind=true\n");
    const NavigationSettings& read = navigationSettings();
    EXPECT_EQ(read.deadTeleportLimit, 40.0f);
    EXPECT_EQ(read.nearTeleportRange, 6.5f);
    EXPECT_EQ(read.timeDeadTeleportLimit, 15.0f) << "absent: the default";
    EXPECT_EQ(read.closestTeleportLimit, 2.0f);
    EXPECT_EQ(read.timeDeadTeleportValue, 30.0f);
    EXPECT_EQ(read.details, 3);
    EXPECT_EQ(read.lockLookup, 1);
    EXPECT_EQ(read.eyeLookup, 4);
    EXPECT_EQ(read.headLookup, 15) << "not a number: the default";
    EXPECT_EQ(read.obstaclesLookup, 0);
    EXPECT_TRUE(read.pathfindDisabled);
    // Three details and the default length of 1 give three weights. The first is 1 and each one
    // after it is the one before times the coefficient 0.5.
    EXPECT_EQ(read.weights, (std::vector<float> {1.0f, 0.5f, 0.25f}));
}

TEST_F(NavigationSettingsTest, TheWeightTableHasDetailsTimesLengthEntries)
{
    // The count is details times length after both are raised to at least 1: -4 and 3 give 1 * 3 =
    // 3, and 2 and -1 give 2 * 1 = 2. A key left out counts with its default, 5 details and length
    // 1.
    struct Case {
        const char* keys;
        size_t count;
        const char* what;
    } const cases[] = {
        {"", 5, "the defaults: five weights"},
        {"path_details=5\npath_weight_length=2\n", 10, "details 5 and length 2: ten"},
        {"path_details=0\n", 1, "no details would divide by zero: read as 1"},
        {"path_details=-4\npath_weight_length=3\n", 3, "negative details: read as 1"},
        {"path_weight_length=0\n", 5, "no length would leave no weights: read as 1"},
        {"path_details=2\npath_weight_length=-1\n", 2, "a negative length: read as 1"},
    };
    for (const Case& c : cases) {
        read(std::string("[pathfind]\n") + c.keys);
        const NavigationSettings& read = navigationSettings();
        EXPECT_EQ(read.weights.size(), c.count) << c.what;
        EXPECT_GE(read.details, 1) << c.what;
        EXPECT_GE(read.weightLength, 1) << c.what;
    }
    // Back to the defaults, since the last case left its own table behind.
    read("");
    const std::vector<float>& weights = navigationSettings().weights;
    ASSERT_EQ(weights.size(), 5u);
    // The fifth weight is the first, 1, multiplied four times by 0.9: 0.9, 0.81, 0.729, 0.6561.
    EXPECT_FLOAT_EQ(weights[4], 0.6561f);
}

} // namespace
} // namespace kv
