// A walk saved by one run of the real game and restored by another: the
// first run gives a figure its looping walk, lets the game's frames carry it
// until its root motion has moved the figure, saves and quits; the second
// run restores that save and quits. The model record each process logs (its
// placement, flags, elements and the body's animations with their phases)
// is the same line in both.
#include "app/WalkingFigureData.h"
#include "core/file/FilePath.h"
#include "platform/process/Process.h"
#include "support/GameFolder.h"
#include "support/GameLog.h"
#include "support/ScopedEnvironment.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kv {
namespace {

// Each frame until the walk has carried the figure along (its distance to a
// second figure standing still has changed), then the save and the end of
// the run.
constexpr const char* SAVING_RUN = R"(
function system_script_precompilation() end
function system_reset() end
function game_start() sendEvent("enter") end
function enter()
    game:load("harbour")
    world:object("walker"):sequence("[walk x100]")
    start = world:distance2object("walker", "post")
    sendEvent("step")
end
function step()
    if math.abs(world:distance2object("walker", "post") - start) > 0.05 then
        log("save " .. tostring(game:save("walk")))
        world:quitGame()
    else
        sendEvent("step")
    end
end
)";

constexpr const char* RESTORING_RUN = R"(
function system_script_precompilation() end
function system_reset() end
function game_start() sendEvent("restore") end
function restore()
    log("restore " .. tostring(game:restore("walk")))
    world:quitGame()
end
)";

// The record text after "Model [walker] <word>: " in the log, or empty.
std::string walkerRecord(const std::vector<std::string>& lines, const std::string& word)
{
    const std::string prefix = "Model [walker] " + word + ": ";
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0)
            return line.substr(prefix.size());
    return {};
}

struct WalkSavedInOneRun : ::testing::Test {
    test::GameFolder folder;
    test::ScopedEnvironment environment;

    void SetUp() override
    {
        if (!fileExists(test::builtGame()))
            GTEST_FAIL() << "the game is not built at " << test::builtGame();
        environment.gameProcess(folder.userData(), folder.lockFolder(), "offscreen");
        folder.dir.write("run/.keep", "");
        test::writeWalkingFigureData(folder,
            "scene harbour\nmodel walker figure 0 0 0\nmodel post figure 3 0 0\nsprite screen screen 0 0 0\n");
        ASSERT_FALSE(HasFatalFailure());
        folder.gameIni("[debug]\nenable_script_log_msg = yes\nresource_log = yes\n");
    }

    // One whole run of the game with `script`; its exit code.
    int run(const char* script)
    {
        folder.script("main.lua", script);
        EXPECT_TRUE(folder.build());
        std::filesystem::remove(folder.executable());
        std::filesystem::copy_file(test::builtGame(), folder.executable());
        return platform::runProgram(folder.executable(), {}, folder.dir.file("output.txt"));
    }
};

TEST_F(WalkSavedInOneRun, TheNextRunRestoresTheSameRecordAndPhases)
{
    ASSERT_EQ(run(SAVING_RUN), 0) << folder.dir.read("output.txt");
    const std::vector<std::string> first = test::logLines(folder.logText());
    ASSERT_TRUE(test::inOrder(first, {"log():save true"})) << folder.logText();
    const std::string saved = walkerRecord(first, "saved");
    ASSERT_FALSE(saved.empty()) << folder.logText();
    const size_t walkAt = saved.find(", body walk@");
    ASSERT_NE(walkAt, std::string::npos) << saved;
    EXPECT_NE(saved.substr(walkAt), ", body walk@0.000000") << "the walk had not advanced";
    EXPECT_EQ(saved.find("at (0.000 0.000 0.000)"), std::string::npos) << "the walk had not moved the figure: " << saved;

    ASSERT_EQ(run(RESTORING_RUN), 0) << folder.dir.read("output.txt");
    const std::vector<std::string> second = test::logLines(folder.logText());
    ASSERT_TRUE(test::inOrder(second, {"log():restore true"})) << folder.logText();
    EXPECT_EQ(walkerRecord(second, "restored"), saved)
        << "the second process restored another placement, flags, elements or walk phase";
}

} // namespace
} // namespace kv
