// The path object: its cells, its search and refusal, the smoothed line,
// steering, cutting at blocked cells, the switch that turns path finding
// off, registration, and the saved record.
#include "PathObjectGame.h"

#include "character/NavigationSettings.h"
#include "character/PathObject.h"
#include "character/PathSearch.h"
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kv {
namespace {

constexpr int32_t OWNER = 7;

// navigationSettings() is shared between tests, so a change would leak into the next one; the
// defaults are put back before and after each. When the package fails to build, SetUp ends with a
// fatal failure and the test body is not run.
class PathObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        navigationSettings() = NavigationSettings {};
        // The deck is one column wide, column 10, and with a step of 1 its height of 4 keeps it
        // apart from the floor.
        ASSERT_TRUE(game.start({
            {"grid_quay", test::openFloorPlan(64, 5)},
            // A floor at 0 and, over its middle, a deck at 4.
            {"grid_deck", "cell 1\norigin 0 0\nheights 0 4\nstep 1\nlevel 0\n" + std::string(21, '.') + "\n" +
                    std::string(21, '.') + "\n" + std::string(21, '.') + "\nlevel 4\n" + "----------.----------\n" +
                    "----------.----------\n" + "----------.----------\n"},
        }));
    }
    void TearDown() override { navigationSettings() = NavigationSettings {}; }

    PathObject made(const std::string& grid = "grid_quay") { return PathObject(game.entry(grid), OWNER, "keeper"); }
    static Vector3 centre(int32_t column, int32_t row, float y = 0.0f)
    {
        return {static_cast<float>(column) + 0.5f, y, static_cast<float>(row) + 0.5f};
    }
    // A path along row 2 from column `from` to `to`, with its end pose.
    static void walk(PathObject& object, int32_t from, int32_t to)
    {
        const GridCellRef start = object.findCellAt(centre(from, 2));
        const GridCellRef goal = object.findCellAt(centre(to, 2));
        ASSERT_TRUE(object.computePath(start, goal, 50.0f));
        PoseMatrix end = PoseMatrix::identity();
        end.origin = centre(to, 2);
        ASSERT_TRUE(object.setPose(end));
    }

    // Objects made in a test are locals, so they are destroyed before this member, which owns the
    // grids behind them.
    test::PathObjectGame game;
};

// findCellAt keeps the cell under the model unless it lies too far below; then it takes the
// nearest cell, with no facing and a limit of 3.
TEST_F(PathObjectTest, AModelHighAboveItsCellTakesTheNearestCellWithinThree)
{
    PathObject object = made();
    const PathGrid& grid = *game.grid("grid_quay");
    struct Case {
        Vector3 at;
        bool nearest;
        const char* what;
    } const cases[] = {
        {{5.5f, 1.9f, 2.5f}, false, "1.9 above: the cell under it"},
        {{5.5f, 2.5f, 2.5f}, true, "2.5 above: on something the grid does not cover"},
        {{70.0f, 0.0f, 2.5f}, true, "beside the grid: the nearest within 3"},
    };
    for (const Case& c : cases) {
        // At 2.5 up the two lookups differ: four cells tie at sqrt(0.5 * 0.5 + 2.5 * 2.5 + 0.5 *
        // 0.5) = 2.6, and the last visited, row 1 column 4, beats row 2 column 5 right below. At x
        // 70, seven columns past the last, both give 0.
        const GridCellRef under = grid.findCell(c.at, true, -1.0f);
        const GridCellRef nearest = grid.findNearestCell(c.at, Vector3 {}, 3.0f);
        EXPECT_EQ(object.findCellAt(c.at), c.nearest ? nearest : under) << c.what;
    }
    // The last column is 63, so x 65.5 is in reach at ring 2, while 66.5 needs ring 3, whose reach
    // of 3 is not below the limit.
    EXPECT_NE(object.findCellAt({65.5f, 0.0f, 2.5f}), 0u) << "the last column two cells away lies within 3";
    EXPECT_EQ(object.findCellAt({66.5f, 0.0f, 2.5f}), 0u) << "three cells away it does not";
}

