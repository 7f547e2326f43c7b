/*
 * Runs the built kvpack as a separate program on temporary folders and checks its exit status, its
 * printed text and the packages it leaves. A test writes a source folder with a data.txt of rules,
 * passes it to runKvpack, and compares what comes back. Status 0 means the packages were made,
 * also when there are warnings, 1 that the work failed, and 2 that the command line was wrong. The
 * first test goes on to load the packed files through the game's database.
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

// The program's output goes to a file inside dir and is read once the program has ended, so dir
// must outlive the call. A second run in the same folder gives only its own output.
ToolRun runKvpack(const test::TempDir& dir, const std::vector<std::string>& arguments)
{
    const std::string output = dir.file("kvpack.out");
    const int status = platform::runProgram(kvpackPath(), arguments, output);
    return {status, dir.read("kvpack.out")};
}

class Kvpack : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a missing program is reported
    // as such and not as a row of wrong statuses.
    void SetUp() override
    {
        ASSERT_TRUE(platform::fileExists(kvpackPath())) << "kvpack is not built at " << kvpackPath();
    }
};

// Builds package 0 from the source folder and package 1 from a patch folder, then reads both as
// the game would. The number fills the # of the rule in three digits, giving data000.pak and
// data001.pak.
TEST_F(Kvpack, BuildsPackagesTheDatabaseReads)
{
    test::PackageGame game("[data#.pak]\nscenes.ms4 >> scenes\n+models.mh4->.mx4 >> [+models]\n");
    game.loose("scenes/door.ms4", "the door scene");
    game.loose("models/chair.mh4", std::string(100'000, 'c'));
    game.loose("scenes/door.ms4", "the patched door", "patch");

    const ToolRun first = runKvpack(game.dir, {game.dir.file("src"), game.bin()});
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("wrote " + game.bin() + "/data000.pak"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("2 files in 1 packages"), std::string::npos) << first.output;
    // The patch folder holds only the changed file, so --rules points to the source folder's
    // data.txt. With --quiet a run without warnings prints nothing.
    const ToolRun patch = runKvpack(game.dir, {"--number", "1", "--rules", game.dir.file("src/data.txt"), "--quiet",
                                               "--level", "9", game.dir.file("patch"), game.bin()});
    ASSERT_EQ(patch.status, 0) << patch.output;
    EXPECT_EQ(patch.output, "");
    EXPECT_TRUE(platform::fileExists(game.bin() + "/data001.pak"));

    ASSERT_TRUE(game.open()) << game.log->lastText();
    // Both packages hold a door, and the one from the higher number wins. The chair is only in
    // package 0 and is asked for as .mx4, the extension its rule gives to the .mh4 file.
    EXPECT_EQ(game.load("door", ".ms4", "scenes"), "the patched door");
    EXPECT_EQ(game.load("chair", ".mx4", "models"), std::string(100'000, 'c'));
}

TEST_F(Kvpack, ReportsUsageAndFailuresWithExitCodes)
{
    test::TempDir dir;
    // The missing ] is the mistake that the case with status 1 and ":1:" reports. The good folder
    // has valid rules, so its cases fail for their output folder or language alone.
    dir.write("src/data.txt", "[data#.pak\n");
    dir.write("good/data.txt", "[p#.pak]\nx.y >> z\n");
    dir.write("norules/readme.txt", "no rules here");
    // Mistakes in the arguments give 2, failures met while working on the folders give 1. The
    // output folder below good/data.txt cannot be made because data.txt is a file.
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string output;
    } cases[] = {
        {{"--help"}, 0, "Usage: kvpack [options] <source-folder> <output-folder>"},
        {{}, 2, "kvpack: expected a source folder and an output folder"},
        {{"only-one"}, 2, "expected a source folder and an output folder"},
        {{"--bogus", "a", "b"}, 2, "kvpack: unknown option --bogus"},
        {{"--number", "256", "a", "b"}, 2, "the package number must lie in 0..255: 256"},
        {{"--number", "x1", "a", "b"}, 2, "expected a number after --number"},
        {{"--level", "10", "a", "b"}, 2, "the level must lie in 0..9: 10"},
        {{"a", "b", "--rules"}, 2, "missing value after --rules"},
        {{dir.file("missing"), dir.file("out")}, 1, "the source folder [" + dir.file("missing") + "] does not exist"},
        {{dir.file("norules"), dir.file("out")}, 1,
         "no rules file at [" + dir.file("norules") + "/data.txt]: a game's data folder needs its data.txt"},
        {{dir.file("good"), dir.file("good/data.txt/out")}, 1,
         "can't create the output folder [" + dir.file("good/data.txt/out") + "]: [" + dir.file("good/data.txt") +
             "] is a file"},
        {{dir.file("src"), dir.file("out")}, 1,
         dir.file("src/data.txt") + ":1: Expected symbol ']' at package definition end"},
        {{"--language", "../x", dir.file("good"), dir.file("out")}, 1, "Language [../x] is not a plain name"},
    };
    for (const auto& c : cases) {
        const ToolRun run = runKvpack(dir, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.output << "\n" << run.output;
        // Looks for the text anywhere in the output, which is why some cases leave out the
        // "kvpack:" in front.
        EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
    }
}

TEST_F(Kvpack, NamesRulesFileMistakesByTheirLineFromOne)
{
    const struct {
        const char* rules;
        std::string message;
        const char* what;
    } cases[] = {
        {"# the game\n\n[game#.pak]\n\nscripts.lua >> scripts\nno dot here >> x\n",
         ":6: Expected symbol '.' at package extension mask definition", "blank lines count"},
        {"[game#.pak]\r\n\r\nscripts.lua scripts\r\n", ":3: Expected symbol '>>' at package source definition",
         "CR LF breaks count once"},
        {"; the game's rules\n[game#.pak]\nscripts.lua >> scripts\n",
         ":1: ';' starts no comment in a rules file; comments start with '#'", "a ';' comment"},
        {"[game#.pak]\n  ;scripts.lua >> scripts\n", ":2: ';' starts no comment", "a ';' after blanks"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh folder, so the check that no output folder exists cannot be upset
        // by an earlier case.
        test::TempDir dir;
        dir.write("src/data.txt", c.rules);
        const ToolRun run = runKvpack(dir, {dir.file("src"), dir.file("out")});
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_NE(run.output.find(dir.file("src/data.txt") + c.message), std::string::npos) << c.what << "\n"
                                                                                            << run.output;
        EXPECT_FALSE(platform::directoryExists(dir.file("out"))) << "nothing is written: " << c.what;
    }
}

// The first run succeeds with three warnings, the second adds the two needed files and is silent.
// The output folder lies two levels deep, and neither level exists beforehand.
TEST_F(Kvpack, CreatesTheOutputFolderAndWarnsOfWhatTheGameCannotStartWithout)
{
    test::TempDir dir;
    dir.write("src/data.txt", "[game#.pak]\nscripts.lua >> scripts\nvar.ptxt4 >> variables\nloc.ptxt4 >> locale\n");
    dir.write("src/scripts/main.lua", "function system_reset() end");
    // The name is one letter off locale.ptxt4. The loc rule therefore packs a file and gets no
    // "packed no file" warning, but the needed store is still reported as absent.
    dir.write("src/locale/locales.ptxt4", "a misspelt store");

    const ToolRun run = runKvpack(dir, {"--quiet", dir.file("src"), dir.file("out/game")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(platform::fileExists(dir.file("out/game/game000.pak")));
    EXPECT_EQ(run.output,
              "kvpack: warning: " + dir.file("src/data.txt") +
                  ":3: the rule 'var.ptxt4 >> variables' packed no file: no *.ptxt4 in " + dir.file("src") +
                  "/variables\n"
                  "kvpack: warning: no globals.ptxt4 was packed under the mask 'var' (a rule such as "
                  "'var.ptxt4 >> <folder>' with globals.ptxt4 in that folder): the game does not start without it\n"
                  "kvpack: warning: no locale.ptxt4 was packed under the mask 'loc' (a rule such as "
                  "'loc.ptxt4 >> <folder>' with locale.ptxt4 in that folder): the game does not start without it\n");

    dir.write("src/variables/globals.ptxt4", "globals");
    dir.write("src/locale/locale.ptxt4", "locale");
    const ToolRun complete = runKvpack(dir, {"--quiet", dir.file("src"), dir.file("out/game")});
    ASSERT_EQ(complete.status, 0) << complete.output;
    EXPECT_EQ(complete.output, "");
}

// Only garden.png should be reported: photo.png has its JPEG, sky.png has a DDS of its name, and
// fade.png is packed under the mask 'mask' instead of 'tex'. The whole output is compared, so a
// warning for any of those three would fail the test.
TEST_F(Kvpack, WarnsOfATexturePngWithoutAJpegAndSaysWhatToDo)
{
    test::TempDir dir;
    dir.write("src/data.txt", "[game#.pak]\nvar.ptxt4 >> variables\nloc.ptxt4 >> locale\n"
                              "tex.jpg >> textures\ntex.png >> textures\ntex.dds >> textures\nmask.png >> masks\n");
    // These two files keep the warnings about missing stores out of the output.
    dir.write("src/variables/globals.ptxt4", "globals");
    dir.write("src/locale/locale.ptxt4", "locale");
    dir.write("src/textures/garden.png", "a picture of one's own, meant in colour");
    dir.write("src/textures/photo.jpg", "the colour");
    dir.write("src/textures/photo.png", "its alpha");
    dir.write("src/textures/sky.dds", "a texture");
    dir.write("src/textures/sky.png", "not looked at: the DDS wins");
    dir.write("src/masks/fade.png", "an alpha alone, on purpose");

    const ToolRun run = runKvpack(dir, {"--quiet", dir.file("src"), dir.file("out")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output,
              "kvpack: warning: " + dir.file("src/data.txt") +
                  ":5: the rule 'tex.png >> textures' packs textures/garden.png with no garden.jpg: a PNG alone is "
                  "the alpha of a JPEG of its name, so the texture garden shows white through it. For the picture "
                  "in colour, convert it ('kvimage convert textures/garden.png textures/garden.dds') and pack the "
                  "DDS ('tex.dds >> textures'), or put garden.jpg beside it; a PNG meant as an alpha alone goes "
                  "under another mask ('mask.png >> textures')\n");
}

} // namespace
} // namespace kv
