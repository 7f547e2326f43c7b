// The scenes' sounds as the game wires them: the script side reaches the
// current scene's lists; the scene simulates and updates its sounds and
// deletes them; they are saved in the object repository, their links in
// their scene's record, and a saved scene starts again what was playing.
#include "app/GameSceneSounds.h"

#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundFixture.h"
#include "support/StreamBytes.h"

namespace kv::test {
namespace {

// Makes a saved game's scenes and sounds again, as the game's loading
// factories do: a sound in no list, its scene's record names it.
class SceneSoundLoader final : public GameObjectFactory {
public:
    SceneSoundLoader(ObjectRepository& objects, GameSceneSounds& sounds) : objects_(objects), sounds_(sounds) {}
    GameObject* createForLoading(int32_t kind, const std::string& name, int32_t subtype, int32_t,
        int32_t link) override
    {
        std::unique_ptr<GameObject> made;
        if (kind == OBJECT_SCENE)
            made = objects_.makeScene(name);
        else if (kind == OBJECT_SOUND)
            made = sounds_.loadSound(subtype, name);
        GameObject* placed = made.get();
        return placed && objects_.allocate(made, link) == link ? placed : nullptr;
    }

private:
    ObjectRepository& objects_;
    GameSceneSounds& sounds_;
};

class GameSceneSoundsTest : public SoundFixture {
protected:
    void SetUp() override
    {
        addSound("ambient", "surf", sineTone(44'100, 1, 0.5, 220.0, 0.4));
        openGame();
        startSound();
        scenes_ = std::make_unique<GameSceneSounds>(*sound_, objects_, [this] { return current_; },
                                                    LuaSoundCaller::Hooks{});
        sceneHost_.soundHost = scenes_.get();
        objects_.setHost(&sceneHost_);
        harbour_ = objects_.createScene("harbour");
        tower_ = objects_.createScene("tower");
        ASSERT_TRUE(harbour_ && tower_);
    }

    void TearDown() override
    {
        releaseScenes();
        objects_.releaseAll();
        scenes_.reset();
        EXPECT_TRUE(sound_->release());
    }

    Scene& scene(int32_t link) { return *objects_.scene(link); }
    void releaseScenes()
    {
        for (const int32_t link : {harbour_, tower_})
            if (objects_.alive(link))
                (void)scene(link).release();
    }
    // One fixed sub-step of the current scene.
    void step()
    {
        const CurrentTime time = frameOf(0.02);
        ASSERT_TRUE(scene(current_).simulate(time, 0));
        ASSERT_TRUE(scene(current_).update(time, 0));
    }
    // The repository's block; then the game ends as a new game ends it.
    std::string saveAndEnd()
    {
        MemoryStream out;
        EXPECT_GT(objects_.write(out), 0);
        releaseScenes();
        objects_.releaseAll();
        return contentsOf(out);
    }
    int32_t load(const std::string& block)
    {
        MemoryStream in = memoryStreamOf(block);
        SceneSoundLoader loader(objects_, *scenes_);
        return objects_.read(in, loader);
    }

    int32_t current_ = 0;
    FakeSceneHost sceneHost_;
    ObjectRepository objects_;
    std::unique_ptr<GameSceneSounds> scenes_;
    int32_t harbour_ = 0;
    int32_t tower_ = 0;
};

TEST_F(GameSceneSoundsTest, TheScriptsReachTheCurrentScenesSounds)
{
    EXPECT_EQ(scenes_->scene_createSound(SOUND_CHANNEL_AMBIENT, "surf", "waves"), nullptr);
    EXPECT_TRUE(logged("Can't create sound [waves]: Create scene first"));
    EXPECT_EQ(scenes_->scene_soundCount(SOUND_CHANNEL_AMBIENT), 0);
    EXPECT_TRUE(logged("Can't search scene sounds: Create scene first"));
    EXPECT_EQ(scenes_->scene_soundCount(5), -1);
    EXPECT_TRUE(logged("INVALID SOUND INDEX"));

    current_ = harbour_;
    Sound* waves = scenes_->scene_createSound(SOUND_CHANNEL_AMBIENT, "surf", "waves");
    ASSERT_TRUE(waves);
    EXPECT_EQ(scene(harbour_).sound(SOUND_CHANNEL_AMBIENT, 0), waves);
    EXPECT_EQ(scenes_->scene_createSound(SOUND_CHANNEL_AMBIENT, "surf", "waves"), nullptr);
    EXPECT_TRUE(logged("Scene sound [waves] already exist in scene [harbour]"));
    EXPECT_TRUE(scenes_->scene_playSound("gulls", "surf", SOUND_CHANNEL_AMBIENT));
    EXPECT_EQ(scenes_->scene_soundCount(SOUND_CHANNEL_AMBIENT), 2);
    EXPECT_FALSE(scenes_->scene_playSound("none", "missing", SOUND_CHANNEL_AMBIENT));
    EXPECT_TRUE(logged("can't play sound [none]: Sound not created"));

    // An ambient sound plays only under its envelope: the scene's sub-step
    // stops it.
    step();
    EXPECT_FALSE(scenes_->scene_findSound(SOUND_CHANNEL_AMBIENT, "gulls")->hasFlag(SOUND_PLAYING));
    waves->startBlend(0.0, 0.0);
    step();
    EXPECT_TRUE(waves->hasFlag(SOUND_PLAYING));

    // Another scene sees none of them.
    current_ = tower_;
    EXPECT_EQ(scenes_->scene_soundCount(SOUND_CHANNEL_AMBIENT), 0);
    EXPECT_EQ(scenes_->scene_findSound(SOUND_CHANNEL_AMBIENT, "waves"), nullptr);
    current_ = harbour_;
    EXPECT_TRUE(scenes_->scene_deleteSound(SOUND_CHANNEL_AMBIENT, "gulls"));
    EXPECT_EQ(scenes_->scene_soundCount(SOUND_CHANNEL_AMBIENT), 1);
    EXPECT_FALSE(scenes_->scene_deleteSound(SOUND_CHANNEL_AMBIENT, "gulls"));
    EXPECT_TRUE(logged("Can't find scene sound [gulls]: Sound Delete failed"));
    // The channel's volume is applied again through the scene's lists.
    EXPECT_TRUE(sound_->updateVolumes(true));
    EXPECT_TRUE(scene(harbour_).release());
    EXPECT_EQ(scenes_->scene_soundCount(SOUND_CHANNEL_AMBIENT), 0);
    EXPECT_EQ(objects_.liveCount(), 2) << "the scenes alone";
}

TEST_F(GameSceneSoundsTest, ASoundThatEndedOnAutoreleaseLeavesItsScene)
{
    current_ = harbour_;
    Sound* click = scenes_->scene_createSound(SOUND_CHANNEL_AMBIENT, "surf", "click");
    ASSERT_TRUE(click);
    const int32_t link = click->selfLink();
    ASSERT_TRUE(click->play(false, true));
    ASSERT_TRUE(click->stop(false));
    step();
    EXPECT_FALSE(objects_.alive(link));
    EXPECT_EQ(scenes_->scene_findSound(SOUND_CHANNEL_AMBIENT, "click"), nullptr);
}

TEST_F(GameSceneSoundsTest, ALinkedSoundFollowsItsParentUntilTheParentGoes)
{
    current_ = harbour_;
    auto buoy = std::make_unique<Model>("buoy", PoseMatrix::translation({3.0f, 0.0f, 0.0f}));
    buoy->addBone("bell", PoseMatrix::translation({0.0f, 2.0f, 0.0f}));
    buoy->pushed = true;
    ASSERT_NE(objects_.allocate(*buoy), 0);
    Sound* bell = scenes_->scene_createSound(SOUND_CHANNEL_AMBIENT, "surf", "bell");
    ASSERT_TRUE(bell);
    ASSERT_TRUE(bell->parentLink.set("bell", buoy.get(), PoseMatrix::translation({0.0f, 0.0f, 1.0f})));
    step();
    EXPECT_EQ(bell->parameters3D().position, (platform::AudioVector{3.0f, 2.0f, 1.0f}));
    // The buoy moves, the bell with it.
    buoy->setWorldPose(PoseMatrix::translation({5.0f, 0.0f, 0.0f}));
    step();
    EXPECT_EQ(bell->parameters3D().position, (platform::AudioVector{5.0f, 2.0f, 1.0f}));
    // A hidden buoy gives no placement: the bell stays and keeps its link.
    EXPECT_TRUE(buoy->setVisible(false, -1.0f));
    buoy->setWorldPose(PoseMatrix::translation({7.0f, 0.0f, 0.0f}));
    step();
    EXPECT_EQ(bell->parameters3D().position, (platform::AudioVector{5.0f, 2.0f, 1.0f}));
    EXPECT_EQ(bell->parentLink.parent, static_cast<uint32_t>(buoy->selfLink()));
    // Once the buoy is gone, the link is let go of with one message.
    buoy.reset();
    step();
    step();
    EXPECT_EQ(bell->parentLink.parent, 0u);
    EXPECT_EQ(bell->parameters3D().position, (platform::AudioVector{5.0f, 2.0f, 1.0f}));
    EXPECT_TRUE(logged("Can't evaluate linked object [bell] position: Parent object deleted. Release link"));
}

TEST_F(GameSceneSoundsTest, ASavedScenesPlayingSoundComesBackInItsListAndStartsAgain)
{
    current_ = harbour_;
    Sound* waves = scenes_->scene_createSound(SOUND_CHANNEL_AMBIENT, "surf", "waves");
    ASSERT_TRUE(waves);
    ASSERT_TRUE(scenes_->scene_createSound(SOUND_CHANNEL_AMBIENT, "surf", "gulls"));
    waves->startBlend(0.0, 0.0);
    step();
    ASSERT_TRUE(waves->hasFlag(SOUND_PLAYING));
    // A deleted sound is no longer saved, nor is a global one.
    current_ = tower_;
    ASSERT_TRUE(scenes_->scene_createSound(SOUND_CHANNEL_AMBIENT, "surf", "gone"));
    EXPECT_TRUE(scenes_->scene_deleteSound(SOUND_CHANNEL_AMBIENT, "gone"));
    ASSERT_TRUE(sound_->createSound("global", SOUND_CHANNEL_AMBIENT, "surf", 0));
    EXPECT_EQ(objects_.liveCount(), 4);
    const std::string block = saveAndEnd();

    ASSERT_GT(load(block), 0);
    current_ = harbour_;
    EXPECT_EQ(scene(harbour_).soundCount(SOUND_CHANNEL_AMBIENT), 2);
    EXPECT_EQ(scene(tower_).soundCount(SOUND_CHANNEL_AMBIENT), 0);
    Sound* loaded = scenes_->scene_findSound(SOUND_CHANNEL_AMBIENT, "waves");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->resourceName(), "surf");
    EXPECT_EQ(loaded->sceneIndex(), 0) << "the scene's record holds the link";
    EXPECT_TRUE(loaded->hasFlag(SOUND_RESTORE));
    EXPECT_FALSE(loaded->hasFlag(SOUND_CONNECTED));
    Sound* gulls = scenes_->scene_findSound(SOUND_CHANNEL_AMBIENT, "gulls");
    ASSERT_TRUE(gulls);
    EXPECT_TRUE(scene(harbour_).restoreSounds(frameOf(0.02)));
    EXPECT_TRUE(loaded->hasFlag(SOUND_PLAYING));
    EXPECT_TRUE(loaded->hasFlag(SOUND_CONNECTED));
    EXPECT_FALSE(gulls->hasFlag(SOUND_PLAYING));

    // A loaded game saved again gives the same block.
    const std::string again = saveAndEnd();
    ASSERT_GT(load(again), 0);
    EXPECT_EQ(saveAndEnd(), again);
}

TEST_F(GameSceneSoundsTest, ASavedSoundWhoseResourceIsGoneComesBackAsADummyAndIsSavedAsItWas)
{
    current_ = harbour_;
    ASSERT_TRUE(scenes_->scene_createSound(SOUND_CHANNEL_AMBIENT, "surf", "waves"));
    std::string block = saveAndEnd();
    // The resource's name is the record's object name.
    const size_t at = block.find("surf");
    ASSERT_NE(at, std::string::npos);
    block.replace(at, 4, "lost");

    ASSERT_GT(load(block), 0);
    EXPECT_TRUE(logged("Can't create new sound instance [lost] for loading. Create dummy"));
    Sound* dummy = scenes_->scene_findSound(SOUND_CHANNEL_AMBIENT, "waves");
    ASSERT_TRUE(dummy);
    EXPECT_EQ(dummy->resourceName(), "lost");
    EXPECT_TRUE(scene(harbour_).restoreSounds(CurrentTime()));
    // Its record is saved as it was read (the scene's record differs only
    // in the flags reading sets).
    const std::string again = saveAndEnd();
    EXPECT_EQ(again.substr(again.find("lost")), block.substr(at));
}

} // namespace
} // namespace kv::test