// A target standing on its cell keeps that cell. One far above it is moved to the start's height,
// and the nearest cell on the start's side is taken.
TEST_F(PathObjectTest, ATargetFarAboveItsCellIsSearchedAtTheStartsHeight)
{
    PathObject object = made("grid_deck");
    const PathGrid& grid = *game.grid("grid_deck");
    const Vector3 from {2.5f, 0.0f, 1.5f};
    const Vector3 onDeck {10.5f, 4.0f, 1.5f};
    const GridCellRef deck = object.findTargetCell(from, onDeck);
    ASSERT_NE(deck, 0u);
    EXPECT_EQ(deck, grid.findCell(onDeck, true, -1.0f)) << "standing on the deck: its own cell";

    // 4 above the floor beside the deck: the cell under it lies 4 below.
    const Vector3 above {16.5f, 4.0f, 1.5f};
    const Vector3 searched {16.5f, 0.0f, 1.5f};
    const GridCellRef aimed = object.findTargetCell(from, above);
    // The facing points from the target back to the start, so cells past the target score 1e10.
    // Column 16 below it does too, since its scored point lies 0.5 further on; column 15 wins with
    // about 0.71.
    EXPECT_EQ(aimed, grid.findNearestCell(searched, Vector3 {-1.0f, 0.0f, 0.0f}, 10.0f));
    Vector3 point;
    ASSERT_TRUE(object.getCellPosition(aimed, point));
    EXPECT_LT(point.y, 1.0f) << "searched at the start's height";
    EXPECT_LE(point.x, searched.x + 0.5f) << "not beyond the target as seen from the start";

    EXPECT_EQ(object.findTargetCell(onDeck, onDeck), grid.findCell(onDeck, true, -1.0f));
}

TEST_F(PathObjectTest, APathFartherThanItsLimitIsRefusedAndTheOldOneKept)
{
    PathObject object = made();
    walk(object, 2, 8);
    const std::vector<GridCellRef> old = object.path;
    EXPECT_EQ(old.size(), 7u);
    const GridCellRef west = object.findCellAt(centre(0, 2));
    const GridCellRef east = object.findCellAt(centre(60, 2));
    EXPECT_FALSE(object.computePath(west, east, 50.0f)) << "60 apart, limit 50";
    EXPECT_EQ(object.path, old);
    // The order of these two checks matters: pointCount() reports what is there without building,
    // while points() first builds the line from the kept path.
    EXPECT_EQ(object.pointCount(), 0u) << "the points go, rebuilt when next needed";
    EXPECT_FALSE(object.points().empty());
    // 61 cells in a row are 60 steps of size 1, which fits the limit of 61.
    EXPECT_TRUE(object.computePath(west, east, 61.0f));
    EXPECT_EQ(object.path.size(), 61u);
    EXPECT_EQ(object.path.front(), west);
    EXPECT_EQ(object.path.back(), east);
}

// Between two cell points the number of samples is the distance times 5 over the cell size, cut to
// a whole number and spread evenly from the first point. The last cell point is added at the end.
// With cell size 2 and a distance of 1 that is 2.5, cut to 2: 0.0 and 0.5, then 1.0.
TEST_F(PathObjectTest, CellPointsAreResampledByDetailsThenSmoothed)
{
    PathObject object = made();
    // One weight: the line is resampled only.
    navigationSettings().weights = {1.0f};
    struct Case {
        std::vector<Vector3> cells;
        float cellSize;
        std::vector<float> xs;
        const char* what;
    } const cases[] = {
        {{{0, 0, 0}, {1, 0, 0}}, 1.0f, {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}, "1 apart, details 5: five and the last"},
        {{{0, 0, 0}, {0.1f, 0, 0}}, 1.0f, {0.1f}, "closer than a fifth: the last alone"},
        {{{0, 0, 0}, {0.1f, 0, 0}, {0.5f, 0, 0}}, 1.0f, {0.1f, 0.3f, 0.5f},
            "the short pair adds nothing of its own"},
        {{{0, 0, 0}, {1, 0, 0}}, 2.0f, {0.0f, 0.5f, 1.0f}, "cell 2: five points per 2, two in 1"},
        {{{3, 1, 0}}, 1.0f, {3.0f}, "a single point stays"},
        {{}, 1.0f, {}, "none gives none"},
    };
    for (const Case& c : cases) {
        (void)object.smoothPoints(c.cells, c.cellSize);
        const std::vector<Vector3>& points = object.points();
        ASSERT_EQ(points.size(), c.xs.size()) << c.what;
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, c.xs[i], 1e-5f) << c.what << " #" << i;
            EXPECT_NEAR(points[i].y, c.cells.back().y + 0.05f, 1e-6f) << c.what << ": raised by 0.05";
        }
        EXPECT_EQ(object.isHidden(), c.cells.empty()) << c.what;
        // The flag is set even for an empty line, so it says that the points were worked out, not
        // that there are some.
        EXPECT_NE(object.flags & PathObject::FLAG_POINTS_BUILT, 0u) << c.what;
    }

    // The default weights pull an end point toward its neighbours, each
    // counted once, the centre once.
    navigationSettings() = NavigationSettings {};
    (void)object.smoothPoints({{0, 0, 0}, {1, 0, 0}}, 1.0f);
    const std::vector<Vector3>& smoothed = object.points();
    ASSERT_EQ(smoothed.size(), 6u);
    const float w[] = {1.0f, 0.9f, 0.81f, 0.729f, 0.6561f};
    float sum = 0.0f;
    float used = 0.0f;
    // Point 0 has neighbours on one side only, and the weights of the missing ones are left out of
    // the divisor too. That gives 1.466 / 4.095 = 0.358 for the first point and 0.642 for the
    // last.
    for (int o = 0; o < 5; ++o) {
        sum += w[o] * 0.2f * static_cast<float>(o);
        used += w[o];
    }
    EXPECT_NEAR(smoothed[0].x, sum / used, 1e-5f);
    EXPECT_NEAR(smoothed[5].x, 1.0f - sum / used, 1e-5f);
    EXPECT_NEAR(smoothed[2].x + smoothed[3].x, 1.0f, 1e-5f) << "the line stays symmetric";

    // A negative cell size takes the grid's.
    navigationSettings().weights = {1.0f};
    (void)object.smoothPoints({{0, 0, 0}, {1, 0, 0}}, -1.0f);
    EXPECT_EQ(object.points().size(), 6u);
}

