/*
 * Parses a small [tracker] section and checks the head tracking settings that come out of it. The
 * text goes through a memory stream, rewound before parsing, into an IniConfig, from which
 * readHeadTrackingSettings fills the one shared TrackerSettings. The test compares a copy of that.
 */
#include "model/anim/TrackerSettings.h"

#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(TrackerSettings, KeysAreReadWithACommaOrAPointAndMissingOnesKeepTheirDefaults)
{
    const std::string lines = "[tracker]\nAmpX.x=0,25\nhead_PhaseY.z=-1.5\nfLimX.y=2\nangle_limit=0.5\n"
                              "min_hands_distance=0.2\ntracker_reset_time=0,1\ntrace_controller_target=yes\n";
    IniConfig settings;
    MemoryStream text;
    ASSERT_EQ(text.write(lines.data(), static_cast<int32_t>(lines.size())), static_cast<int32_t>(lines.size()));
    ASSERT_EQ(text.setPosition(0), 0);
    ASSERT_GE(settings.parse(text, false), 0);
    readHeadTrackingSettings(settings);
    const TrackerSettings read = trackerSettings();
    // Puts the defaults back into the shared settings before the checks, so that even a failing
    // check leaves nothing behind for other tests.
    trackerSettings() = TrackerSettings {};

    const TrackerSettings defaults;
    EXPECT_EQ(read.ampX, (Vector3 {0.25f, defaults.ampX.y, defaults.ampX.z}));
    // The text sets z alone; 3 and -2 are the defaults.
    EXPECT_EQ(read.headPhaseY, (Vector3 {3.0f, -2.0f, -1.5f}));
    EXPECT_EQ(read.glanceLimitX, (Vector3 {-1.0f, 2.0f, 0.0f}));
    EXPECT_EQ(read.angleLimit, 0.5f);
    EXPECT_EQ(read.minHandsDistance, 0.2f);
    EXPECT_EQ(read.maxHandsDistance, 0.45f) << "absent: the default";
    EXPECT_FLOAT_EQ(read.trackerResetTime, 0.1f);
    EXPECT_TRUE(read.traceControllerTarget);
    EXPECT_EQ(read.glanceAmpY, defaults.glanceAmpY);
}

} // namespace
} // namespace kv
