// A scene's sounds whose onStop handlers delete or create sounds of the
// scene that is being let go, when one scene goes and when all of them go
// at quit: every sound goes, its repository slot with it, and no freed entry
// is touched (the sanitizer builds watch that).
#include "app/GameSceneSounds.h"

#include "core/script/LuaTestState.h"
#include "scene/ObjectRepository.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundCore.h"
#include "sound/SoundFixture.h"

namespace kv::test {
namespace {

struct SceneHandlerCase {
    bool quit;
    const char* handledSound;
    const char* handler;
};

// Gives the test's name its case, in place of the struct's bytes.
void PrintTo(const SceneHandlerCase& c, std::ostream* out)
{
    *out << (c.quit ? "at quit, " : "scene dropped, ") << c.handledSound << " runs " << c.handler;
}

class GameSceneSoundHandlersTest : public SoundFixture, public ::testing::WithParamInterface<SceneHandlerCase> {
protected:
    void SetUp() override
    {
        addSound("effect", "click", sineTone(44'100, 1, 0.5, 900.0, 0.4));
        openGame();
        startSound();
        scenes_ = std::make_unique<GameSceneSounds>(*sound_, objects_, [this] { return scene_; },
                                                    LuaSoundCaller::Hooks{[this] { return lua_.L(); }, {}});
        scenes_->scriptManager().registerScript(lua_.L());
    }

    void TearDown() override
    {
        scenes_.reset();
        EXPECT_TRUE(sound_->release());
    }

    int32_t scene_ = 1;
    ObjectRepository objects_;
    LuaTestState lua_;
    std::unique_ptr<GameSceneSounds> scenes_;
};

TEST_P(GameSceneSoundHandlersTest, EverySoundOfTheSceneGoesWithItsSlot)
{
    const SceneHandlerCase& c = GetParam();
    ASSERT_EQ(lua_.run(playingEffectsScript("create", "delete")), "");
    ASSERT_EQ(lua_.run(onStopHandlerScript(c.handledSound, c.handler)), "");
    ASSERT_EQ(scenes_->soundCount(), 3u);
    if (c.quit)
        scenes_->dropAll();
    else
        scenes_->dropScene(1);
    EXPECT_EQ(scenes_->soundCount(), 0u);
    EXPECT_EQ(objects_.liveCount(), 0);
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
    return std::string(param.param.quit ? "Quit_" : "DropScene_") + param.param.handler;
}

INSTANTIATE_TEST_SUITE_P(SoundHandlers, GameSceneSoundHandlersTest, ::testing::ValuesIn(SCENE_HANDLER_CASES),
                         sceneHandlerCaseName);

// A scene change: every sound, the scene's and the global ones, stops and
// goes while the loading scene blocks script events; each onStop is heard
// all the same, the events it queued run at once, and the block is back
// afterwards.
class SceneChangeSoundsTest : public SoundFixture {
protected:
    void SetUp() override
    {
        addSound("effect", "click", sineTone(44'100, 1, 0.5, 900.0, 0.4));
        openGame();
        startSound();
        scenes_ = std::make_unique<GameSceneSounds>(
            *sound_, objects_, [] { return 1; },
            LuaSoundCaller::Hooks{[this] { return lua_.L(); }, [this] { return host_.eventsBlocked; }});
        scenes_->scriptManager().registerScript(lua_.L());
    }

    void TearDown() override
    {
        scenes_.reset();
        EXPECT_TRUE(sound_->release());
    }

    ObjectRepository objects_;
    LuaTestState lua_;
    std::unique_ptr<GameSceneSounds> scenes_;
};

TEST_F(SceneChangeSoundsTest, EverySoundStopsHeardByTheScriptsAndGoes)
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
    ASSERT_EQ(scenes_->soundCount(), 2u);
    host_.eventsBlocked = true; // the next scene is loading

    EXPECT_TRUE(sound_->deleteAllSounds());

    EXPECT_EQ(lua_.eval("table.sort(stopped) return table.concat(stopped, ' ')"), "first second theme");
    EXPECT_EQ(host_.dispatches, 3);
    EXPECT_TRUE(host_.eventsBlocked);
    EXPECT_EQ(scenes_->soundCount(), 0u);
    EXPECT_EQ(objects_.liveCount(), 0);
    for (int32_t channel = 0; channel < SOUND_CHANNEL_COUNT; ++channel)
        EXPECT_TRUE(sound_->channelSounds(channel).empty()) << channel;
}

} // namespace
} // namespace kv::test
