// The model settings read at start: the keys of render_ffp, render, debug
// and character, each keeping its default when absent or not a number.
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "model/ModelSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// Feeds settings text through the same steps as a real read: the text goes into a memory stream,
// is parsed into an IniConfig and is then read into the shared model settings, which the test
// looks at through modelSettings(). A failed ASSERT here leaves only this helper, not the test
// that called it.
void readSettingsText(const std::string& lines)
{
    IniConfig settings;
    MemoryStream text;
    // Writing leaves the stream's position at the end of the text, which is why it is set back to
    // 0 before parsing.
    ASSERT_EQ(text.write(lines.data(), static_cast<int32_t>(lines.size())), static_cast<int32_t>(lines.size()));
    (void)text.setPosition(0);
    ASSERT_GE(settings.parse(text, false), 0);
    readModelSettings(settings);
}

TEST(ModelSettings, KeysAreReadAndMissingOnesKeepTheirDefaults)
{
    // Of the three periods only [2] gets a usable number. [1] holds a word and [0] is absent, so
    // both keep their defaults and the result is 1, 2, 8.
    readSettingsText("[render_ffp]\nmax_ffp_model_lights=6\nenable_ffp_animation_lod_update=true\n"
                     "ffp_animation_lod_update_period[2]=8\nffp_animation_lod_update_period[1]=two\n"
                     "[render]\nenable_lod2_sounds=true\nmax_footsteps_particles_distance=12.5\n"
                     "[debug]\ndebug_model_name=keeper\n[character]\ninterest_distance=7\n");
    const ModelSettings& read = modelSettings();
    EXPECT_EQ(read.maxFfpModelLights, 6);
    EXPECT_TRUE(read.element.ffpAnimationLodUpdate);
    EXPECT_EQ(read.element.ffpAnimationLodUpdatePeriod, (std::array<int32_t, 3> {1, 2, 8})) << "not a number: the default";
    EXPECT_TRUE(read.lod2Sounds);
    EXPECT_TRUE(read.lod1Footsteps) << "absent: the default";
    EXPECT_EQ(read.maxFootstepsParticlesDistance, 12.5f);
    EXPECT_EQ(read.lightAreaTestSphereRadius, 1.0f);
    EXPECT_EQ(read.debugModelName, "keeper");
    EXPECT_EQ(read.interestDistance, 7.0f);

    // Reading empty text brings the defaults back, so values from an earlier read do not linger:
    // the light count goes from 6 to 4.
    readSettingsText("");
    EXPECT_EQ(modelSettings().maxFfpModelLights, 4);
    EXPECT_EQ(modelSettings().debugModelName, "");
    EXPECT_EQ(modelSettings().interestDistance, 4.0f);
}

} // namespace
} // namespace kv
