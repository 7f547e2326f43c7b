// kvphys as its users run it: its usage, a wrong command refused with exit
// status 2, the sample keeper's body built and dumped as the engine's XML
// export, and a source line it cannot use named with its line.
#include "platform/process/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

struct KvphysRun {
    // Starts at -1, so a result that was not filled in can't pass for success.
    int status = -1;
    std::string output;
};

KvphysRun runKvphys(const test::TempDir& dir, const std::vector<std::string>& arguments)
{
    // The output file is shared by the runs of one folder and is read back at once, so each result
    // keeps its own text.
    KvphysRun run;
    run.status = platform::runProgram(std::string(KV_TOOLS_DIR) + "/kvphys/kvphys", arguments, dir.file("output.txt"));
    run.output = dir.read("output.txt");
    return run;
}

TEST(KvphysTool, UsageAndWrongCommands)
{
    test::TempDir dir;
    const KvphysRun help = runKvphys(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Usage:", 0), 0u) << help.output;
    // The rows are no command at all, a dump without its file, a build without its output, and an
    // unknown command with the right number of paths.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string> {}, {"dump"}, {"build", "x.txt"}, {"make", "a", "b"}}) {
        const KvphysRun run = runKvphys(dir, wrong);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("kvphys: expected build"), std::string::npos) << run.output;
    }
}

TEST(KvphysTool, BuildsAndDumpsTheSampleKeepersBody)
{
    test::TempDir dir;
    const std::string body = dir.file("keeper");
    // Dumping depends on the file built here, so a failed build ends the test instead of causing
    // misleading failures later.
    ASSERT_EQ(runKvphys(dir, {"build", std::string(KV_SAMPLES_DIR) + "/demo/physics/keeper.txt", body}).status, 0);
    const KvphysRun dump = runKvphys(dir, {"dump", body});
    ASSERT_EQ(dump.status, 0) << dump.output;
    // Each piece is searched for on its own, so other lines of the dump may change freely. Pieces
    // that break off, like the one for coat, leave the attributes after them open. The spelling
    // "rigit" is what the dump writes and has to stay.
    for (const char* line : {"<rigit id='body' type='capsule' mass='70.0000' bone='bip01' collision group='NPC'>",
                             "<rigit id='coat' type='cloth'", "<joint id='neck' type='Fixed'>", "<flag>cloth</flag>",
                             "<radius> 0.30</radius>", "<height> 1.10</height>", "<maxForce>400.00</maxForce>"})
        EXPECT_NE(dump.output.find(line), std::string::npos) << line << "\n" << dump.output;
    // The search above ignores order, so this adds that the radius comes before the height.
    EXPECT_LT(dump.output.find("<radius> 0.30"), dump.output.find("<height> 1.10"));
}

TEST(KvphysTool, ASourceLineItCannotUseIsNamedWithItsLine)
{
    test::TempDir dir;
    const struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"actor a box\nradius 1\n", "line 2: 'radius' is no line of a box actor"},
        {"bone x\n", "line 1: 'bone' before any actor or joint"},
        {"actor a cone\n", "line 1: unknown actor kind 'cone'"},
        {"actor a box\njoint j fixed a b\n", "line 2: no actor 'b' above"},
        {"actor a box\nsize 1 x 1\n", "line 2: 'x' is no number"},
    };
    for (const auto& c : cases) {
        dir.write("body.txt", c.source);
        const KvphysRun run = runKvphys(dir, {"build", dir.file("body.txt"), dir.file("body")});
        // These are well-formed commands with a bad source, hence 1 and not the 2 of a wrong
        // command.
        EXPECT_EQ(run.status, 1) << c.source;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
    // A body that doesn't exist is reported as unreadable, again with 1.
    const KvphysRun missing = runKvphys(dir, {"dump", dir.file("nobody")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("can't read"), std::string::npos) << missing.output;
}

} // namespace
} // namespace kv
