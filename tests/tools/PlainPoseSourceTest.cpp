// kvscene's plain pose descriptions: what a game maker writes by hand becomes
// the pose text form that the waypoint compiler and the engine read, every
// field arriving in the pose it was written for; and each mistake is named
// by its line.
#include "core/log/Logger.h"
#include "kvscene/PlainPoseSource.h"
#include "kvscene/PoseRecordWriter.h"
#include "scene/pose/KvPoseEffect.h"
#include "scene/pose/KvPoseModel.h"
#include "scene/pose/KvPoseVolume.h"
#include "scene/waypoint/WaypointDataInstance.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// Takes a hand-written yard through both compilers and into the engine's reader, then looks up
// each pose by kind and name. compilePlainPoses turns the description into the pose text form,
// compileWaypointSource turns that into bytes, and WaypointDataInstance reads them, so each stage
// needs the one before it to have succeeded. The second test calls only the parser and compares
// its problems.
constexpr const char* YARD =
    "# the keeper's yard\n"
    "pose Trigger door 1 0 -2\n"
    "  size 1 2 0.5\n"
    "pose Model $villager 3 0 1 turn 90\n"
    "  model $villager\n"
    "  animation idle\n"
    "  texture 2\n"
    "  point 3 0 2\n"
    "pose Particle smoke--lamp.wick 0 0.5 0\n"
    "  model -smoke\n"
    "pose Volume yard 0 0 0\n"
    "  point 4 0 0\n"
    "  point 0 0 4\n"
    "  point -4 0 0\n";

TEST(PlainPoseSource, ADescriptionReachesTheEngineThroughTheTextForm)
{
    ScopedLogger log;
    SceneSourceResult text = compilePlainPoses(YARD);
    ASSERT_TRUE(text.written);
    ASSERT_EQ(text.problems, std::vector<std::string>{});
    // The text form is handed over in memory; "yard.txt" is only a name passed along with it, as
    // the test writes no such file.
    SceneSourceResult compiled = compileWaypointSource(test::contentsOf(text.bytes), "yard.txt");
    ASSERT_EQ(compiled.problems, std::vector<std::string>{});
    (void)compiled.bytes.setPosition(0);
    WaypointDataInstance set;
    // Needs the stream back at its start, and a result above 0 counts as success.
    ASSERT_GT(set.read(compiled.bytes), 0);
    ASSERT_EQ(set.count(), 4);

    Vector3 size;
    const KvPose* door = set.find(KVPOSE_TRIGGER, "door", false);
    ASSERT_NE(door, nullptr);
    // An ASSERT, because `size` is worth reading only if the pose reports that it has one.
    ASSERT_TRUE(door->getSize(size));
    EXPECT_FLOAT_EQ(size.y, 2.0f);
    EXPECT_FLOAT_EQ(door->pose.origin.z, -2.0f);

    // dynamic_cast gives null both when find returns null and when the pose is of another class,
    // so the one check below covers both.
    const auto* villager = dynamic_cast<const KvPose_Model*>(set.find(KVPOSE_MODEL, "$villager", false));
    ASSERT_NE(villager, nullptr);
    EXPECT_EQ(villager->modelName, "$villager");
    EXPECT_EQ(villager->animationName, "idle");
    EXPECT_EQ(villager->textureSetValue, 2);
    // Only `point` lines count: the pose's own position, 3 0 1, is not added to the trajectory.
    EXPECT_EQ(villager->trajectory.count(), 1);
    // Turned a quarter about the vertical: its X axis now points along -z.
    EXPECT_NEAR(villager->pose.rotation.row[0].z, -1.0f, 1e-5f);
    // The vertical axis must stay as it was; a turn about another axis would move it.
    EXPECT_NEAR(villager->pose.rotation.row[1].y, 1.0f, 1e-5f);

    const auto* smoke = dynamic_cast<const KvPose_Particle*>(set.find(KVPOSE_PARTICLE, "smoke--lamp.wick", false));
    ASSERT_NE(smoke, nullptr);
    // For a Particle pose the `model` line fills particleName, and the leading dash stays part of
    // the name.
    EXPECT_EQ(smoke->particleName, "-smoke");
    const auto* yard = dynamic_cast<const KvPose_Volume*>(set.find(KVPOSE_VOLUME, "yard", false));
    ASSERT_NE(yard, nullptr);
    // Three `point` lines give three points; the pose's position at 0 0 0 is not one of them.
    EXPECT_EQ(yard->points.count(), 3);
}

TEST(PlainPoseSource, EachMistakeIsNamedByItsLine)
{
    ScopedLogger log;
    // Which lines are allowed depends on the kind of the pose above them: a Point refuses `size`
    // and a Trigger refuses `point`, though both words are known elsewhere.
    const struct {
        std::string source;
        std::string problem;
    } cases[] = {
        {"size 1 1 1\n", "line 1: [size] before the first pose line"},
        {"pose Door door 0 0 0\n", "line 1: pose [door]: unknown kind [Door]"},
        {"pose Point a 0 0\n", "line 1: pose takes <kind> <name> <x y z> [turn <degrees>]"},
        {"pose Point a 0 zero 0\n", "line 1: pose [a]: x y z are not three numbers"},
        {"pose Point a 0 0 0 turn left\n", "line 1: pose [a]: turn is not a number"},
        {"pose Point a 0 0 0\npose Point a 1 0 0\n", "line 2: pose [a] is described twice"},
        {"pose Point a 0 0 0\n  size 1 1 1\n", "line 2: a Point pose has no size"},
        {"pose Trigger a 0 0 0\n  point 1 1 1\n", "line 2: a Trigger pose has no point"},
        {"pose Model a 0 0 0\n  texture two\n", "line 2: texture takes a whole number"},
        {"pose Model a 0 0 0\n  colour red\n",
         "line 2: unknown line [colour]: size, model, animation, face-animation, texture or point"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        (void)parsePlainPoses(c.source, problems);
        // Expects exactly one problem from each source, so one bad line must not set off a second
        // message.
        EXPECT_EQ(problems, std::vector<std::string>{c.problem}) << c.source;
    }
}

} // namespace
} // namespace kv
