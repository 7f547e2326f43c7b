// The scenes' sounds kept by the game: created, counted, played, simulated
// and deleted on the current scene, and a saved one loaded back.
#include "app/GameSceneSounds.h"

#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundFixture.h"

namespace kv::test {
namespace {

class GameSceneSoundsTest : public SoundFixture {
protected:
    void SetUp() override
    {
        addSound("ambient", "surf", sineTone(44'100, 1, 0.5, 220.0, 0.4));
        openGame();
        startSound();
        scenes_ = std::make_unique<GameSceneSounds>(*sound_, [this] { return scene_; }, LuaSoundCaller::Hooks{});
    }

    void TearDown() override
    {
        scenes_.reset();
        EXPECT_TRUE(sound_->release());
    }

    int32_t scene_ = 0;
    std::unique_ptr<GameSceneSounds> scenes_;
};

TEST_F(GameSceneSoundsTest, SoundsBelongToTheCurrentSceneAndGoWithIt)
{
    EXPECT_EQ(scenes_->scene_createSound(SOUND_CHANNEL_AMBIENT, "surf", "waves"), nullptr);
    EXPECT_TRUE(logged("Can't create sound [waves]: Create scene first"));
    EXPECT_EQ(scenes_->scene_soundCount(SOUND_CHANNEL_AMBIENT), 0);
    EXPECT_TRUE(logged("Can't search scene sounds: Create scene first"));
    EXPECT_EQ(scenes_->scene_soundCount(5), -1);
    EXPECT_TRUE(logged("INVALID SOUND INDEX"));

    scene_ = 1;
    Sound* waves = scenes_->scene_createSound(SOUND_CHANNEL_AMBIENT, "surf", "waves");
    ASSERT_TRUE(waves);
    EXPECT_EQ(scenes_->scene_createSound(SOUND_CHANNEL_AMBIENT, "surf", "waves"), nullptr);
    EXPECT_TRUE(scenes_->scene_playSound("gulls", "surf", SOUND_CHANNEL_AMBIENT));
    EXPECT_EQ(scenes_->scene_soundCount(SOUND_CHANNEL_AMBIENT), 2);
    EXPECT_FALSE(scenes_->scene_playSound("none", "missing", SOUND_CHANNEL_AMBIENT));
    EXPECT_TRUE(logged("can't play sound [none]: Sound not created"));

    // An ambient sound plays only under its envelope: the frame stops it.
    CurrentTime time;
    time.game.delta = 0.02;
    scenes_->simulate(time);
    EXPECT_FALSE(scenes_->scene_findSound(SOUND_CHANNEL_AMBIENT, "gulls")->hasFlag(SOUND_PLAYING));
    waves->startBlend(0.0, 0.0);
    scenes_->simulate(time);
    EXPECT_TRUE(waves->hasFlag(SOUND_PLAYING));

    // Another scene sees none of them.
    scene_ = 2;
    EXPECT_EQ(scenes_->scene_soundCount(SOUND_CHANNEL_AMBIENT), 0);
    scene_ = 1;
    EXPECT_TRUE(scenes_->scene_deleteSound(SOUND_CHANNEL_AMBIENT, "gulls"));
    scenes_->simulate(time);
    EXPECT_EQ(scenes_->scene_soundCount(SOUND_CHANNEL_AMBIENT), 1);
    scenes_->dropScene(1);
    EXPECT_EQ(scenes_->soundCount(), 0u);
}

TEST_F(GameSceneSoundsTest, ASavedSoundIsLoadedBackAndRestartsWhereItWasPlaying)
{
    scene_ = 1;
    Sound* waves = scenes_->scene_createSound(SOUND_CHANNEL_AMBIENT, "surf", "waves");
    ASSERT_TRUE(waves);
    waves->startBlend(0.0, 0.0);
    CurrentTime time;
    time.game.delta = 0.02;
    scenes_->simulate(time);
    ASSERT_TRUE(waves->hasFlag(SOUND_PLAYING));
    MemoryStream saved;
    ASSERT_GT(waves->write(saved), 0);
    scenes_->dropAll();

    scene_ = 3;
    saved.setPosition(0);
    Sound* loaded = scenes_->loadSound(SOUND_CHANNEL_AMBIENT, "surf", saved);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->name(), "waves");
    EXPECT_TRUE(loaded->hasFlag(SOUND_RESTORE));
    EXPECT_TRUE(scenes_->restore(3, time));
    EXPECT_TRUE(loaded->hasFlag(SOUND_PLAYING));
    EXPECT_TRUE(loaded->hasFlag(SOUND_CONNECTED));

    MemoryStream broken;
    ASSERT_EQ(broken.write("abc", 3), 3);
    broken.setPosition(0);
    EXPECT_EQ(scenes_->loadSound(SOUND_CHANNEL_AMBIENT, "surf", broken), nullptr);
    EXPECT_TRUE(logged("Can't read sound [surf]"));
    EXPECT_EQ(scenes_->scene_soundCount(SOUND_CHANNEL_AMBIENT), 1);
}

} // namespace
} // namespace kv::test
