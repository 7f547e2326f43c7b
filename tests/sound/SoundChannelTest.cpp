// The channel table and the device results' names in messages.
#include "sound/SoundChannel.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

using namespace platform;

// Each row pairs a channel number with what soundChannelInfo must return for it. The folder alone
// doesn't identify a channel: ambient and ambient_loop share "ambient" and differ in name and
// default loop.
TEST(SoundChannel, EachChannelHasItsNameFolderLoopAndBuffer)
{
    struct Case {
        int32_t channel;
        const char* name;
        const char* folder;
        bool loop;
        double seconds;
        bool can3D;
        bool mono;
    };
    const Case cases[] = {
        {SOUND_CHANNEL_EFFECT, "effect", "effect", false, 1.5, true, false},
        {SOUND_CHANNEL_VOICE, "voice", "voice", false, 1.0, false, true},
        {SOUND_CHANNEL_AMBIENT, "ambient", "ambient", false, 1.0, false, false},
        {SOUND_CHANNEL_AMBIENT_LOOP, "ambient_loop", "ambient", true, 1.0, false, false},
        {SOUND_CHANNEL_MUSIC, "music", "music", true, 10.0, false, false},
    };
    for (const Case& c : cases) {
        const SoundChannelInfo* info = soundChannelInfo(c.channel);
        // Stops the test at a missing entry, since the lines below read through the pointer.
        ASSERT_TRUE(info) << c.name;
        EXPECT_STREQ(info->name, c.name);
        EXPECT_STREQ(info->folder, c.folder) << c.name;
        EXPECT_EQ(info->defaultLoop, c.loop) << c.name;
        // 1.5, 1.0 and 10.0 are exact in binary floating point, so plain equality needs no
        // tolerance.
        EXPECT_EQ(info->bufferSeconds, c.seconds) << c.name;
        // The mask picks out the 3D control bit, so other bits in bufferFlags don't affect the
        // result.
        EXPECT_EQ((info->bufferFlags & DSBCAPS_CTRL3D) != 0, c.can3D) << c.name;
        EXPECT_EQ(info->mustBeMono, c.mono) << c.name;
    }
    // 5 is no channel, and master names only a volume.
    EXPECT_EQ(soundChannelInfo(5), nullptr);
    EXPECT_EQ(soundChannelInfo(SOUND_CHANNEL_MASTER), nullptr);
    // A negative number gives null as well, so a caller can test the pointer without checking the
    // sign first.
    EXPECT_EQ(soundChannelInfo(-1), nullptr);
}

TEST(SoundChannel, TwelveDeviceResultsHaveNamesTheOthersOne)
{
    // The last three rows share the fallback text. DS_OK is among them, so the text can't tell
    // success from an unnamed failure; that takes the result itself.
    const struct {
        AudioResult result;
        const char* name;
    } cases[] = {
        {DSERR_UNSUPPORTED, "DSERR_UNSUPPORTED"},
        {DSERR_NOAGGREGATION, "DSERR_NOAGGREGATION"},
        {DSERR_OUTOFMEMORY, "DSERR_OUTOFMEMORY"},
        {DSERR_INVALIDPARAM, "DSERR_INVALIDPARAM"},
        {DSERR_ALLOCATED, "DSERR_ALLOCATED"},
        {DSERR_CONTROLUNAVAIL, "DSERR_CONTROLUNAVAIL"},
        {DSERR_INVALIDCALL, "DSERR_INVALIDCALL"},
        {DSERR_BADFORMAT, "DSERR_BADFORMAT"},
        {DSERR_NODRIVER, "DSERR_NODRIVER"},
        {DSERR_UNINITIALIZED, "DSERR_UNINITIALIZED"},
        {DSERR_BUFFERTOOSMALL, "DSERR_BUFFERTOOSMALL"},
        {DSERR_DS8_REQUIRED, "DSERR_DS8_REQUIRED"},
        {DSERR_BUFFERLOST, "Unknown DSound Error"},
        {DSERR_GENERIC, "Unknown DSound Error"},
        {DS_OK, "Unknown DSound Error"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(directSoundErrorText(c.result), c.name);
}

} // namespace
} // namespace kv
