// The README's pictures of the sample are made from samples/demo by
// scripts/update-screenshots.sh, which records the digest of those sources
// beside them: its check passes while the sources are the ones recorded and
// fails, naming the script to run, once any of them changed, was added,
// removed or renamed. The project's own pictures are held to it.
#include "platform/process/Process.h"
#include "support/SourceDir.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace kv {
namespace {

struct ScriptRun {
    int status = -1;
    std::string output;
};

ScriptRun runUpdateScreenshots(const std::string& root, const std::string& option)
{
    test::TempDir output;
    ScriptRun run;
    run.status = platform::runProgram("/bin/bash", {root + "/scripts/update-screenshots.sh", option},
        output.file("output.txt"));
    run.output = output.read("output.txt");
    return run;
}

// A small tree with the script and sources of its own, their digest recorded.
class ScreenshotSources : public testing::Test {
protected:
    void SetUp() override
    {
        if (test::sourceDir().empty())
            GTEST_SKIP() << "KV_TEST_SOURCE_DIR is not set";
        tree.write("scripts/update-screenshots.sh", readSource("scripts/update-screenshots.sh"));
        tree.write("samples/demo/game.ini", "[video]\nwidth = 1024\n");
        tree.write("samples/demo/scripts/adventure.lua", "log('adventure')\n");
        tree.write("samples/demo/scripts/keeper.lua", "log('keeper')\n");
        const ScriptRun digest = runUpdateScreenshots(tree.path(), "--digest");
        ASSERT_EQ(digest.status, 0) << digest.output;
        ASSERT_EQ(digest.output.size(), 64 + std::string("  samples/demo\n").size()) << digest.output;
        tree.write("docs/screenshots/sources.sha256", digest.output);
    }

    static std::string readSource(const std::string& relative)
    {
        std::ifstream file(test::sourceDir() + "/" + relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    test::TempDir tree;
};

TEST_F(ScreenshotSources, TheCheckFailsNamingTheScriptOnceTheSourcesDifferFromTheRecord)
{
    const ScriptRun fresh = runUpdateScreenshots(tree.path(), "--check");
    EXPECT_EQ(fresh.status, 0) << fresh.output;

    struct Change {
        const char* what;
        void (*make)(const test::TempDir& tree);
    };
    const Change changes[] = {
        {"a script's contents",
            [](const test::TempDir& at) { at.write("samples/demo/scripts/keeper.lua", "log('the keeper')\n"); }},
        {"a file added", [](const test::TempDir& at) { at.write("samples/demo/scripts/lamp.lua", ""); }},
        {"a file removed",
            [](const test::TempDir& at) { std::filesystem::remove(at.file("samples/demo/scripts/keeper.lua")); }},
        {"a file renamed",
            [](const test::TempDir& at) {
                std::filesystem::rename(at.file("samples/demo/scripts/keeper.lua"),
                    at.file("samples/demo/scripts/keeper2.lua"));
            }},
        {"the record removed",
            [](const test::TempDir& at) { std::filesystem::remove(at.file("docs/screenshots/sources.sha256")); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const std::string keeper = tree.read("samples/demo/scripts/keeper.lua");
        const std::string record = tree.read("docs/screenshots/sources.sha256");
        change.make(tree);
        const ScriptRun stale = runUpdateScreenshots(tree.path(), "--check");
        EXPECT_EQ(stale.status, 1) << stale.output;
        EXPECT_NE(stale.output.find("run scripts/update-screenshots.sh"), std::string::npos) << stale.output;
        // The tree as it was, for the next change.
        std::filesystem::remove(tree.file("samples/demo/scripts/lamp.lua"));
        std::filesystem::remove(tree.file("samples/demo/scripts/keeper2.lua"));
        tree.write("samples/demo/scripts/keeper.lua", keeper);
        tree.write("docs/screenshots/sources.sha256", record);
        ASSERT_EQ(runUpdateScreenshots(tree.path(), "--check").status, 0);
    }
}

TEST_F(ScreenshotSources, TheProjectsPicturesShowTheSampleAsItIs)
{
    const ScriptRun check = runUpdateScreenshots(test::sourceDir(), "--check");
    EXPECT_EQ(check.status, 0) << check.output;
}

} // namespace
} // namespace kv
