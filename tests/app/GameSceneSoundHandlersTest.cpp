// A scene's sounds whose onStop handlers delete or create sounds of the
// scene that is being let go, when the scene is released and when the sound
// core deletes every sound: every sound goes, its repository slot with it,
// and no freed entry is touched (the sanitizer builds watch that). And the
// reset of a new game or a scene load while the scripts' events are blocked:
// every sound, the scenes' and the global ones, is heard stopping.
#include "app/GameSceneSounds.h"

#include "core/script/LuaTestState.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundCore.h"
#include "sound/SoundFixture.h"

namespace kv::test {
namespace {

// A game's scene with its sounds on the effect channel, scripted.
class SceneSoundScripts : public SoundFixture {
protected:
    void SetUp() override
    {
        addSound("effect", "click", sineTone(44'100, 1, 0.5, 900.0, 0.4));
        openGame();
        startSound();
        scenes_ = std::make_unique<GameSceneSounds>(
            *sound_, objects_, [this] { return scene_; },
            LuaSoundCaller::Hooks{[this] { return lua_.L(); }, [this] { return host_.eventsBlocked; }});
        scenes_->scriptManager().registerScript(lua_.L());
        sceneHost_.soundHost = scenes_.get();
        objects_.setHost(&sceneHost_);
        scene_ = objects_.createScene("harbour");
        ASSERT_NE(scene_, 0);
    }

    void TearDown() override
    {
        if (objects_.alive(scene_))
            (void)objects_.scene(scene_)->release();
        objects_.releaseAll();
        scenes_.reset();
        EXPECT_TRUE(sound_->release());
    }

    int32_t soundCount()
    {
        int32_t count = 0;
        for (int32_t channel = 0; channel < SOUND_CHANNEL_COUNT; ++channel)
            count += objects_.scene(scene_)->soundCount(channel);
        return count;
    }

    FakeSceneHost sceneHost_;
    ObjectRepository objects_;
    LuaTestState lua_;
    std::unique_ptr<GameSceneSounds> scenes_;
    int32_t scene_ = 0;
};

struct SceneHandlerCase {
    bool allSounds;
    const char* handledSound;
    const char* handler;
};

// Gives the test's name its case, in place of the struct's bytes.
void PrintTo(const SceneHandlerCase& c, std::ostream* out)
{
    *out << (c.allSounds ? "all sounds deleted, " : "scene released, ") << c.handledSound << " runs " << c.handler;
}

class GameSceneSoundHandlersTest : public SceneSoundScripts, public ::testing::WithParamInterface<SceneHandlerCase> {
};

TEST_P(GameSceneSoundHandlersTest, EverySoundOfTheSceneGoesWithItsSlot)
{
    const SceneHandlerCase& c = GetParam();
    ASSERT_EQ(lua_.run(playingEffectsScript("create", "delete")), "");
    ASSERT_EQ(lua_.run(onStopHandlerScript(c.handledSound, c.handler)), "");
    ASSERT_EQ(soundCount(), 3);
    if (c.allSounds)
        EXPECT_TRUE(sound_->deleteAllSounds());
    else
        EXPECT_TRUE(objects_.scene(scene_)->release());
    EXPECT_EQ(soundCount(), 0);
    EXPECT_EQ(objects_.liveCount(), 1) << "the scene alone";
    for (const char* name : {"first", "middle", "last"})
        EXPECT_NE(lua_.eval(std::string("return ") + name + ":name()").find("no longer exists"), std::string::npos)
            << name;
}

const SceneHandlerCase SCENE_HANDLER_CASES[] = {
    {false, "middle", "delete_first"},
    {false, "first", "create_twenty"},
    {true, "middle", "delete_first"},
    {true, "first", "create_twenty"},
};

std::string sceneHandlerCaseName(const ::testing::TestParamInfo<SceneHandlerCase>& param)
{
    return std::string(param.param.allSounds ? "AllSounds_" : "SceneReleased_") + param.param.handler;
}

INSTANTIATE_TEST_SUITE_P(SoundHandlers, GameSceneSoundHandlersTest, ::testing::ValuesIn(SCENE_HANDLER_CASES),
                         sceneHandlerCaseName);

// The world reset: a new game releases its scenes, then its objects, then
// deletes every sound; a scene load deletes every sound with the scene kept.
// Either way the loading game blocks script events, and each onStop is heard
// all the same, the events it queued run at once, and the block is back
// afterwards.
// A scene load pops the current scene first, which takes its sounds off the
// stack: silent, but still playing for the scripts, which hear them stop.
struct ResetCase {
    const char* what;
    bool releasesScene;
    bool popsScene;
};

class SceneChangeSoundsTest : public SceneSoundScripts, public ::testing::WithParamInterface<ResetCase> {
};

TEST_P(SceneChangeSoundsTest, EverySoundStopsHeardByTheScriptsAndGoes)
{
    ASSERT_EQ(lua_.run("stopped = {}\n"
                       "function heard(s) stopped[#stopped + 1] = s:name() end\n"
                       "for _, name in ipairs({'first', 'second'}) do\n"
                       "    _G[name] = soundManager:create(SoundManager.Effect, name, 'click')\n"
                       "    assert(_G[name]:play())\n"
                       "    assert(_G[name]:setEvent(" + std::to_string(S_EVENT_ON_STOP) + ", 'heard'))\n"
                       "end\n"
                       "theme = soundManager:gCreate(SoundManager.Effect, 'theme', 'click')\n"
                       "assert(theme:play())\n"
                       "assert(theme:setEvent(" + std::to_string(S_EVENT_ON_STOP) + ", 'heard'))\n"),
              "");
    ASSERT_EQ(soundCount(), 2);
    host_.eventsBlocked = true; // the next scene is loading
    if (GetParam().popsScene) {
        Scene* scene = objects_.scene(scene_);
        ASSERT_TRUE(scene->push());
        ASSERT_TRUE(scene->pop());
        for (int32_t i = 0; i < scene->soundCount(0); ++i) {
            const auto* popped = static_cast<const Sound*>(scene->sound(0, i));
            EXPECT_FALSE(popped->hasFlag(SOUND_CONNECTED) || popped->hasFlag(SOUND_REGISTERED)) << "off the stack";
            EXPECT_TRUE(popped->hasFlag(SOUND_PLAYING));
        }
    }

    if (GetParam().releasesScene) {
        EXPECT_TRUE(objects_.scene(scene_)->release());
        EXPECT_EQ(lua_.eval("table.sort(stopped) return table.concat(stopped, ' ')"), "first second");
        EXPECT_EQ(host_.dispatches, 2);
        EXPECT_TRUE(host_.eventsBlocked);
    }
    EXPECT_TRUE(sound_->deleteAllSounds());

    EXPECT_EQ(lua_.eval("table.sort(stopped) return table.concat(stopped, ' ')"), "first second theme");
    EXPECT_EQ(host_.dispatches, 3);
    EXPECT_TRUE(host_.eventsBlocked);
    EXPECT_EQ(soundCount(), 0);
    EXPECT_EQ(objects_.liveCount(), 1) << "the scene alone";
    for (int32_t channel = 0; channel < SOUND_CHANNEL_COUNT; ++channel)
        EXPECT_TRUE(sound_->channelSounds(channel).empty()) << channel;
}

INSTANTIATE_TEST_SUITE_P(WorldReset, SceneChangeSoundsTest,
    ::testing::Values(ResetCase{"NewGame", true, false}, ResetCase{"SceneLoad", false, false},
        ResetCase{"SceneLoadAfterPop", false, true}, ResetCase{"NewGameAfterPop", true, true}),
    [](const ::testing::TestParamInfo<ResetCase>& param) { return std::string(param.param.what); });

} // namespace
} // namespace kv::test
