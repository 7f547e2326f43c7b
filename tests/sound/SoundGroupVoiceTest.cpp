// A voice named "group\name", as dialogs name their lines: its recording is
// the file of the group's subfolder of the voice folder, found by that name.
#include "sound/SoundFixture.h"

#include "sound/Sound.h"
#include "sound/SoundAliases.h"
#include "sound/SoundSource.h"

namespace kv::test {
namespace {

class SoundGroupVoiceTest : public SoundFixture {
protected:
    void SetUp() override
    {
        addSound("voice/keeper", "hello", sineTone(22'050, 1, 0.5, 440.0, 0.3));
        addSound("voice", "keeper_hello", sineTone(22'050, 1, 0.25, 440.0, 0.3));
        openGame();
        startSoundServicedByHand();
    }
};

TEST_F(SoundGroupVoiceTest, AGroupVoiceResolvesToItsSubfoldersRecording)
{
    const struct {
        const char* requested;
        double seconds; // 0: no recording of that name
    } cases[] = {
        {"keeper\\hello", 0.5},
        {"keeper_hello", 0.25},
        {"keeper/hello", 0.0},
        {"hello", 0.0},
    };
    for (const auto& c : cases) {
        const ResolvedSoundName resolved = sound_->sources().resolve(SOUND_CHANNEL_VOICE, c.requested);
        EXPECT_EQ(resolved.resourceName, c.requested);
        EXPECT_EQ(resolved.aliasPath, "direct");
        Sound* sound = sound_->createSound("hero.morph", SOUND_CHANNEL_VOICE, c.requested, 0);
        EXPECT_EQ(sound != nullptr, c.seconds > 0.0) << c.requested;
        if (!sound) {
            EXPECT_TRUE(logged(std::string("Sound resource [") + c.requested +
                               "] NOT found: Fail create sounds object [hero.morph]"))
                << c.requested;
            continue;
        }
        EXPECT_NEAR(sound->source().duration(), c.seconds, 0.01) << c.requested;
        EXPECT_TRUE(sound_->deleteSound(SOUND_CHANNEL_VOICE, sound_->findSound(SOUND_CHANNEL_VOICE, "hero.morph"),
                                        "hero.morph"));
    }
}

} // namespace
} // namespace kv::test
