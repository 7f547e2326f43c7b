// A speaking model's voice as the scene keeps it: a sound of the voice
// channel, made from the line's sound file and started, asked for by name,
// timed by the sound system, and stopped (heard) and deleted with the line.
#include "core/log/Logger.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneModelHost.h"
#include "scene/StandInSounds.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using test::StandInSoundHost;

constexpr int32_t VOICE = 1;

TEST(SceneModelHostVoicesTest, AVoiceIsASoundOfTheVoiceChannelFromStartToDelete)
{
    ScopedLogger log;
    StandInSoundHost sounds;
    sounds.resourceSeconds = 2.5;
    test::FakeSceneHost host;
    host.soundHost = &sounds;
    ObjectRepository objects;
    objects.setHost(&host);
    Scene* scene = objects.scene(objects.createScene("harbour"));
    ASSERT_NE(scene, nullptr);
    ModelSceneHost& models = scene->modelHost();

    EXPECT_FALSE(models.hasVoiceSound("keeper.morph"));
    EXPECT_FALSE(models.voiceSoundPlaying("keeper.morph"));
    EXPECT_EQ(models.voiceSoundSeconds("keeper.morph"), 0.0);
    ASSERT_TRUE(models.startVoiceSound("keeper.morph", "keeper_hello"));
    const int32_t position = scene->findSound(VOICE, "keeper.morph");
    ASSERT_GE(position, 0);
    GameObject* sound = scene->sound(VOICE, position);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GameObject::name(), "keeper_hello") << "made from the line's sound file";
    EXPECT_EQ(StandInSoundHost::of(*sound).plays, 1);
    EXPECT_TRUE(models.hasVoiceSound("keeper.morph"));
    EXPECT_TRUE(models.voiceSoundPlaying("keeper.morph"));
    EXPECT_EQ(models.voiceSoundSeconds("keeper.morph"), 2.5);

    EXPECT_FALSE(models.startVoiceSound("keeper.morph", "keeper_bye")) << "one voice a name";
    StandInSoundHost::of(*sound).flags &= ~SceneSoundHost::SOUND_PLAYING;
    EXPECT_FALSE(models.voiceSoundPlaying("keeper.morph")) << "a voice that has ended is still there";
    StandInSoundHost::of(*sound).flags |= SceneSoundHost::SOUND_PLAYING;

    EXPECT_TRUE(models.deleteVoiceSound("keeper.morph"));
    EXPECT_EQ(sounds.stops, (std::vector<std::string>{"keeper.morph heard"}));
    EXPECT_FALSE(models.hasVoiceSound("keeper.morph"));
    EXPECT_EQ(scene->soundCount(VOICE), 0);
    (void)scene->release();
}

} // namespace
} // namespace kv