// steer returns what is left of the way: far from the end as points left over 5, which counts
// cells, and near the end as a distance in units. The quay's cells are of size 1, so both have the
// same scale.
TEST_F(PathObjectTest, SteeringFollowsTheLineAndNearTheEndHeadsStraightForTheDestination)
{
    PathObject object = made();
    walk(object, 2, 22);
    const size_t n = object.points().size();
    EXPECT_EQ(n, 101u) << "twenty cells of five points and the last";

    const float remaining = object.steer(centre(2, 2, 0.0f));
    EXPECT_FLOAT_EQ(remaining, static_cast<float>(n - static_cast<size_t>(object.pointIndex)) / 5.0f);
    EXPECT_NEAR(object.moveDirection.x, 1.0f, 1e-3f) << "along the row";
    EXPECT_NEAR(object.lookDirection.x, 1.0f, 1e-3f);
    EXPECT_EQ(object.moveDirection.y, 0.0f);

    // Further along, the index only moves forward.
    (void)object.steer(centre(12, 2, 0.0f));
    const int32_t reached = object.pointIndex;
    EXPECT_GT(reached, 40);
    (void)object.steer(centre(3, 2, 0.0f));
    EXPECT_EQ(object.pointIndex, reached);

    // Within two cells of points of the end: straight for the destination,
    // at the straight horizontal distance, looking along the final facing.
    const Vector3 near {21.0f, 0.3f, 3.0f};
    // Point 92 lies at x 20.9, so about 9 of the 101 points are left, fewer than the 10 of two
    // cells. The offset of 1.5 and -0.5 gives 1.58; the height of 0.3 plays no part.
    const float left = object.steer(near);
    const Vector3 destination = object.finalPose.origin;
    const float dx = destination.x - near.x;
    const float dz = destination.z - near.z;
    EXPECT_FLOAT_EQ(left, std::sqrt(dx * dx + dz * dz));
    EXPECT_NEAR(object.moveDirection.x, dx / left, 1e-5f);
    EXPECT_NEAR(object.moveDirection.z, dz / left, 1e-5f);
    EXPECT_NEAR(object.lookDirection.x, 1.0f, 1e-5f) << "the end pose's facing";
}

TEST_F(PathObjectTest, ABlockedCellAheadCutsThePathTwoCellsBeforeIt)
{
    PathObject object = made();
    walk(object, 2, 12);
    ASSERT_EQ(object.path.size(), 11u);
    // This is the same grid the path object reads, so a cell blocked here is noticed by the next
    // steer without a new search.
    PathGrid& grid = *game.grid("grid_quay");
    (void)object.steer(centre(2, 2));
    // Five points per cell turn a point index into a path index. If first is 0, the blocked cell
    // is path[2] and one cell is kept, path[0], two before the blocked one.
    const int32_t first = object.pointIndex / 5;
    const GridCellRef blocked = object.path[static_cast<size_t>(first + 2)];
    grid.setBlocked({blocked}, true);
    (void)object.steer(centre(2, 2));
    EXPECT_EQ(object.path.size(), static_cast<size_t>(first + 1)) << "cut to its first i - 1 cells";
    ASSERT_FALSE(object.points().empty());
    const Vector3 last = object.points().back();
    EXPECT_FLOAT_EQ(object.finalPose.origin.x, last.x) << "the destination moves to the new last point";
    // Opened again so that the next walk can run straight along row 2 with its 11 cells.
    grid.setBlocked({blocked}, false);

    // Switched off, nothing is cut.
    navigationSettings().obstaclesLookup = 0;
    walk(object, 2, 12);
    // Blocked after the walk, because a search made later would go round the cell.
    grid.setBlocked({object.path[3]}, true);
    (void)object.steer(centre(2, 2));
    EXPECT_EQ(object.path.size(), 11u);
}

