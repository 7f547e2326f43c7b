// The sound volumes in section sound and their defaults in setup-defaults.
#include "sound/SoundVolumes.h"

#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"

#include <gtest/gtest.h>
#include <string>

namespace kv {
namespace {

// Checks how volumes pass between ini text and SoundVolumes. iniFrom parses a text into a config
// through a memory stream, and sectionText writes a config back to text, so the tests compare
// plain strings. The defaults are static and shared by the whole program, so the test that changes
// them ends by reading an empty config.
IniConfig iniFrom(const std::string& text, bool lock)
{
    IniConfig config;
    MemoryStream stream;
    EXPECT_EQ(stream.write(text.data(), static_cast<int32_t>(text.size())), static_cast<int32_t>(text.size()));
    // The write leaves the position at the end of the text, so without this rewind the parse would
    // find nothing.
    stream.setPosition(0);
    EXPECT_GE(config.parse(stream, lock), 0);
    return config;
}

std::string sectionText(const IniConfig& config)
{
    MemoryStream stream;
    EXPECT_GE(config.write(stream, false), 0);
    return std::string(reinterpret_cast<const char*>(stream.data()), static_cast<size_t>(stream.size()));
}

TEST(SoundVolumes, ReadingTakesTheKeysThatHaveValues)
{
    SoundVolumes volumes;
    EXPECT_FALSE(volumes.loaded);
    // A decimal comma reads like a point, so 0,5 gives 0.5, while a key without a value leaves its
    // volume alone.
    const IniConfig config = iniFrom("[sound]\nmaster = 0,5\nmusic = 0.25\nvoice =\n", false);
    volumes.readSettings(config, SoundVolumes::SECTION);
    EXPECT_TRUE(volumes.loaded);
    EXPECT_EQ(volumes.pairs[SOUND_VOLUME_MASTER].userVolume, 0.5f);
    EXPECT_EQ(volumes.pairs[SOUND_VOLUME_MUSIC].userVolume, 0.25f);
    EXPECT_EQ(volumes.pairs[SOUND_VOLUME_VOICE].userVolume, 1.0f) << "no value keeps the volume";
    EXPECT_EQ(volumes.pairs[SOUND_VOLUME_MUSIC].scriptFactor, 1.0f);
}

TEST(SoundVolumes, WritingGivesEachVolumeTwoDecimalsUnderItsChannelsName)
{
    // The music key comes from a config parsed with lock set, and the text expected below has no
    // music line: neither this 0.1 nor the 0.9 is written.
    IniConfig config = iniFrom("[sound]\nmusic = 0.1\n", true);
    SoundVolumes volumes;
    volumes.pairs[SOUND_VOLUME_AMBIENT_LOOP].userVolume = 0.333f;
    volumes.pairs[SOUND_VOLUME_MUSIC].userVolume = 0.9f;
    volumes.declareSettings(config, SoundVolumes::SECTION);
    EXPECT_EQ(sectionText(config), "\r\n\r\n;Set sound channels volumes in range 0..1\r\n"
                                   "[sound]\r\n"
                                   "ambient      = 1.00\r\n"
                                   "ambient_loop = 0.33\r\n"
                                   "effect       = 1.00\r\n"
                                   "master       = 0.80\r\n"
                                   "voice        = 1.00\r\n\r\n");
    EXPECT_TRUE(config.writePending());
}

TEST(SoundVolumes, DefaultsComeFromSetupDefaults)
{
    // The key with one f is what moves the effect volume off its built-in 0.6: no slot below
    // expects 0.6.
    SoundVolumes::readDefaults(iniFrom("[setup-defaults]\ndef_volume_efect = 0.5\ndef_volume_ambient = 0.3\n", true));
    const auto& pairs = SoundVolumes::defaults().pairs;
    const float expected[SOUND_VOLUME_COUNT] = {0.8f, 0.5f, 0.7f, 0.3f, 0.3f, 0.4f};
    for (int32_t slot = 0; slot < SOUND_VOLUME_COUNT; ++slot) {
        EXPECT_EQ(pairs[static_cast<size_t>(slot)].userVolume, expected[slot]) << SoundVolumes::keyName(slot);
        EXPECT_EQ(pairs[static_cast<size_t>(slot)].scriptFactor, 1.0f);
    }
    // A config without the section brings the built-in values back instead of keeping those read
    // before.
    SoundVolumes::readDefaults(IniConfig());
    EXPECT_EQ(SoundVolumes::defaults().pairs[SOUND_VOLUME_EFFECT].userVolume, 0.6f);
}

} // namespace
} // namespace kv
