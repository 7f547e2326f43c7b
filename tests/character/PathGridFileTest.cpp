// The ".grid" file: what the writer writes reads back the same, and damaged
// files (counts, cell sizes, links and side steps as the data give them)
// are refused or read without a step outside the rows and cells.
#include "character/GridPlans.h"
#include "character/KvModelGrid.h"
#include "character/PathGridDataManager.h"
#include "character/PathSearch.h"
#include "core/log/Logger.h"
#include "model/data/MeshRuntime.h"

#include <gtest/gtest.h>

namespace kv::test {
namespace {

// Writes grids to memory streams and reads them back through the model and, for damaged counts,
// the data factory too. Most tests start from this plan of two rows with two cells each, whole,
// cut short or with a damage line added. Counts and cell sizes that cannot be right make the read
// fail, while bad links are let in and have to be caught by the neighbour functions and the path
// search. A stream is set back to 0 between writing and reading, as both move the same position.
constexpr const char* TWO_BY_TWO = "cell 0.5\norigin -4 7\nheights -1 8\nlevel 2\n..\n..\n";

TEST(PathGridFileTest, AWrittenGridReadsBackTheSame)
{
    PathGrid written = gridFromPlan(TWO_BY_TWO);
    // Set by hand, as the plan text gives neither these numbers nor a blocked cell; the file has
    // to carry both.
    written.extra = {5, -6, 7};
    written.setBlocked({makeCellRef(1, 1)}, true);
    MemoryStream stream;
    const int32_t size = tools::writeGridFile(stream, written);
    ASSERT_GT(size, 0);
    (void)stream.setPosition(0);
    KvModelGrid model;
    // The read returns the bytes it used. The same number as was written means that nothing was
    // left over.
    EXPECT_EQ(model.readModel(stream), size);
    const PathGrid& read = model.grid;
    EXPECT_EQ(read.cellSize, 0.5f);
    // The second number of the plan's origin line.
    EXPECT_EQ(read.rowOrigin, 7);
    EXPECT_EQ(read.baseHeight, -1.0f);
    EXPECT_EQ(read.heightRange, 8.0f);
    EXPECT_EQ(read.extra, written.extra);
    // Set by the read itself and not compared with the written grid.
    EXPECT_EQ(read.costLimit, PathGrid::COST_LIMIT_AFTER_READ);
    ASSERT_EQ(read.rows.size(), 2u);
    for (size_t r = 0; r < 2; ++r)
        for (size_t i = 0; i < 2; ++i) {
            const PathGridCell& a = read.rows[r][i];
            const PathGridCell& b = written.rows[r][i];
            EXPECT_TRUE(a.column == b.column && a.height == b.height && a.prevRowLink == b.prevRowLink &&
                a.nextRowLink == b.nextRowLink && a.sideLinks == b.sideLinks);
        }
    // The comparison above would also hold if the block had been lost before the writing, so it is
    // checked for itself.
    EXPECT_TRUE(read.rows[1][1].blocked());
    EXPECT_EQ(model.type(), KvModel::TYPE_GRID);
    EXPECT_EQ(model.read(stream, false, "grid_test"), 0) << "without the header flag nothing is read";
    EXPECT_TRUE(model.release("grid_test"));
    EXPECT_TRUE(model.grid.rows.empty());
}

TEST(PathGridFileTest, AReleaseIsLoggedUnderTheResourceLogFlagWhenNamed)
{
    ScopedLogger log;
    bool logging = false;
    // The settings are shared by the whole program and the callback refers to a local variable, so
    // it has to be taken out again before the test returns.
    meshRuntime().settings.resourceLog = [&logging] { return logging; };
    // Counts only the records with this text, so other messages do not disturb the result.
    const auto released = [&log] {
        int32_t count = 0;
        for (int32_t i = 0; i < log->recordCount(); ++i)
            count += log->record(i).text.find("Release path finding grid [grid_quay]") != std::string::npos;
        return count;
    };
    KvModelGrid model;
    model.grid = gridFromPlan("level 0\n..\n");
    EXPECT_TRUE(model.release("grid_quay"));
    EXPECT_EQ(released(), 0) << "the flag is off";
    logging = true;
    EXPECT_TRUE(model.release(nullptr));
    EXPECT_EQ(released(), 0) << "no name";
    // The grid was already emptied by the first release. The message depends on the flag and the
    // name, not on rows being there to free.
    EXPECT_TRUE(model.release("grid_quay"));
    EXPECT_EQ(released(), 1);
    meshRuntime().settings.resourceLog = nullptr;
}

TEST(PathGridFileTest, DamagedCountsAndCellSizesAreRefused)
{
    // The row count of 2000000000 still fits a signed 32-bit number, so a test for negative counts
    // does not stop it; it has to be held against the bytes that are left.
    const struct {
        const char* damage;
        const char* what;
    } cases[] = {
        {"damage rows -1", "a negative row count"},
        {"damage rows 3", "more rows than the file holds"},
        {"damage rows 2000000000", "a row count far beyond the bytes"},
        {"damage cells 0 -2", "a negative cell count"},
        {"damage cells 1 9", "more cells than the file holds"},
        {"damage cellsize 0", "a cell size of 0"},
        {"damage cellsize -0.5", "a negative cell size"},
        {"damage cellsize nan", "a cell size that is no number"},
        {"damage cellsize inf", "an endless cell size"},
    };
    for (const auto& c : cases) {
        MemoryStream stream = gridFileFromPlan(std::string(TWO_BY_TWO) + c.damage + "\n");
        KvModelGrid model;
        EXPECT_LT(model.readModel(stream), 0) << c.what;
        std::unique_ptr<KvGridData> data;
        (void)stream.setPosition(0);
        // The same bytes through the factory, from the start again because the first read moved
        // the position. On failure it must not hand out a half-read object.
        EXPECT_LT(KvGridData::create(stream, data), 0) << c.what;
        EXPECT_EQ(data, nullptr) << c.what;
    }
}

TEST(PathGridFileTest, ATruncatedFileIsRefusedAtEveryLength)
{
    MemoryStream whole = gridFileFromPlan(TWO_BY_TWO);
    const int32_t size = whole.size();
    // Runs to size - 1, so the cut falls at each byte in turn, within a number as well as between
    // two rows. The whole file is left out, as that one reads well.
    for (int32_t length = 0; length < size; ++length) {
        MemoryStream cut;
        ASSERT_EQ(cut.write(whole.data(), length), length);
        (void)cut.setPosition(0);
        KvModelGrid model;
        EXPECT_LT(model.readModel(cut), 0) << length;
        // The rows read whole before the cut stay, and only those.
        for (const PathGrid::Row& row : model.grid.rows)
            EXPECT_EQ(row.size(), 2u) << length;
    }
}

TEST(PathGridFileTest, LinksOutOfTheRowsOrCellsAreNoNeighbours)
{
    // Row 0 holds one cell, row 1 two; the first cell's links are damaged.
    const struct {
        // The numbers are row, index, link to the previous row, link to the next row and the side
        // steps in one byte, left in the upper four bits and right in the lower: 240 sets only the
        // left ones, 15 only the right ones.
        const char* link;
        const char* what;
    } cases[] = {
        {"damage link 0 0 0 -1 0", "a link to the row before the first"},
        {"damage link 1 0 -1 0 0", "a link to the row after the last"},
        {"damage link 0 0 -1 5 0", "a link past the next row's cells"},
        {"damage link 0 0 -1 -7 0", "a link below -1"},
        {"damage link 0 0 -1 -1 240", "a left step before the row's first cell"},
        {"damage link 1 1 -1 -1 15", "a right step past the row's last cell"},
    };
    for (const auto& c : cases) {
        MemoryStream stream = gridFileFromPlan(std::string("level 0\n.\n..\n") + c.link + "\n");
        KvModelGrid model;
        // Unlike a bad count, a bad link does not make the read fail.
        ASSERT_GT(model.readModel(stream), 0) << c.what;
        PathGrid& grid = model.grid;
        // All the cells there are: one in row 0 and two in row 1.
        for (const GridCellRef ref : {makeCellRef(0, 0), makeCellRef(1, 0), makeCellRef(1, 1)}) {
            const GridCellRef found[] = {grid.prevRowNeighbor(ref), grid.nextRowNeighbor(ref),
                grid.leftNeighbor(ref), grid.rightNeighbor(ref)};
            for (const GridCellRef neighbour : found)
                EXPECT_TRUE(neighbour == 0 || grid.cellAt(neighbour) != nullptr) << c.what;
        }
        // These four look out over the edge of the grid, where no cell lies whatever the links
        // say.
        EXPECT_EQ(grid.prevRowNeighbor(makeCellRef(0, 0)), 0u) << c.what;
        EXPECT_EQ(grid.nextRowNeighbor(makeCellRef(1, 0)), 0u) << c.what;
        EXPECT_EQ(grid.leftNeighbor(makeCellRef(0, 0)), 0u) << c.what;
        EXPECT_EQ(grid.rightNeighbor(makeCellRef(1, 1)), 0u) << c.what;
        // A search over the damaged links stays within the grid.
        std::vector<GridCellRef> path;
        // A damaged link can cut the goal off from the start, so no length above 1 is asked for,
        // only that each step is a cell of the grid.
        EXPECT_GE(findPath(grid, makeCellRef(0, 0), makeCellRef(1, 1), path, -1.0f), 1) << c.what;
        for (const GridCellRef step : path)
            EXPECT_NE(grid.cellAt(step), nullptr) << c.what;
    }
}

} // namespace
} // namespace kv::test
