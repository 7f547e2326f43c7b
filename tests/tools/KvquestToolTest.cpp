// kvquest as its users run it: its usage, a wrong command refused with exit
// status 2, the sample's quests built and printed back, a call name outside
// the quest vocabulary warned about, and a source line it cannot use named
// with its line.
#include "platform/process/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

struct KvquestRun {
    // Keeps -1 until a run has ended, so an unused result is no success.
    int status = -1;
    std::string output;
};

KvquestRun runKvquest(const test::TempDir& dir, const std::vector<std::string>& arguments)
{
    // The text is read right after the run, because the next run in the same folder writes
    // output.txt again.
    KvquestRun run;
    run.status = platform::runProgram(std::string(KV_TOOLS_DIR) + "/kvquest/kvquest", arguments, dir.file("output.txt"));
    run.output = dir.read("output.txt");
    return run;
}

TEST(KvquestTool, UsageAndWrongCommands)
{
    test::TempDir dir;
    const KvquestRun help = runKvquest(dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Usage:", 0), 0u) << help.output;
    // Besides an empty call and two calls that lack a path, one has the right number of paths but
    // an unknown command.
    for (const std::vector<std::string>& wrong :
         {std::vector<std::string> {}, {"print"}, {"build", "x.txt"}, {"make", "a", "b"}}) {
        const KvquestRun run = runKvquest(dir, wrong);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find("kvquest: expected build"), std::string::npos) << run.output;
    }
}

TEST(KvquestTool, BuildsAndPrintsTheSampleQuests)
{
    test::TempDir dir;
    const std::string quests = std::string(KV_SAMPLES_DIR) + "/demo/quests/";
    for (const char* name : {"lighthouse", "shared"}) {
        const KvquestRun build = runKvquest(dir, {"build", quests + name + ".txt", dir.file(name) + ".quest"});
        EXPECT_EQ(build.status, 0) << build.output;
        // Warnings leave the status at 0, so only an empty output shows that there were none.
        EXPECT_EQ(build.output, "") << "the sample keeps to the quest vocabulary";
    }
    const KvquestRun lighthouse = runKvquest(dir, {"print", dir.file("lighthouse.quest")});
    ASSERT_EQ(lighthouse.status, 0) << lighthouse.output;
    // Pieces of several lines also fix the order and the indentation of what belongs together,
    // such as a case under its action and a rule under its case.
    for (const char* line : {"quest lighthouse\n", "  event start\n    command var_set \"lighthouse_visited\" \"1\"\n"
                             "    command call\n", "  objects door door:handle\n",
                             "    action open\n", "    action open=locked\n      case still_locked\n"
                             "        rule state_test \"door\" \"0\"\n"})
        EXPECT_NE(lighthouse.output.find(line), std::string::npos) << line << "\n" << lighthouse.output;

    // What it prints builds the same file again.
    dir.write("printed.txt", lighthouse.output);
    // Comparing the bytes of both files shows that printing loses nothing the format holds. The
    // first build can't show this, as it starts from the handwritten source.
    ASSERT_EQ(runKvquest(dir, {"build", dir.file("printed.txt"), dir.file("again.quest")}).status, 0);
    EXPECT_EQ(dir.read("again.quest"), dir.read("lighthouse.quest"));
    // This quest is small enough to compare as a whole, so an extra or missing line would be
    // noticed too.
    EXPECT_EQ(runKvquest(dir, {"print", dir.file("shared.quest")}).output,
              "quest shared\n  event greet\n    command speak \"keeper\" \"hello\"\n");
}

TEST(KvquestTool, ANameOutsideTheVocabularyIsAWarning)
{
    test::TempDir dir;
    // One rule line holds two tests parted by ';', the first known and the second not, and the
    // commands are mixed in the same way. The warnings must therefore pick out single names and
    // not whole lines.
    dir.write("quest.txt", "quest q\n  objects door\n    action open\n      case c\n"
                           "        rule state_test; door_test \"1\"\n        command wave\n        command call\n");
    const KvquestRun run = runKvquest(dir, {"build", dir.file("quest.txt"), dir.file("q.quest")});
    // An unknown name is still built into the file: the status stays 0 and the messages are
    // warnings.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("line 5: warning: 'door_test' is no known quest test"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("line 6: warning: 'wave' is no known quest command"), std::string::npos) << run.output;
    // The known names must not appear in the output at all, which rules out warnings about them in
    // any wording.
    EXPECT_EQ(run.output.find("state_test"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("'call'"), std::string::npos) << run.output;
}

TEST(KvquestTool, ASourceLineItCannotUseIsNamedWithItsLine)
{
    test::TempDir dir;
    // Two spaces make one level: quest is at 0, event and objects at 1, action at 2 and case at 3.
    // So "case" after four spaces is at level 2 and refused, and three spaces are no level at all.
    // An event at its proper level still fails when no quest stands above it.
    const struct {
        const char* source;
        const char* message;
    } cases[] = {
        {"event start\n", "line 1: 'event' belongs at indentation level 1"},
        {"  event start\n", "line 1: 'event' has nothing above it to belong to"},
        {"quest q\n   event e\n", "line 2: indentation is not a multiple of two spaces"},
        {"quest q\n  event e\n    command speak \"a\" \"b\" \"c\" \"d\"\n", "line 3: a call takes at most three arguments"},
        {"quest q\n  event e\n    command speak \"a\n", "line 3: the quoted text does not end"},
        {"quest q\n  objects door\n    case c\n", "line 3: 'case' belongs at indentation level 3"},
        {"quest q\n  objects door\n    action open\n      case c\n        rule state_test;\n",
         "line 5: a test is missing after ';'"},
        {"quest q\n  event e\n    command speak keeper\n", "line 3: a quoted text is expected"},
        {"quest q\n  event e\n    command aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n",
         "line 3: call name 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' is longer than 63 characters"},
        {"quest q\n  when e\n", "line 2: 'when' is none of quest, event, objects, action, case, rule, command"},
    };
    for (const auto& c : cases) {
        dir.write("quest.txt", c.source);
        // Each row overwrites the same source, and the message is searched for within the output,
        // so text around it, such as a file name, doesn't matter.
        const KvquestRun run = runKvquest(dir, {"build", dir.file("quest.txt"), dir.file("q.quest")});
        EXPECT_EQ(run.status, 1) << c.source;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.source << "\n" << run.output;
    }
    // This file can be read but its content is refused, while the one after it can't be read. Both
    // end with 1, so only the message tells them apart.
    dir.write("text.quest", "not a quest file");
    const KvquestRun bad = runKvquest(dir, {"print", dir.file("text.quest")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.output.find("is no quest file"), std::string::npos) << bad.output;
    const KvquestRun missing = runKvquest(dir, {"print", dir.file("none.quest")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("can't read"), std::string::npos) << missing.output;
}

} // namespace
} // namespace kv
