// Global sounds whose onStop handlers delete or create sounds of the very
// list that is being walked: while one sound is deleted, while every sound is
// deleted and at quit. Each case must leave the list whole, free what it
// deleted and never touch a freed entry (the sanitizer builds watch that).
#include "sound/SoundFixture.h"

#include "core/script/LuaTestState.h"
#include "sound/LuaSoundCaller.h"
#include "sound/ScriptSoundManager.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kv::test {
namespace {

enum class ListWalk { DELETE_ONE, DELETE_ALL, QUIT };

struct HandlerListCase {
    ListWalk walk;
    const char* handledSound;
    const char* handler;
    std::vector<std::string> left;
    const char* what;
};

// Gives the test's name its case, in place of the struct's bytes.
void PrintTo(const HandlerListCase& c, std::ostream* out)
{
    *out << c.what;
}

std::vector<std::string> twentyMadeAnd(std::vector<std::string> names)
{
    for (int i = 1; i <= 20; ++i)
        names.push_back("made" + std::to_string(i));
    std::sort(names.begin(), names.end());
    return names;
}

class SoundHandlerListsTest : public SoundFixture, public ::testing::WithParamInterface<HandlerListCase> {
protected:
    void SetUp() override
    {
        addSound("effect", "click", sineTone(44'100, 1, 0.5, 900.0, 0.4));
        openGame();
        startSound();
        manager_ = std::make_unique<ScriptSoundManager>(*sound_, nullptr);
        caller_ = std::make_unique<LuaSoundCaller>(LuaSoundCaller::Hooks{[this] { return lua_.L(); }, {}});
        sound_->setEventCaller(caller_.get());
        manager_->registerScript(lua_.L());
    }

    void TearDown() override
    {
        if (GetParam().walk != ListWalk::QUIT) {
            EXPECT_TRUE(sound_->release());
        }
    }

    std::vector<std::string> effectNames() const
    {
        std::vector<std::string> names;
        for (const auto& sound : sound_->channelSounds(SOUND_CHANNEL_EFFECT))
            names.push_back(sound ? sound->name() : "<empty entry>");
        std::sort(names.begin(), names.end());
        return names;
    }

    LuaTestState lua_;
    std::unique_ptr<ScriptSoundManager> manager_;
    std::unique_ptr<LuaSoundCaller> caller_;
};

TEST_P(SoundHandlerListsTest, TheListStaysWholeAndTheDeletedSoundsGo)
{
    const HandlerListCase& c = GetParam();
    SCOPED_TRACE(c.what);
    ASSERT_EQ(lua_.run(playingEffectsScript("gCreate", "gDelete")), "");
    ASSERT_EQ(lua_.run(onStopHandlerScript(c.handledSound, c.handler)), "");
    switch (c.walk) {
    case ListWalk::DELETE_ONE:
        EXPECT_EQ(lua_.eval("return soundManager:gDelete(SoundManager.Effect, 'last')"), "true");
        // The script's handle to a deleted sound no longer reaches it.
        EXPECT_NE(lua_.eval("return last:name()").find("error"), std::string::npos);
        break;
    case ListWalk::DELETE_ALL:
        EXPECT_TRUE(sound_->deleteAllSounds());
        break;
    case ListWalk::QUIT:
        EXPECT_TRUE(sound_->release());
        break;
    }
    EXPECT_EQ(effectNames(), c.left);
    // A deleted sound is gone for the script as well.
    for (const std::string name : {"first", "middle", "last"}) {
        const bool kept = std::find(c.left.begin(), c.left.end(), name) != c.left.end();
        EXPECT_EQ(lua_.eval("return " + name + ":name()"),
                  kept ? name : "error: test:1: Sound.name: the object of argument 1 no longer exists")
            << name;
    }
}

const HandlerListCase GLOBAL_HANDLER_CASES[] = {
    {ListWalk::DELETE_ONE, "last", "delete_first", {"middle"},
     "the deleted sound is the last entry and its handler deletes the first"},
    {ListWalk::DELETE_ONE, "last", "create_twenty", twentyMadeAnd({"first", "middle"}),
     "the deleted sound's handler makes the list grow"},
    {ListWalk::DELETE_ALL, "middle", "delete_first", {}, "a neighbour goes during the walk"},
    {ListWalk::DELETE_ALL, "first", "create_twenty", {}, "the list grows during the walk; what was made goes too"},
    {ListWalk::QUIT, "middle", "delete_first", {}, "at quit a neighbour goes during the walk"},
    {ListWalk::QUIT, "first", "create_twenty", {}, "at quit the list grows during the walk"},
};

std::string globalHandlerCaseName(const ::testing::TestParamInfo<HandlerListCase>& param)
{
    const char* walks[] = {"Delete", "DeleteAll", "Quit"};
    return std::string(walks[static_cast<int>(param.param.walk)]) + "_" + param.param.handler;
}

INSTANTIATE_TEST_SUITE_P(SoundHandlers, SoundHandlerListsTest, ::testing::ValuesIn(GLOBAL_HANDLER_CASES),
                         globalHandlerCaseName);

} // namespace
} // namespace kv::test
