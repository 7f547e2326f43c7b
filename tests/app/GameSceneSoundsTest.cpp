// The scenes' sounds kept by the game: created, counted, played, simulated
// and deleted on the current scene; saved in the object repository and
// loaded back through it, global sounds never.
#include "app/GameSceneSounds.h"

#include "core/stream/MemoryStream.h"
#include "scene/ObjectRepository.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundFixture.h"
#include "support/StreamBytes.h"

namespace kv::test {
namespace {

// Makes the saved sounds again, as the game's loading factory does.
class SoundLoader final : public GameObjectFactory {
public:
    explicit SoundLoader(GameSceneSounds& sounds) : sounds_(sounds) {}
    GameObject* createForLoading(int32_t kind, const std::string& name, int32_t subtype, int32_t sceneIndex,
        int32_t link) override
    {
        return kind == OBJECT_SOUND ? sounds_.loadSound(subtype, name, sceneIndex, link) : nullptr;
    }

private:
    GameSceneSounds& sounds_;
};

class GameSceneSoundsTest : public SoundFixture {
protected:
    void SetUp() override
    {
        addSound("ambient", "surf", sineTone(44'100, 1, 0.5, 220.0, 0.4));
        openGame();
        startSound();
        scenes_ = std::make_unique<GameSceneSounds>(*sound_, objects_, [this] { return scene_; },
                                                    LuaSoundCaller::Hooks{});
    }

    void TearDown() override
    {
        scenes_.reset();
        EXPECT_TRUE(sound_->release());
    }

    // The repository block of every scene sound, the scenes' lists emptied.
    std::string saveAndDrop()
    {
        MemoryStream out;
        EXPECT_GT(objects_.write(out), 0);
        scenes_->dropAll();
        EXPECT_EQ(objects_.liveCount(), 0);
        objects_.releaseAll();
        return contentsOf(out);
    }
    int32_t load(const std::string& block)
    {
        MemoryStream in = memoryStreamOf(block);
        SoundLoader loader(*scenes_);
        return objects_.read(in, loader);
    }

    int32_t scene_ = 0;
    ObjectRepository objects_;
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

TEST_F(GameSceneSoundsTest, ALinkedSoundFollowsItsParentUntilTheParentGoes)
{
    scene_ = 1;
    auto buoy = std::make_unique<Model>("buoy", PoseMatrix::translation({3.0f, 0.0f, 0.0f}));
    buoy->addBone("bell", PoseMatrix::translation({0.0f, 2.0f, 0.0f}));
    buoy->pushed = true;
    ASSERT_NE(objects_.allocate(*buoy), 0);
    Sound* bell = scenes_->scene_createSound(SOUND_CHANNEL_AMBIENT, "surf", "bell");
    ASSERT_TRUE(bell);
    ASSERT_TRUE(bell->parentLink.set("bell", buoy.get(), PoseMatrix::translation({0.0f, 0.0f, 1.0f})));
    CurrentTime time;
    time.game.delta = 0.02;
    scenes_->simulate(time);
    EXPECT_EQ(bell->parameters3D().position, (platform::AudioVector{3.0f, 2.0f, 1.0f}));
    // The buoy moves, the bell with it.
    buoy->setWorldPose(PoseMatrix::translation({5.0f, 0.0f, 0.0f}));
    scenes_->simulate(time);
    EXPECT_EQ(bell->parameters3D().position, (platform::AudioVector{5.0f, 2.0f, 1.0f}));
    // A hidden buoy gives no placement: the bell stays and keeps its link.
    EXPECT_TRUE(buoy->setVisible(false, -1.0f));
    buoy->setWorldPose(PoseMatrix::translation({7.0f, 0.0f, 0.0f}));
    scenes_->simulate(time);
    EXPECT_EQ(bell->parameters3D().position, (platform::AudioVector{5.0f, 2.0f, 1.0f}));
    EXPECT_EQ(bell->parentLink.parent, static_cast<uint32_t>(buoy->selfLink()));
    // Once the buoy is gone, the link is let go of with one message.
    buoy.reset();
    scenes_->simulate(time);
    scenes_->simulate(time);
    EXPECT_EQ(bell->parentLink.parent, 0u);
    EXPECT_EQ(bell->parameters3D().position, (platform::AudioVector{5.0f, 2.0f, 1.0f}));
    EXPECT_TRUE(logged("Can't evaluate linked object [bell] position: Parent object deleted. Release link"));
    scenes_->dropScene(1);
}

TEST_F(GameSceneSoundsTest, SceneSoundsRoundTripThroughTheRepositoryAndRestartWhereTheyWerePlaying)
{
    scene_ = 1;
    Sound* waves = scenes_->scene_createSound(SOUND_CHANNEL_AMBIENT, "surf", "waves");
    ASSERT_TRUE(waves);
    ASSERT_TRUE(scenes_->scene_createSound(SOUND_CHANNEL_AMBIENT, "surf", "gulls"));
    waves->startBlend(0.0, 0.0);
    CurrentTime time;
    time.game.delta = 0.02;
    scenes_->simulate(time);
    ASSERT_TRUE(waves->hasFlag(SOUND_PLAYING));
    // A deleted sound is no longer saved, nor is a global one.
    scene_ = 2;
    ASSERT_TRUE(scenes_->scene_createSound(SOUND_CHANNEL_AMBIENT, "surf", "gone"));
    EXPECT_TRUE(scenes_->scene_deleteSound(SOUND_CHANNEL_AMBIENT, "gone"));
    ASSERT_TRUE(sound_->createSound("global", SOUND_CHANNEL_AMBIENT, "surf", 0));
    EXPECT_EQ(objects_.liveCount(), 2);
    const std::string block = saveAndDrop();

    ASSERT_GT(load(block), 0);
    scene_ = 1;
    Sound* loaded = scenes_->scene_findSound(SOUND_CHANNEL_AMBIENT, "waves");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->resourceName(), "surf");
    EXPECT_EQ(loaded->sceneIndex(), 1);
    EXPECT_TRUE(loaded->hasFlag(SOUND_RESTORE));
    EXPECT_TRUE(scenes_->scene_findSound(SOUND_CHANNEL_AMBIENT, "gulls"));
    EXPECT_EQ(scenes_->soundCount(), 2u);
    EXPECT_TRUE(scenes_->restore(1, time));
    EXPECT_TRUE(loaded->hasFlag(SOUND_PLAYING));
    EXPECT_TRUE(loaded->hasFlag(SOUND_CONNECTED));

    // A loaded game saved again gives the same block.
    const std::string again = saveAndDrop();
    ASSERT_GT(load(again), 0);
    EXPECT_EQ(saveAndDrop(), again);
}

TEST_F(GameSceneSoundsTest, ASavedSoundWhoseResourceIsGoneComesBackAsADummyAndIsSavedAsItWas)
{
    scene_ = 1;
    ASSERT_TRUE(scenes_->scene_createSound(SOUND_CHANNEL_AMBIENT, "surf", "waves"));
    std::string block = saveAndDrop();
    // The resource's name is the record's object name.
    const size_t at = block.find("surf");
    ASSERT_NE(at, std::string::npos);
    block.replace(at, 4, "lost");

    ASSERT_GT(load(block), 0);
    EXPECT_TRUE(logged("Can't create new sound instance [lost] for loading. Create dummy"));
    Sound* dummy = scenes_->scene_findSound(SOUND_CHANNEL_AMBIENT, "waves");
    ASSERT_TRUE(dummy);
    EXPECT_EQ(dummy->resourceName(), "lost");
    EXPECT_TRUE(scenes_->restore(1, CurrentTime()));
    EXPECT_EQ(saveAndDrop(), block);
}

} // namespace
} // namespace kv::test
