// kvscene's waypoint sets: the .wp file of a pose text source as the engine
// reads it back (sorted by name), and a source with problems that names
// each and writes nothing over a compiled file that was there.
#include "core/log/Logger.h"
#include "kvscene/PoseRecordWriter.h"
#include "platform/process/Process.h"
#include "scene/pose/KvPosePoint.h"
#include "scene/waypoint/WaypointDataInstance.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Makes the source with the engine's own printer, so the tests don't hold a copy of the text
// format. Order and duplicates of the names are kept. The check inside is an EXPECT because
// googletest's ASSERT macros can't be used in a function that returns a value.
std::string pointSource(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        MemoryStream stream;
        EXPECT_GT(KvPose::print(KvPose_Point(name, PoseMatrix::identity()), stream), 0);
        text += test::contentsOf(stream);
    }
    return text;
}

TEST(WaypointWriter, ASourceBecomesTheSortedSetTheEngineReads)
{
    ScopedLogger log;
    SceneSourceResult compiled = compileWaypointSource(pointSource({"pier", "door", "aim"}), "harbour.txt");
    EXPECT_TRUE(compiled.written);
    EXPECT_EQ(compiled.problems, std::vector<std::string>{});
    (void)compiled.bytes.setPosition(0);
    WaypointDataInstance set;
    // read returns the number of bytes it used. Comparing that with the whole size shows that
    // nothing is left over after the last point.
    ASSERT_EQ(set.read(compiled.bytes), compiled.bytes.size());
    ASSERT_EQ(set.count(), 3);
    EXPECT_EQ(set.at(0).name(), "aim");
    EXPECT_EQ(set.at(2).name(), "pier");
}

TEST(WaypointWriter, EveryProblemOfTheSourceIsNamed)
{
    ScopedLogger log;
    // The problems are compared as a whole list, so each source must give exactly this one message
    // and no second one that follows from it.
    const struct {
        std::string source;
        std::string problem;
    } cases[] = {
        {pointSource({"door", "door"}), "Ignore waypoint name duplicate [door]"},
        {"stray line\r\n" + pointSource({"door"}), "[harbour.txt] line 1: no pose record begins here; line skipped"},
    };
    for (const auto& c : cases) {
        const SceneSourceResult compiled = compileWaypointSource(c.source, "harbour.txt");
        EXPECT_EQ(compiled.problems, std::vector<std::string>{c.problem}) << c.source;
    }
}

TEST(WaypointWriter, TheCommandWritesNothingOverAFileWhenTheSourceHasProblems)
{
    ScopedLogger log;
    test::TempDir dir;
    dir.write("harbour.txt", pointSource({"pier", "door"}));
    dir.write("twice.txt", pointSource({"door", "door"}));
    dir.write("kept.wp", "the waypoints that shipped");
    // Returns the exit status of the real command. Every run names the same output.txt, so its
    // text has to be looked at before the next run.
    const auto run = [&dir](const std::string& source, const std::string& output) {
        return platform::runProgram(KVSCENE_PATH, {"waypoints", dir.file(source), dir.file(output)},
                                    dir.file("output.txt"));
    };
    // A good source has to compile first; otherwise the refusal below could come from a command
    // that can't run at all.
    ASSERT_EQ(run("harbour.txt", "harbour.wp"), 0) << dir.read("output.txt");
    MemoryStream written = test::memoryStreamOf(dir.read("harbour.wp"));
    WaypointDataInstance set;
    ASSERT_GT(set.read(written), 0);
    EXPECT_EQ(set.count(), 2);

    // A problem in the source gives status 1, apart from the 2 that the tools use for a wrong
    // command line.
    EXPECT_EQ(run("twice.txt", "kept.wp"), 1);
    EXPECT_NE(dir.read("output.txt").find("Ignore waypoint name duplicate [door]"), std::string::npos)
        << dir.read("output.txt");
    // The old content must be there unchanged, so the command may not open or empty the output
    // before it knows that the source has no problems.
    EXPECT_EQ(dir.read("kept.wp"), "the waypoints that shipped");
}

} // namespace
} // namespace kv
