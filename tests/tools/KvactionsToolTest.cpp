// kvactions as its users run it: its usage, wrong arguments refused with exit
// status 2, a source compiled into the bytes the writer gives, and a broken
// source named with its line, its sound part still written.
#include "kvactions/ActionsFileWriter.h"
#include "platform/process/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

struct KvactionsRun {
    // Holds -1 until a run has replaced it, which is none of the exit statuses these tests expect.
    int status = -1;
    std::string output;
};

KvactionsRun runKvactions(const test::TempDir& dir, const std::vector<std::string>& arguments)
{
    // Each run writes the same output.txt, so its text is copied into the result at once and later
    // runs can't change it.
    KvactionsRun run;
    run.status =
        platform::runProgram(std::string(KV_TOOLS_DIR) + "/kvactions/kvactions", arguments, dir.file("output.txt"));
    run.output = dir.read("output.txt");
    return run;
}

// One screen with a single action, used both as the source to compile and as the origin of the
// expected bytes. It is built anew at each call, so both sides start from equal data.
tools::ActionDataFields deskWithDrawer()
{
    tools::ActionFields drawer;
    drawer.name = "drawer";
    drawer.order = 2;
    drawer.fillCells(40, 100, 90, 130);
    tools::ActionDataFields data;
    data.screens.push_back(tools::ActionScreenFields{"desk", {}, {drawer}, {}});
    return data;
}

TEST(KvactionsTool, UsageAndWrongArguments)
{
    test::TempDir dir;
    const KvactionsRun help = runKvactions(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the start, so this demands that the
    // output begins with the usage.
    EXPECT_EQ(help.output.rfind("Usage:", 0), 0u) << help.output;
    // The command takes exactly two paths; the rows give it none, one and three.
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{}, {"a.txt"}, {"a.txt", "b.as", "c"}}) {
        const KvactionsRun run = runKvactions(dir, wrong);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("kvactions: expected <source.txt> <out.as>"), std::string::npos) << run.output;
    }
}

TEST(KvactionsTool, CompilesASourceAndNamesBrokenLines)
{
    test::TempDir dir;
    // The source is printed from the fields and then compiled by the tool, while the expected
    // bytes come straight from the writer. The two paths agree only if printing and parsing lose
    // nothing.
    const std::string source = tools::printActionSource(deskWithDrawer());
    dir.write("desk.txt", source);
    const KvactionsRun sound = runKvactions(dir, {dir.file("desk.txt"), dir.file("desk.as")});
    EXPECT_EQ(sound.status, 0) << sound.output;
    const std::vector<uint8_t> expected = tools::actionDataBytes(deskWithDrawer());
    EXPECT_EQ(dir.read("desk.as"), std::string(expected.begin(), expected.end()));

    std::string broken = source + "screen zoom\ngrid key\norder 1\nhelp.y 3\n";
    dir.write("broken.txt", broken);
    const KvactionsRun run = runKvactions(dir, {dir.file("broken.txt"), dir.file("broken.as")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("broken.txt] line 205: readValidData: Expected [help.x] field, but found [help.y]"),
              std::string::npos)
        << run.output;
    // The desk is kept; the zoom screen holds nothing.
    EXPECT_EQ(dir.read("broken.as").size(), expected.size() + 2 + 4 + 4);

    // The arguments are right in number, so an unreadable source ends with 1 and not with the 2 of
    // a wrong call.
    const KvactionsRun missing = runKvactions(dir, {dir.file("none.txt"), dir.file("none.as")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("can't read"), std::string::npos) << missing.output;
}

} // namespace
} // namespace kv
