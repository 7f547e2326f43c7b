// A scene's sounds whose onStop handlers delete or create sounds of the
// scene that is being let go, when one scene goes and when all of them go
// at quit: every sound goes, its repository slot with it, and no freed entry
// is touched (the sanitizer builds watch that).
#include "app/GameSceneSounds.h"

#include "core/script/LuaTestState.h"
#include "scene/ObjectRepository.h"
#include "sound/Sound.h"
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

} // namespace
} // namespace kv::test