// The path is made before the switch is set, since computePath then refuses even the ends it has
// just joined. Refused calls answer 0 or false and leave the path as it was.
TEST_F(PathObjectTest, WithPathFindingOffOnlyThreeOperationsAnswer)
{
    PathObject object = made();
    walk(object, 2, 6);
    const std::vector<GridCellRef> path = object.path;
    navigationSettings().pathfindDisabled = true;
    EXPECT_EQ(object.findCellAt(centre(3, 2)), 0u);
    EXPECT_EQ(object.findTargetCell(centre(3, 2), centre(5, 2)), 0u);
    EXPECT_FALSE(object.computePath(path.front(), path.back(), 50.0f));
    EXPECT_FALSE(object.setPose(PoseMatrix::identity()));
    EXPECT_FALSE(object.setDestination(centre(4, 4)));
    EXPECT_FALSE(object.buildPoints());
    EXPECT_EQ(object.steer(centre(3, 2)), 0.0f);
    EXPECT_EQ(object.path, path) << "nothing changed";

    Vector3 point;
    EXPECT_TRUE(object.getCellPosition(path.front(), point));
    EXPECT_FALSE(object.points().empty());
    EXPECT_TRUE(object.smoothPoints({{0, 0, 0}, {1, 0, 0}}, 1.0f));
}

// An entry is handed out though no such file was packed. The failure shows when an operation needs
// the grid, and findCellAt and steer each report it again instead of once per object.
TEST_F(PathObjectTest, AMissingGridIsReportedByName)
{
    PathObject object(game.entry("grid_none"), OWNER, "keeper");
    Logger& log = game.game.log.get();
    const auto reports = [&log] {
        int32_t count = 0;
        for (int32_t i = 0; i < log.recordCount(); ++i)
            count += log.record(i).text == "Can't find grid [grid_none]" ? 1 : 0;
        return count;
    };
    EXPECT_EQ(object.findCellAt(centre(1, 1)), 0u);
    EXPECT_EQ(reports(), 1);
    EXPECT_EQ(object.steer(centre(1, 1)), 0.0f);
    EXPECT_EQ(reports(), 2);
    Vector3 point;
    EXPECT_FALSE(object.getCellPosition(makeCellRef(0, 0), point));
    EXPECT_EQ(reports(), 2) << "the cell position says nothing";
}

// A new object has no line and is hidden; walk gives it one and makes it visible, which push
// requires. A second push needs a pop first.
TEST_F(PathObjectTest, OnlyAVisibleObjectIsPushedOnce)
{
    PathObject object = made();
    EXPECT_FALSE(object.push());
    EXPECT_EQ(game.game.log.get().lastText(), "Can't push invisible grid: push only at visible phase");
    EXPECT_FALSE(object.pop());
    EXPECT_EQ(game.game.log.get().lastText(), "Can't pop grid [keeper]: push first");
    walk(object, 2, 4);
    EXPECT_TRUE(object.push());
    EXPECT_FALSE(object.push());
    EXPECT_EQ(game.game.log.get().lastText(), "Can't push object [keeper] twice");
    EXPECT_TRUE(object.pop());
    EXPECT_EQ(object.name(), "keeper");
    // The object's own name and its resource's name are separate; the qualified call reads the
    // base class's, which is the grid's.
    EXPECT_EQ(object.GameObject::name(), "grid_quay");
    EXPECT_EQ(object.type(), OBJECT_GRID);
    EXPECT_EQ(object.sceneIndex(), OWNER);

    object.release();
    EXPECT_TRUE(object.isHidden());
    EXPECT_TRUE(object.path.empty());
    EXPECT_EQ(object.pointCount(), 0u);
}

