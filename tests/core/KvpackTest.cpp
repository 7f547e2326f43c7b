/*
 * Runs the built kvpack program as a separate process and checks its exit status, its printed text
 * and the packages it leaves behind. The first test goes full circle: loose files are packed, a
 * patch package is added, and both are read back through the game's package database. The second
 * feeds it bad command lines and bad inputs.
 */
#include "platform/fs/FileSystem.h"
#include "platform/process/Process.h"
#include "support/PackageGame.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The kvpack of this build, which the test target depends on.
std::string kvpackPath()
{
    return KVPACK_PATH;
}

struct ToolRun {
    int status;
    std::string output;
};

// The program's output goes to kvpack.out in the test's folder and is read back once the run has
// given its status. Later runs in the same folder reuse that name.
ToolRun runKvpack(const test::TempDir& dir, const std::vector<std::string>& arguments)
{
    const std::string output = dir.file("kvpack.out");
    const int status = platform::runProgram(kvpackPath(), arguments, output);
    return {status, dir.read("kvpack.out")};
}

class Kvpack : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so an absent program gives
        // one clear message.
        ASSERT_TRUE(platform::fileExists(kvpackPath())) << "kvpack is not built at " << kvpackPath();
    }
};

TEST_F(Kvpack, BuildsPackagesTheDatabaseReads)
{
    // The second rule turns .mh4 into .mx4, which is why the chair is written with one extension
    // and loaded with the other.
    test::PackageGame game("[data#.pak]\nscenes.ms4 >> scenes\n+models.mh4->.mx4 >> [+models]\n");
    game.loose("scenes/door.ms4", "the door scene");
    game.loose("models/chair.mh4", std::string(100'000, 'c'));
    game.loose("scenes/door.ms4", "the patched door", "patch");

    const ToolRun first = runKvpack(game.dir, {game.dir.file("src"), game.bin()});
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("wrote " + game.bin() + "/data000.pak"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("2 files in 1 packages"), std::string::npos) << first.output;
    // Number 1 fills the # in the package name and gives data001.pak next to data000.pak. The
    // rules are taken from the source folder, not from the patch folder.
    const ToolRun patch = runKvpack(game.dir, {"--number", "1", "--rules", game.dir.file("src/data.txt"), "--quiet",
                                               "--level", "9", game.dir.file("patch"), game.bin()});
    ASSERT_EQ(patch.status, 0) << patch.output;
    EXPECT_EQ(patch.output, "");
    EXPECT_TRUE(platform::fileExists(game.bin() + "/data001.pak"));

    ASSERT_TRUE(game.open()) << game.log->lastText();
    // Both packages hold a door, and the one in data001.pak wins.
    EXPECT_EQ(game.load("door", ".ms4", "scenes"), "the patched door");
    EXPECT_EQ(game.load("chair", ".mx4", "models"), std::string(100'000, 'c'));
}

TEST_F(Kvpack, ReportsUsageAndFailuresWithExitCodes)
{
    test::TempDir dir;
    dir.write("src/data.txt", "[data#.pak\n");
    dir.write("good/data.txt", "[p#.pak]\nx.y >> z\n");
    // Status 2 stands for a refused command line and 1 for a failure while working on the folders.
    // The numbers 256 and 10 are the first values past their ranges.
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* output;
    } cases[] = {
        {{"--help"}, 0, "Usage: kvpack [options] <source-folder> <output-folder>"},
        {{}, 2, "kvpack: expected a source folder and an output folder"},
        {{"only-one"}, 2, "expected a source folder and an output folder"},
        {{"--bogus", "a", "b"}, 2, "kvpack: unknown option --bogus"},
        {{"--number", "256", "a", "b"}, 2, "the package number must lie in 0..255: 256"},
        {{"--number", "x1", "a", "b"}, 2, "expected a number after --number"},
        {{"--level", "10", "a", "b"}, 2, "the level must lie in 0..9: 10"},
        {{"a", "b", "--rules"}, 2, "missing value after --rules"},
        {{dir.file("missing"), dir.file("out")}, 1, "Expected game resources rules file at"},
        {{dir.file("src"), dir.file("out")}, 1, "0: Expected symbol ']' at package definition end"},
        {{"--language", "../x", dir.file("good"), dir.file("out")}, 1, "Language [../x] is not a plain name"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runKvpack(dir, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.output << "\n" << run.output;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
    }
}

} // namespace
} // namespace kv
