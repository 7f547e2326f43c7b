// Every command-line tool as a user first meets it: --help answers with its
// usage and exit status 0, and a value the tool cannot use is named with the
// reason and exit status 2 before anything runs.
#include "platform/process/Process.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

std::string toolPath(const std::string& name)
{
    return std::string(KV_TOOLS_DIR) + "/" + name + "/" + name;
}

struct UsageRun {
    int status = -1;
    std::string output;
};

UsageRun runTool(const std::string& name, const std::vector<std::string>& arguments)
{
    test::TempDir dir;
    UsageRun run;
    run.status = platform::runProgram(toolPath(name), arguments, dir.file("output.txt"));
    run.output = dir.read("output.txt");
    return run;
}

TEST(ToolUsage, HelpAnswersWithTheUsageAndSuccess)
{
    for (const char* tool : {"kvpack", "kvshader", "kvvars", "kvfont", "kvluadoc", "kvmesh", "kvmaterial", "kvsound",
             "gfxdemo"}) {
        const UsageRun run = runTool(tool, {"--help"});
        EXPECT_EQ(run.status, 0) << tool << "\n" << run.output;
        EXPECT_EQ(run.output.rfind("Usage:", 0), 0u) << tool << "\n" << run.output;
    }
}

TEST(ToolUsage, DemosRefuseValuesTheyCannotUse)
{
    test::ScopedEnvironment environment;
    environment.set("SDL_VIDEODRIVER", "offscreen").set("SDL_AUDIODRIVER", "dummy");
    const struct {
        const char* tool;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"gfxdemo", {"--color", "zzz"}, "gfxdemo: --color takes six hexadecimal digits (RRGGBB), not [zzz]"},
        {"gfxdemo", {"--color", "1234567"}, "not [1234567]"},
        {"gfxdemo", {"--frames", "-5"}, "gfxdemo: --frames takes a whole number of at least 1, not [-5]"},
        {"gfxdemo", {"--frames", "3x"}, "not [3x]"},
        {"gfxdemo", {"--size", "0x10"}, "gfxdemo: --size takes WIDTHxHEIGHT, each 1..8192, not [0x10]"},
        {"gfxdemo", {"--frames"}, "gfxdemo: missing value after --frames"},
        {"gfxdemo", {"--colour", "204080"}, "gfxdemo: unknown option --colour"},
        {"gfxdemo", {}, "so it would never be closed: give --frames N"},
    };
    for (const auto& c : cases) {
        const UsageRun run = runTool(c.tool, c.arguments);
        EXPECT_EQ(run.status, 2) << c.message << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

} // namespace
} // namespace kv