TEST_F(PathObjectTest, ASavedPathRestoresNoPointsUntilTheFirstSteer)
{
    MemoryStream empty;
    EXPECT_EQ(PathObject(game.entry("grid_quay"), OWNER, "").write(empty), 90) << "an empty object";

    PathObject saved = made();
    walk(saved, 2, 9);
    (void)saved.steer(centre(4, 2));
    MemoryStream out;
    const int32_t size = saved.write(out);
    // Name 2 + 6, flags 4, pose 48, path count 4, eight cells 32, then 4 and 24 make 124 bytes.
    // The point count is written only without a path, so the empty object's 90 is 2 + 4 + 48 + 4 +
    // 4 + 24 + 4.
    EXPECT_EQ(size, 2 + 6 + 4 + 48 + 4 + 4 * 8 + 4 + 24) << "with a path, no points";
    MemoryStream in = test::memoryStreamOf(test::contentsOf(out));
    PathObject restored(game.entry("grid_quay"), OWNER, "");
    ASSERT_EQ(restored.read(in), size);
    EXPECT_EQ(restored.name(), "keeper");
    EXPECT_EQ(restored.path, saved.path);
    EXPECT_EQ(restored.pointIndex, saved.pointIndex);
    EXPECT_EQ(restored.flags, saved.flags);
    EXPECT_EQ(restored.pointCount(), 0u);
    // Steering from the same place as the saved object shows that the rebuilt line and the
    // restored index fit together.
    const float left = restored.steer(centre(4, 2));
    EXPECT_EQ(restored.pointCount(), saved.pointCount()) << "the first steer rebuilt them";
    EXPECT_FLOAT_EQ(left, saved.steer(centre(4, 2)));

    // Without a path the points themselves are saved.
    PathObject line = made();
    (void)line.smoothPoints({{0, 0, 0}, {1, 0, 0}}, 1.0f);
    MemoryStream lineOut;
    EXPECT_EQ(line.write(lineOut), 90 + 6 + 6 * 12) << "the name and six points";
    MemoryStream lineIn = test::memoryStreamOf(test::contentsOf(lineOut));
    PathObject lineBack(game.entry("grid_quay"), OWNER, "");
    ASSERT_GT(lineBack.read(lineIn), 0);
    EXPECT_EQ(lineBack.pointCount(), 6u);
}

TEST_F(PathObjectTest, ADamagedRecordIsRefused)
{
    PathObject saved = made();
    walk(saved, 2, 4);
    MemoryStream out;
    ASSERT_GT(saved.write(out), 0);
    const std::string bytes = test::contentsOf(out);
    // name(2 + 6), flags 4, pose 48: the path count at 60.
    const size_t pathCount = 2 + 6 + 4 + 48;
    PathObject line = made();
    (void)line.smoothPoints({{0, 0, 0}, {1, 0, 0}}, 1.0f);
    MemoryStream lineOut;
    ASSERT_GT(line.write(lineOut), 0);
    const std::string lineBytes = test::contentsOf(lineOut);
    // This gives 60 + 32 = 92. It holds only for a record with no path cells, since they would lie
    // in between, and with a name of six letters.
    const size_t pointCount = pathCount + 4 + 4 + 24;
    const auto patched = [](std::string text, size_t at, const std::string& patch) {
        return text.replace(at, patch.size(), patch);
    };
    // The bytes 80 00 are 128 with the low byte first. The length of 2 is given because a plain
    // literal would end at the zero byte. Below, substr(8) drops the old name and its length.
    const std::string longName = std::string("\x80\x00", 2) + std::string(128, 'k');
    struct Case {
        std::string bytes;
        const char* what;
    } const cases[] = {
        {longName + bytes.substr(8), "a name of 128"},
        {patched(bytes, pathCount, test::int32Bytes(-1)), "a negative path count"},
        {patched(bytes, pathCount, test::int32Bytes(1000)), "a path count beyond the bytes"},
        {patched(lineBytes, pointCount, test::int32Bytes(-3)), "a negative point count"},
        {patched(lineBytes, pointCount, test::int32Bytes(0x10000000)), "a point count beyond the bytes"},
        {bytes.substr(0, bytes.size() - 1), "cut short"},
    };
    // 0x10000000 points of 12 bytes come to 3221225472, more than a signed 32-bit size can hold,
    // so this case also catches a length check that wraps. The 1000 cells would need 4000 bytes.
    for (const Case& c : cases) {
        MemoryStream in = test::memoryStreamOf(c.bytes);
        PathObject loaded(game.entry("grid_quay"), OWNER, "old");
        EXPECT_EQ(loaded.read(in), -1) << c.what;
        EXPECT_EQ(loaded.pointCount(), 0u) << c.what;
    }
}

} // namespace
} // namespace kv
