// Controller targets: the waypoint text form and its lists, the follow
// target's re-plan period and circle, the trajectory's entry and direction,
// the direct waypoint, and the saved record of a target slot.
#include "character/ControllerTarget.h"
#include "character/ControllerTargetKinds.h"
#include "character/FakeControllerHost.h"
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "support/LoggedTexts.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kv {
namespace {

// Looks through all texts and not just the last one, for cases where another message follows the
// one expected.
bool targetLogged(Logger& log, const std::string& text)
{
    const std::vector<std::string> texts = test::loggedTexts(log);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Only the game time's delta is set, as the targets here are driven by elapsed time; the rest
// keeps its defaults.
CurrentTime targetFrame(double delta)
{
    CurrentTime time;
    time.game.delta = delta;
    return time;
}

// Googletest builds a new fixture for each test, so the host's tables start empty and its switches
// at their defaults. Tests that run through a table of cases open a further logger for each case,
// to count that case's messages alone.
class ControllerTargetTest : public ::testing::Test {
protected:
    ScopedLogger log;
    test::FakeControllerHost host;
    // The walker stands at the origin unless a test places it elsewhere.
    PoseMatrix here = PoseMatrix::identity();
};

TEST_F(ControllerTargetTest, TheWaypointTextNamesTheActionInBracesOnly)
{
    // Inside braces the text splits at "==": "{door==open}" gives the name "{door}" and action 1.
    // Case does not matter for the action, while the name keeps its own. An empty action and an
    // unknown one both give 22, but only the unknown one is logged. Without braces "==" is just
    // part of the name, and the action stays 0.
    const struct {
        const char* text;
        const char* name;
        int32_t action;
        const char* logged; // "" for none
    } cases[] = {
        {"{door==open}", "{door}", 1, ""},
        {"{door==greeting}", "{door}", 5, ""},
        {"{DOOR==Greeting}", "{DOOR}", 5, ""},
        {"{door==}", "{door}", 22, ""},
        {"{door==dance}", "{door}", 22, "Invalid AC_ACTION map name [dance]"},
        {"door==open", "door==open", 0, ""},
        {"{door}", "{door}", 0, ""},
        {"a;b,c", "a;b,c", 0, ""},
    };
    for (const auto& c : cases) {
        // A logger for each case, so that the count below is exactly 0 or 1.
        ScopedLogger caseLog;
        const auto target = makeWaypointTarget(c.text, &host);
        EXPECT_EQ(target->getKind(), ControllerTargetType::Waypoint);
        EXPECT_EQ(target->getName(), c.name) << c.text;
        EXPECT_EQ(target->getSourceText(), c.text) << c.text;
        EXPECT_EQ(target->getAction(), c.action) << c.text;
        EXPECT_TRUE(target->isPending()) << c.text;
        EXPECT_EQ(caseLog->recordCount(), c.logged[0] ? 1 : 0) << c.text;
        if (c.logged[0]) {
            EXPECT_EQ(caseLog->lastText(), c.logged) << c.text;
        }
    }
    // A text beyond its field is cut there.
    EXPECT_EQ(makeWaypointTarget(std::string(600, 'w'), &host)->getName().size(), 511u);
}

TEST_F(ControllerTargetTest, AListAimsAtItsNearestWaypointAndAMissingNameDisablesTheTarget)
{
    // Seen from the origin, a is 3 away, b 150 and c 2. For "{gate}" there is also an "aim_gate",
    // while "lamp" has no such partner.
    host.addWaypoint("a", {3.0f, 0.0f, 0.0f});
    host.addWaypoint("b", {0.0f, 0.0f, 150.0f});
    host.addWaypoint("c", {0.0f, 2.0f, 0.0f});
    host.addWaypoint("lamp", {0.0f, 0.0f, 5.0f});
    host.addWaypoint("aim_gate", {0.0f, 0.0f, 0.2f});
    host.addWaypoint("gate", {0.0f, 0.0f, 9.0f});
    // "a;b,c" aims at c, the nearest, and a line break separates names as well. "a,x" has already
    // taken a's position when x turns out missing, so the aim stays at 3; "x,a" ends at x and
    // leaves the aim at zero. "{gate}" takes the pose of "aim_gate", 0.2 away, and keeps its name,
    // while "{lamp==open}" uses "lamp" itself and loses its braces.
    const struct {
        const char* text;
        bool result;
        Vector3 aim;
        const char* nameAfter;
        const char* logged;
    } cases[] = {
        {"a;b,c", true, {0.0f, 2.0f, 0.0f}, "a;b,c", ""},
        {"b", true, {0.0f, 0.0f, 0.0f}, "b", ""}, // too far to ever win
        {"c\na", true, {0.0f, 2.0f, 0.0f}, "c\na", ""},
        {"a,x", true, {3.0f, 0.0f, 0.0f}, "", "Can't find target waypoint with name [a,x]. Target DISABLED"},
        {"x,a", true, {0.0f, 0.0f, 0.0f}, "", "Can't find target waypoint with name [x,a]. Target DISABLED"},
        {"{gate}", true, {0.0f, 0.0f, 0.2f}, "{gate}", ""},
        {"{lamp==open}", true, {0.0f, 0.0f, 5.0f}, "lamp", ""},
        {"", false, {0.0f, 0.0f, 0.0f}, "", ""},
    };
    for (const auto& c : cases) {
        ScopedLogger caseLog;
        const auto target = makeWaypointTarget(c.text, &host);
        // The aim starts at (7, 7, 7), so the zeros expected in some rows prove that evaluate
        // wrote them.
        PoseMatrix aim = PoseMatrix::translation({7.0f, 7.0f, 7.0f});
        // A target that has just been disabled still returns true; only the empty text returns
        // false.
        EXPECT_EQ(target->evaluate(targetFrame(0.1), aim, here, here, true), c.result) << c.text;
        EXPECT_FLOAT_EQ(aim.origin.x, c.aim.x) << c.text;
        EXPECT_FLOAT_EQ(aim.origin.y, c.aim.y) << c.text;
        EXPECT_FLOAT_EQ(aim.origin.z, c.aim.z) << c.text;
        EXPECT_EQ(target->getName(), c.nameAfter) << c.text;
        // Evaluating uses up the pending state even when the name was not found.
        EXPECT_FALSE(target->isPending()) << c.text;
        if (c.logged[0]) {
            EXPECT_EQ(caseLog->lastText(), c.logged) << c.text;
        } else {
            EXPECT_EQ(caseLog->recordCount(), 0) << c.text;
        }
        // Evaluated once: later frames bring nothing new.
        EXPECT_FALSE(target->evaluate(targetFrame(0.1), aim, here, here, true)) << c.text;
    }

    // Without a scene two messages come, the missing scene first and the disabled target last. The
    // first therefore has to be searched for, the second is simply the last text.
    host.scene = false;
    ScopedLogger sceneless;
    const auto target = makeWaypointTarget("a", &host);
    PoseMatrix aim;
    EXPECT_TRUE(target->evaluate(targetFrame(0.1), aim, here, here, true));
    EXPECT_TRUE(targetLogged(sceneless.get(), "Can't search waypoints: Create scene first"));
    EXPECT_EQ(sceneless->lastText(), "Can't find target waypoint with name [a]. Target DISABLED");
}

TEST_F(ControllerTargetTest, AnAimPointWaypointKeepsTheWalkersOrientation)
{
    PoseMatrix current = PoseMatrix::identity();
    // The walker is turned about the y axis while the goal is not, so a copied rotation shows in
    // row[0].z, which is zero in the goal as made.
    current.rotation = PoseMatrix::fromAxisAngle(1.0f, {0.0f, 1.0f, 0.0f});
    PoseMatrix goal = PoseMatrix::translation({1.0f, 2.0f, 3.0f});
    EXPECT_FALSE(makeWaypointTarget("aimPoint", &host)->adjustGoal(goal, current, false));
    EXPECT_FLOAT_EQ(goal.rotation.row[0].z, current.rotation.row[0].z);
    EXPECT_FLOAT_EQ(goal.origin.z, 3.0f);
    // For an ordinary name the rotation must stay as it was: row[0].x remains 1, where the
    // walker's turned rotation would make it smaller.
    PoseMatrix other = PoseMatrix::identity();
    EXPECT_FALSE(makeWaypointTarget("gate", &host)->adjustGoal(other, current, true));
    EXPECT_FLOAT_EQ(other.rotation.row[0].x, 1.0f);
}

TEST_F(ControllerTargetTest, AFollowTargetReplansAtMostEveryPeriodOntoTheCircleFacingTheObject)
{
    // The settings are reached through a reference and live longer than this fixture, so they are
    // put back to their defaults before the timing is measured.
    companionSettings() = CompanionSettings {};
    host.models[7] = {"keeper", PoseMatrix::translation({10.0f, 0.0f, 0.0f})};
    // Only the circle's points behind the object (larger x) lie on the grid.
    host.onGrid = [](Vector3& at) { return at.x > 10.5f; };
    const auto target = makeFollowTarget("keeper", 1.0f, 2.0f, &host);
    int32_t replans = 0;
    PoseMatrix aim;
    // The walker never moves, so it stays 10 away from the object and only the period limits the
    // re-plans: 300 frames of 1/60 second may bring just two.
    for (int32_t frame = 0; frame < 300; ++frame) // five seconds at 60 frames a second
        replans += target->evaluate(targetFrame(1.0 / 60.0), aim, here, here, true) ? 1 : 0;
    EXPECT_EQ(replans, 2);
    // A frame without a re-plan returns false, so the aim looked at here is the one from the last
    // re-plan. It lies 1, the target's radius, from the object.
    EXPECT_NEAR(length(aim.origin - Vector3 {10.0f, 0.0f, 0.0f}), 1.0f, 1e-4f) << "on the circle";
    EXPECT_GT(aim.origin.x, 10.5f);
    EXPECT_NEAR(aim.rotation.row[0].x, 1.0f, 1e-5f) << "facing the object";
    // Together with row[0].x at 1 this is a half turn: the chosen point lies beyond the object,
    // and from there the object is behind an unturned walker.
    EXPECT_NEAR(aim.rotation.row[2].z, -1.0f, 1e-5f);

    // Near enough, or no grid: no re-plan.
    const auto near = makeFollowTarget("keeper", 1.0f, 2.0f, &host);
    // Only 1 from the object, well within the follow distance of 2. A delta of 2.5 seconds lets
    // the period pass in a single call, so time is not what holds the re-plan back.
    const PoseMatrix close = PoseMatrix::translation({9.0f, 0.0f, 0.0f});
    EXPECT_FALSE(near->evaluate(targetFrame(2.5), aim, close, close, true));
    // From the origin the object is 10 away and a re-plan would be due, so the missing grid alone
    // stops it.
    host.gridReady = false;
    EXPECT_FALSE(near->evaluate(targetFrame(2.5), aim, here, here, true));
    host.gridReady = true;
    // While walking, a new aim close to the last goal is no news.
    const PoseMatrix lastGoal = PoseMatrix::translation({11.0f, 0.0f, 0.0f});
    EXPECT_FALSE(near->evaluate(targetFrame(2.5), aim, here, lastGoal, false));
    EXPECT_TRUE(near->evaluate(targetFrame(2.5), aim, here, here, false));

    // Running: beyond 1.5 × the distance it runs, within the distance it walks.
    bool run = false;
    // The follow distance is 2, so running starts beyond 3. The origin is 10 away and sets the
    // flag; the position beside the object is 1 away and clears it. Both calls return true, as the
    // target decides in either case.
    EXPECT_TRUE(target->updateRun(here, run));
    EXPECT_TRUE(run);
    const PoseMatrix beside = PoseMatrix::translation({9.0f, 0.0f, 0.0f});
    EXPECT_TRUE(target->updateRun(beside, run));
    EXPECT_FALSE(run);
}

TEST_F(ControllerTargetTest, AFollowTargetWithoutItsObjectStaysPutForGood)
{
    // The host has no models, so the name gives no link, and the target reports it already when it
    // is made.
    const auto target = makeFollowTarget("ghost", 1.0f, 5.0f, &host);
    EXPECT_TRUE(targetLogged(log.get(), "Can't find game object with name [ghost]"));
    EXPECT_EQ(log->lastText(), "Expected object [ghost] for character target (follow mode)");
    PoseMatrix aim;
    // Starts as true, and updateRun returns false: a target without its object has no say about
    // running.
    bool run = true;
    EXPECT_FALSE(target->evaluate(targetFrame(3.0), aim, here, here, true));
    EXPECT_FALSE(target->updateRun(here, run));
    EXPECT_FALSE(target->adjustGoal(aim, here, true));
    EXPECT_EQ(target->getName(), "none");
    // Three seconds would be enough for a re-plan, yet the grid is never asked, so the target
    // gives up before it searches for a place.
    EXPECT_EQ(host.gridQueries, 0);
}

// A waypoint at the origin with ten points along x: point k at k + 1.
void addTrajectory(test::FakeControllerHost& host)
{
    ControllerWaypoint waypoint;
    // This flag and the points are checked separately by the target: without the flag the points
    // would not be used.
    waypoint.carriesTrajectory = true;
    for (int32_t k = 0; k < 10; ++k)
        waypoint.points.push_back({static_cast<float>(k + 1), 0.0f, 0.0f});
    host.waypoints["quay"] = waypoint;
}

TEST_F(ControllerTargetTest, ATrajectoryIsWalkedFromItsNearestSegmentTowardTheFartherEnd)
{
    addTrajectory(host);
    // The walker joins at the nearest segment and heads for the farther end. At 7.5 it is on the
    // segment from 7 to 8, with 7.5 to go to the waypoint and 2.5 to the last point, so it walks
    // back through 7 down to 0. At 2.5 the far end is 10, and the path begins with 3.
    const struct {
        float x;
        std::vector<float> path; // x of each point after the walker's own
    } cases[] = {
        {7.5f, {7, 6, 5, 4, 3, 2, 1, 0}},    // segment 7: back to the waypoint
        {2.5f, {3, 4, 5, 6, 7, 8, 9, 10}},   // segment 2: on to point 9
        {0.2f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}, // segment 0 starts at the waypoint
        {9.9f, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        // A new target for each case, because a target remembers that it has planned.
        const auto target = makeTrajectoryTarget("quay", false, &host);
        EXPECT_EQ(target->getName(), "quay");
        EXPECT_TRUE(target->isPending());
        std::vector<Vector3> points;
        PoseMatrix aim;
        // The walker stands 0.1 beside the line, so the nearest segment has to be found by
        // distance and not by lying on it.
        const PoseMatrix at = PoseMatrix::translation({c.x, 0.0f, 0.1f});
        ASSERT_TRUE(target->planPath(points, at, {}, aim, 0.0f, 0.0f)) << c.x;
        // One point more than listed, since the path opens with the walker's own position.
        ASSERT_EQ(points.size(), c.path.size() + 1) << c.x;
        EXPECT_FLOAT_EQ(points[0].x, c.x);
        for (size_t i = 0; i < c.path.size(); ++i)
            EXPECT_FLOAT_EQ(points[i + 1].x, c.path[i]) << c.x << " point " << i;
        // The aim is the path's last point, with the rotation left unturned.
        EXPECT_FLOAT_EQ(aim.origin.x, c.path.back());
        EXPECT_FLOAT_EQ(aim.rotation.row[0].x, 1.0f);
        // Planned once; again only near the end of the path walked.
        EXPECT_FALSE(target->planPath(points, at, {}, aim, 0.0f, 0.0f));
        EXPECT_FALSE(target->planPath(points, at, {}, aim, 100.0f, 60.0f)) << "70 left";
        EXPECT_TRUE(target->planPath(points, at, {}, aim, 100.0f, 80.0f)) << "20 left of the 30 looked ahead";
    }
}

TEST_F(ControllerTargetTest, ATrajectoryThatCannotBeFoundOrReachedIsLogged)
{
    addTrajectory(host);
    host.addWaypoint("plain", {});
    // This waypoint says that it carries a trajectory but has no points, which is reported
    // differently from one without the flag.
    ControllerWaypoint bare;
    bare.carriesTrajectory = true;
    host.waypoints["bare"] = bare;
    // An unknown name and a waypoint without trajectory give the same message. The last row finds
    // a proper trajectory, but the walker is 2000 away from it along z, too far to join.
    const struct {
        const char* name;
        Vector3 at;
        const char* logged;
    } cases[] = {
        {"nowhere", {}, "Trajectory target: expected waypoint [nowhere] with trajectory"},
        {"plain", {}, "Trajectory target: expected waypoint [plain] with trajectory"},
        {"bare", {}, "Trajectory target: expected trajectory on waypoint [bare]"},
        {"quay", {0.0f, 0.0f, 2000.0f}, "controller [quay] out of trajectory"},
    };
    for (const auto& c : cases) {
        ScopedLogger caseLog;
        std::vector<Vector3> points;
        PoseMatrix aim;
        EXPECT_FALSE(
            makeTrajectoryTarget(c.name, true, &host)->planPath(points, PoseMatrix::translation(c.at), {}, aim, 0, 0));
        EXPECT_EQ(caseLog->lastText(), c.logged);
        // A failed plan must add nothing to the caller's points.
        EXPECT_TRUE(points.empty());
    }
}

TEST_F(ControllerTargetTest, ARandomTrajectoryPicksAnIndexOnlyInsideTheTrajectory)
{
    addTrajectory(host);
    for (float x : {1.5f, 5.5f}) {
        const auto target = makeTrajectoryTarget("quay", true, &host);
        // The cast is right because makeTrajectoryTarget made the object; the flags and the stored
        // index cannot be read through the base class.
        auto& trajectory = static_cast<TrajectoryTarget&>(*target);
        EXPECT_EQ(trajectory.flags, 0x7u);
        std::vector<Vector3> points;
        PoseMatrix aim;
        ASSERT_TRUE(target->planPath(points, PoseMatrix::translation({x, 0.0f, 0.0f}), {}, aim, 0, 0));
        EXPECT_EQ(trajectory.flags, 0x2u) << "the first planning clears the random start";
        // The index is random, so only its range can be checked: the trajectory has ten points,
        // which allows 0 to 9.
        EXPECT_GE(trajectory.storedIndex, 0);
        EXPECT_LT(trajectory.storedIndex, 10);
        // The direction may vary too, but the path must run to one of the ends: 0 for the waypoint
        // or 10 for the last point. Whole numbers this small are exact as floats, so == will do.
        const float end = points.back().x;
        EXPECT_TRUE(end == 0.0f || end == 10.0f) << "either end of the trajectory, got " << end;
    }
}

TEST_F(ControllerTargetTest, ADirectWaypointIsAStraightPathToTheWaypointsPose)
{
    host.addWaypoint("desk", {4.0f, 0.0f, 3.0f});
    const auto target = makeDirectWaypointTarget("desk", &host);
    EXPECT_EQ(target->getAction(), 21);
    EXPECT_EQ(target->getName(), "desk");
    // The source text stays "none"; the name given is kept only as the target's name.
    EXPECT_EQ(target->getSourceText(), "none");
    std::vector<Vector3> points;
    PoseMatrix aim;
    ASSERT_TRUE(target->planPath(points, here, {}, aim, 0, 0));
    // Just the walker's own position and the waypoint's, with nothing in between. The aim takes
    // the waypoint's pose.
    ASSERT_EQ(points.size(), 2u);
    EXPECT_FLOAT_EQ(points[1].z, 3.0f);
    EXPECT_FLOAT_EQ(aim.origin.x, 4.0f);
    EXPECT_FALSE(target->planPath(points, here, {}, aim, 0, 0)) << "once";

    // The waypoint is looked up when the path is planned, so a wrong name shows only at this call
    // and not when the target is made.
    EXPECT_FALSE(makeDirectWaypointTarget("attic", &host)->planPath(points, here, {}, aim, 0, 0));
    EXPECT_EQ(log->lastText(), "Direct waypoint target: expected waypoint [attic]");
}

TEST_F(ControllerTargetTest, TheFactoryMakesEachKindWithItsDefaults)
{
    // Targets made by kind alone have nothing to do yet, so none is pending, unlike those made
    // from a text or a name.
    for (int32_t kind = 1; kind <= 6; ++kind) {
        const auto target = createControllerTarget(kind, &host);
        ASSERT_NE(target, nullptr) << kind;
        EXPECT_EQ(static_cast<int32_t>(target->getKind()), kind);
        EXPECT_FALSE(target->isPending()) << kind;
    }
    EXPECT_EQ(log->recordCount(), 0);
    // Kind 0 stands for no target and gives null quietly; 9 also gives null but is logged. Callers
    // cannot tell the two apart by the pointer.
    EXPECT_EQ(createControllerTarget(0, &host), nullptr);
    EXPECT_EQ(log->recordCount(), 0) << "no target is no fault";
    EXPECT_EQ(createControllerTarget(9, &host), nullptr);
    EXPECT_EQ(log->lastText(), "Can't create INVALID controller type 9");
    const auto follow = createControllerTarget(4, &host);
    // Kind 4 was just asked for, so the cast matches the object made.
    const auto& followed = static_cast<const FollowTarget&>(*follow);
    EXPECT_EQ(followed.radius, 1.0f);
    EXPECT_EQ(followed.distance, 5.0f);
    EXPECT_EQ(followed.timer, -1.0);
    const auto world = createControllerTarget(2, &host);
    // A new world target's pose is all zero here and not the identity, so it is no usable rotation
    // until a pose has been set.
    EXPECT_EQ(static_cast<const WorldTarget&>(*world).pose.rotation.row[0].x, 0.0f) << "zero at creation";
}

std::string targetRecordOf(const ControllerTarget* target)
{
    MemoryStream out;
    // EXPECT and not ASSERT, because googletest's fatal checks return without a value and cannot
    // be used in a function that returns one.
    EXPECT_GE(writeControllerTarget(out, target), 0);
    return test::contentsOf(out);
}

TEST_F(ControllerTargetTest, EachKindComesBackFromItsRecord)
{
    auto waypoint = makeWaypointTarget("{door==greeting}", &host);
    auto world = std::make_unique<WorldTarget>(&host);
    world->pose = PoseMatrix::translation({1.0f, 2.0f, 3.0f});
    auto local = std::make_unique<LocalTarget>(&host);
    local->value = 4;
    auto follow = std::make_unique<FollowTarget>(&host);
    follow->followed = 0x10002;
    follow->radius = 2.5f;
    auto trajectory = makeTrajectoryTarget("quay", true, &host);
    auto direct = makeDirectWaypointTarget("desk", &host);
    // The sizes are spelled out by parts. For the waypoint: 4 bytes of kind, 2 of text length, the
    // 6 characters of "{door}", 4 of action and 1 of pending, 17 in all. No target is written as
    // its kind alone, 4 bytes. A pose takes 48 bytes, so the world target has 4 + 48 = 52.
    const struct {
        const ControllerTarget* target;
        size_t bytes;
    } cases[] = {
        {nullptr, 4},
        {waypoint.get(), 4 + 2 + 6 + 4 + 1},
        {world.get(), 52},
        {local.get(), 4 + 4 + 48},
        {follow.get(), 4 + 12},
        {trajectory.get(), 4 + 2 + 4 + 8},
        {direct.get(), 4 + 2 + 4 + 4},
    };
    for (const auto& c : cases) {
        const std::string bytes = targetRecordOf(c.target);
        EXPECT_EQ(bytes.size(), c.bytes);
        // The slot starts out filled, so the first row shows that a record of no target empties
        // it.
        std::unique_ptr<ControllerTarget> read = makeWaypointTarget("old", &host);
        MemoryStream in = test::memoryStreamOf(bytes);
        // The reader returns the number of bytes it used, which must be the whole record.
        ASSERT_EQ(readControllerTarget(in, read, &host), static_cast<int32_t>(c.bytes));
        if (!c.target) {
            EXPECT_EQ(read, nullptr);
            continue;
        }
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->getKind(), c.target->getKind());
        EXPECT_EQ(read->getName(), c.target->getName());
        EXPECT_EQ(read->getAction(), c.target->getAction());
        EXPECT_EQ(read->isPending(), c.target->isPending());
        // Writing the read target again also covers fields that the getters above do not show,
        // such as the radius or the pose.
        EXPECT_EQ(targetRecordOf(read.get()), bytes) << "the same record again";
    }
    // The waypoint keeps text, action and pending; its source text is not saved.
    std::unique_ptr<ControllerTarget> read;
    MemoryStream in = test::memoryStreamOf(targetRecordOf(waypoint.get()));
    ASSERT_GT(readControllerTarget(in, read, &host), 0);
    EXPECT_EQ(read->getName(), "{door}");
    EXPECT_EQ(read->getAction(), 5);
    EXPECT_TRUE(read->isPending());
    // Only the split result is in the record, so "{door==greeting}" cannot be had back from a
    // target that was read.
    EXPECT_EQ(read->getSourceText(), "");
    EXPECT_EQ(static_cast<FollowTarget&>(*follow).radius, 2.5f);
}

TEST_F(ControllerTargetTest, ADamagedRecordIsRefusedAndTheSlotKeepsItsTarget)
{
    const std::string waypoint = targetRecordOf(makeWaypointTarget("gate", &host).get());
    // Both long records are complete apart from their length, so nothing but the limit of 511 can
    // refuse them. The two bytes 00 02 are the length with its low byte first, 512. The explicit
    // count of 2 is needed because a plain C string would end at the leading zero.
    const std::string longText = test::int32Bytes(1) + std::string("\x00\x02", 2) + std::string(512, 'x') +
        test::int32Bytes(0) + std::string(1, '\0');
    const std::string longName = test::int32Bytes(5) + std::string("\x00\x02", 2) + std::string(512, 'x') +
        std::string(8, '\0');
    // The record of "gate" has 4 + 2 + 4 + 4 + 1 = 15 bytes: without the last one pending is lost,
    // 8 bytes end after "ga", and 2 bytes end within the kind. Kind 9 is followed by plenty of
    // data, so it is refused for its number and not for being short. The pose in the last row
    // lacks one of its 48 bytes.
    const struct {
        std::string bytes;
        const char* what;
        const char* logged; // "" for the reader's own message
    } cases[] = {
        {test::int32Bytes(9) + std::string(52, '\0'), "kind 9", "Can't create INVALID controller type 9"},
        {test::int32Bytes(-1), "a negative kind", "Can't create INVALID controller type -1"},
        {longText, "a text of 512", "Can't read waypoint target text: text of 512 characters is longer than 511"},
        {longName, "a name of 512", "Can't read trajectory target name: text of 512 characters is longer than 511"},
        {waypoint.substr(0, waypoint.size() - 1), "pending cut off", ""},
        {waypoint.substr(0, 8), "text cut short", ""},
        {waypoint.substr(0, 2), "kind cut short", ""},
        {test::int32Bytes(1) + std::string("\x01\x00", 2) + "g" + test::int32Bytes(23) + std::string(1, '\1'),
            "an action past the table", "Can't read waypoint target: action 23 is not one"},
        {test::int32Bytes(2) + std::string(47, '\0'), "a pose cut short", ""},
    };
    for (const auto& c : cases) {
        ScopedLogger caseLog;
        std::unique_ptr<ControllerTarget> target = makeWaypointTarget("kept", &host);
        MemoryStream in = test::memoryStreamOf(c.bytes);
        // Failure is -1, and the target must be replaced only after a whole record has been read:
        // the slot still holds "kept" in each row.
        EXPECT_EQ(readControllerTarget(in, target, &host), -1) << c.what;
        ASSERT_NE(target, nullptr) << c.what;
        EXPECT_EQ(target->getName(), "kept") << c.what;
        // Each refusal logs at least one error. Rows without a text leave it at that, as the
        // wording there is the stream reader's own.
        EXPECT_GE(caseLog->errorCount(), 1) << c.what;
        if (c.logged[0]) {
            EXPECT_TRUE(targetLogged(caseLog.get(), c.logged)) << c.what;
        }
    }
}

} // namespace
} // namespace kv
