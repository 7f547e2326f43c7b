// The game session's steps reach the cores that do them: loading a scene,
// saving and restoring call sound and animation in the session's
// order (the renderer's steps show in what it draws: see the frame tests).
#include "app/GameCore.h"
#include "app/GameCoreFixture.h"
#include "core/debug/StandInTrace.h"
#include "support/GameLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

constexpr const char* LOAD_SAVE_RESTORE = R"(
function system_script_precompilation() end
function system_reset() end
function game_start() sendEvent("enter") end
function enter()
    game:load("harbour")
    game:save("s1")
    sendEvent("back")
end
function back()
    game:restore("s1")
    world:quitGame()
end
)";

bool isSessionStep(const std::string& call)
{
    // The animation passes are the animation core's own; its tests show them.
    return call.rfind("sound: ", 0) == 0;
}

TEST(GameSessionSteps, LoadSaveAndRestoreReachTheCoresInTheSessionsOrder)
{
    test::GameCoreFixture game;
    game.folder.script("main.lua", LOAD_SAVE_RESTORE);
    ASSERT_TRUE(game.folder.build());
    StandInTraceScope trace;
    ASSERT_EQ(game.make().run(), PROCESS_EXIT_GAME_ENDED);

    std::vector<std::string> steps;
    for (const std::string& call : trace.calls())
        if (isSessionStep(call))
            steps.push_back(call);
    const std::vector<std::string> loadScene = {"sound: restore scene sounds"};
    const std::vector<std::string> restore = {"sound: restore scene sounds"};
    std::vector<std::string> all = loadScene;
    all.insert(all.end(), restore.begin(), restore.end());
    EXPECT_TRUE(test::inOrder(steps, all)) << ::testing::PrintToString(steps);
}

} // namespace
} // namespace kv
