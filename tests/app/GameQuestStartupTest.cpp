// The quests at start-up, in the real game executable: every .quest file of
// the packages is read before the game starts, and one that cannot be read
// stops the start with exit code 2.
#include "core/file/FilePath.h"
#include "kvquest/QuestFileWriter.h"
#include "kvquest/QuestSource.h"
#include "platform/process/Process.h"
#include "core/stream/MemoryStream.h"
#include "support/GameFolder.h"
#include "support/GameLog.h"
#include "support/ScopedEnvironment.h"
#include "support/StreamBytes.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace kv {
namespace {

// Packs quest files into a small game, starts the built executable on it and compares the exit
// code and the log. The two helpers make the bytes of a quest file, one from fields set by hand
// and the other from quest source text, which it parses and passes on to the first. Setting the
// fields by hand allows a file whose header promises more quests than it holds.
std::string startupQuestFile(const tools::QuestFileFields& file)
{
    MemoryStream bytes;
    EXPECT_GE(tools::writeQuestFile(bytes, file), 0);
    return test::contentsOf(bytes);
}

// Parse warnings are ignored; a parse error fails the test with its text, but bytes are still
// returned because EXPECT does not leave the function.
std::string startupQuestFile(const std::string& source)
{
    tools::QuestFileFields file;
    std::string error;
    std::vector<std::string> warnings;
    EXPECT_TRUE(tools::parseQuestSource(source, file, error, warnings)) << error;
    return startupQuestFile(file);
}

TEST(GameQuestStartup, OneUnreadableQuestFileStopsTheStartWithExitCodeTwo)
{
    if (!fileExists(test::builtGame()))
        GTEST_FAIL() << "the game is not built at " << test::builtGame();
    tools::QuestFileFields cut;
    cut.questCount = 3; // and no quest follows
    const struct {
        const char* what;
        // Bytes of an extra quest file; when empty, no such file is written.
        std::string broken;
        int exitCode;
        std::vector<std::string> lines;
    } cases[] = {
        {"sound quests", "", 0, {"Engine initialization done", "Exit from game."}},
        {"a cut quest file", startupQuestFile(cut), 2,
         {"Fail read quest data [broken] header", "Can't read resource [broken] data",
          "Can't initialize quests engine", "Can't initialize engine resources"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::GameFolder game;
        test::ScopedEnvironment environment;
        environment.gameProcess(game.userData(), game.lockFolder(), "offscreen");
        game.dir.write("run/.keep", "");
        // The rule is added to those already there and before the build, so that the quest files
        // are packed.
        game.dir.write("src/data.txt", game.dir.read("src/data.txt") + "quest.quest >> quests\n");
        // The sound quest is present in both cases, so the failed start can only come from the
        // broken file beside it.
        game.dir.write("src/quests/lighthouse.quest", startupQuestFile("quest lighthouse\n  event start\n    command call\n"));
        if (!c.broken.empty())
            game.dir.write("src/quests/broken.quest", c.broken);
        // One frame is enough, as the quests are read while the engine starts.
        game.script("main.lua", test::framesThenQuitScript(1));
        ASSERT_TRUE(game.build());
        std::filesystem::copy_file(test::builtGame(), game.executable());
        EXPECT_EQ(platform::runProgram(game.executable(), {}, game.dir.file("output.txt")), c.exitCode);
        EXPECT_TRUE(test::inOrder(test::logLines(game.logText()), c.lines)) << game.logText();
    }
}

} // namespace
} // namespace kv
