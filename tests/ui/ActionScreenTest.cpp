// The hit test of a screen and the sorted, named tables of screens and
// actions.
#include "core/log/Logger.h"
#include "support/LoggedTexts.h"
#include "ui/ScreenActionFiles.h"
#include "ui/ScreenActionWorldFake.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace kv {
namespace {

using test::actionOver;
using tools::ActionFields;

// Checks which action a point on a screen resolves to, how grid cells map to bits, and how
// inserts, removals and lookups behave when names are kept in order. The hit test rows build
// writer fields, load them through the engine's reader and then ask the loaded screen, so they
// depend on the file format as well as on hitTest. A fake world supplies quest states and counts
// how often availability was asked. The table tests further down work on ActionScreen and
// KvSceneActionData directly and count the errors logged for refused names.
struct HitCase {
    const char* what;
    std::vector<ActionFields> actions;
    // The state per action name: in these rows 0 makes the action available and -1 makes it
    // unavailable.
    std::map<std::string, int32_t> questActions;
    int32_t x;
    int32_t y;
    // Index of the winning action in name order, or -1 when nothing is hit.
    int32_t expected;
    int32_t availabilityQuestions; // -1: not looked at
};

TEST(ActionScreenTest, HitTestFindsTheHighestAvailableOrder)
{
    // Actions are listed in name order because the loader refuses any other, so a position in the
    // row is also the expected index. In the first row (15, 15) lies in both rectangles and both
    // orders are 5, so index 1 wins. In the fourth row a has order 7 and b has 2: a is asked about
    // and accepted, and b is not asked at all, hence one question.
    const std::vector<HitCase> cases = {
        {"equal orders: the later in name order",
         {actionOver("a", 5, 0, 0, 20, 20), actionOver("b", 5, 10, 10, 30, 30)},
         {{"a", 0}, {"b", 0}}, 15, 15, 1, -1},
        {"an unavailable higher order hides nothing below it",
         {actionOver("high", 9, 0, 0, 50, 50), actionOver("low", 3, 0, 0, 50, 50)}, {{"high", -1}, {"low", 0}}, 7, 7,
         1, -1},
        {"an unavailable higher order later in the array",
         {actionOver("a", 3, 0, 0, 50, 50), actionOver("z", 9, 0, 0, 50, 50)}, {{"a", 0}, {"z", -1}}, 7, 7, 0, -1},
        {"a higher order earlier in the array wins",
         {actionOver("a", 7, 0, 0, 9, 9), actionOver("b", 2, 0, 0, 9, 9)}, {{"a", 0}, {"b", 0}}, 3, 3, 0, 1},
        {"a cell no action covers", {actionOver("a", 1, 0, 0, 9, 9)}, {{"a", 0}}, 10, 3, -1, 0},
        {"column 256 is off the grid", {actionOver("a", 1, 0, 0, 255, 191)}, {{"a", 0}}, 256, 0, -1, 0},
        {"row 192 is off the grid", {actionOver("a", 1, 0, 0, 255, 191)}, {{"a", 0}}, 0, 192, -1, 0},
        {"negative column", {actionOver("a", 1, 0, 0, 255, 191)}, {{"a", 0}}, -1, 0, -1, 0},
        {"the last cell", {actionOver("a", 1, 255, 191, 255, 191)}, {{"a", 0}}, 255, 191, 0, 1},
        {"a screen without actions", {}, {}, 4, 4, -1, 0},
        {"a negative order still wins over nothing", {actionOver("a", -4, 0, 0, 9, 9)}, {{"a", 0}}, 1, 1, 0, 1},
    };
    for (const HitCase& row : cases) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<KvSceneActionData> data;
        // A failed load returns from the whole test here, so data is not null below.
        ASSERT_GE(test::loadActionFields(test::oneScreen("desk", row.actions), data), 0);
        test::ScreenActionWorldFake world;
        world.questActions = row.questActions;
        // A sprite without elements is enough, since none of these names starts with "spr:" and
        // the quest state alone decides.
        world.sprites["desk"] = {};
        EXPECT_EQ(data->screen(0).hitTest(row.x, row.y, &world), row.expected);
        // Zero is a real expectation, namely that a point outside the grid or the actions asks
        // nothing, so only negative values skip the check.
        if (row.availabilityQuestions >= 0) {
            EXPECT_EQ(world.availabilityQuestions, row.availabilityQuestions);
        }
    }
}

TEST(ActionScreenTest, WithoutAWorldEveryActionIsAvailable)
{
    std::unique_ptr<KvSceneActionData> data;
    ASSERT_GE(test::loadActionFields(test::oneScreen("desk", {actionOver("high", 9, 0, 0, 50, 50),
                                                              actionOver("low", 3, 0, 0, 50, 50)}),
                                     data),
              0);
    // Both actions cover (7, 7); order 9 sits at index 0 because "high" sorts before "low".
    EXPECT_EQ(data->screen(0).hitTest(7, 7, nullptr), 0);
}

TEST(ActionScreenTest, GridBitsFollowTheBandLayout)
{
    // The grid is cut into bands 32 columns wide, one word per row in a band: word = x / 32 * 192
    // + y, bit = x % 32. For (33, 5) that is 192 + 5 = 197, bit 1; for (255, 191) it is 7 * 192 +
    // 191 = 1535, bit 31.
    struct Cell {
        int32_t x, y, word, bit;
    };
    for (const Cell cell : {Cell{0, 0, 0, 0}, Cell{31, 191, 191, 31}, Cell{32, 0, 192, 0}, Cell{33, 5, 197, 1},
                            Cell{255, 191, 1535, 31}}) {
        SCOPED_TRACE(testing::Message() << cell.x << ", " << cell.y);
        ScreenAction action;
        action.setCell(cell.x, cell.y, true);
        // Compares the whole word, so a stray second bit in it fails too.
        EXPECT_EQ(action.grid[cell.word], 1u << cell.bit);
        EXPECT_TRUE(action.cell(cell.x, cell.y));
        // The writer's fields and the engine agree on the layout.
        std::unique_ptr<KvSceneActionData> data;
        ASSERT_GE(test::loadActionFields(test::oneScreen("s", {actionOver("a", 0, cell.x, cell.y, cell.x, cell.y)}),
                                         data),
                  0);
        EXPECT_EQ(data->screen(0).action(0).grid[cell.word], 1u << cell.bit);
    }
    ScreenAction action;
    // Cells off the grid are ignored. By the layout above (256, 0) would be word 1536, one past
    // the last cell's word, and (0, -1) would be word -1.
    action.setCell(256, 0, true);
    action.setCell(0, -1, true);
    EXPECT_EQ(std::vector<uint32_t>(action.grid, action.grid + ScreenAction::GRID_WORDS),
              std::vector<uint32_t>(ScreenAction::GRID_WORDS, 0u));
}

TEST(ActionScreenTest, ANewActionIsEmptyWithItsHelpPointAtTheOrigin)
{
    const ScreenAction action("drawer");
    EXPECT_STREQ(action.name, "drawer");
    EXPECT_EQ(action.order, 0);
    EXPECT_EQ(action.help.x, 0);
    EXPECT_EQ(action.help.y, 0);
    EXPECT_EQ(action.red + action.green + action.blue, 0.0f);
    EXPECT_EQ(action.flags, 0);
    EXPECT_FALSE(action.cell(0, 0));
}

TEST(ActionScreenTest, ActionsStaySortedAndEmptyOrUsedNamesAreRefused)
{
    ScopedLogger log;
    ActionScreen screen("desk");
    // insertAction returns the index the action lands on at that moment: "a" goes before "b" at 0,
    // and "c" goes after both at 2. Upper case sorts before lower case, so "B" takes 0 and moves
    // the others up.
    EXPECT_EQ(screen.insertAction(ScreenAction("b")), 0);
    EXPECT_EQ(screen.insertAction(ScreenAction("a")), 0);
    EXPECT_EQ(screen.insertAction(ScreenAction("c")), 2);
    EXPECT_EQ(screen.insertAction(ScreenAction("B")), 0);
    EXPECT_EQ(screen.insertAction(ScreenAction("")), -1);
    EXPECT_EQ(screen.insertAction(ScreenAction("a")), -1);
    ASSERT_EQ(screen.actionCount(), 4);
    const std::vector<std::string> names = {screen.action(0).name, screen.action(1).name, screen.action(2).name,
                                            screen.action(3).name};
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "b", "c"}));
    EXPECT_EQ(screen.findAction("c"), 3);
    EXPECT_EQ(screen.findAction(""), -1);
    EXPECT_EQ(screen.findAction(nullptr), -1);
    EXPECT_EQ(screen.findAction("d"), -1);
    // The two refused inserts account for both errors; the lookups that found nothing added none.
    EXPECT_EQ(log->errorCount(), 2);
    // Index 1 is "a". Three actions remain, so index 3 is out of range and "b" has moved from 2 to
    // 1.
    EXPECT_TRUE(screen.removeAction(1));
    EXPECT_FALSE(screen.removeAction(3));
    EXPECT_EQ(screen.findAction("b"), 1);
    EXPECT_EQ(screen.findAction("a"), -1);
    screen.clear();
}

TEST(ActionScreenTest, ScreensStaySortedAndEmptyOrUsedNamesAreRefused)
{
    ScopedLogger log;
    KvSceneActionData data;
    EXPECT_EQ(data.addScreen("zoom"), 0);
    EXPECT_EQ(data.addScreen("desk"), 0);
    EXPECT_EQ(data.addScreen(""), -1);
    EXPECT_EQ(data.addScreen("desk"), -1);
    // A name too long for its field is cut to 127 bytes rather than refused, and sorts between
    // "desk" and "zoom".
    EXPECT_EQ(data.addScreen(std::string(200, 'q').c_str()), 1);
    // The searched name is cut in the same way, so 150 letters match the entry made from 200.
    EXPECT_EQ(data.findScreen(std::string(150, 'q').c_str()), 1);
    EXPECT_EQ(data.findScreen("zoom"), 2);
    EXPECT_EQ(data.findScreen(""), -1);
    EXPECT_EQ(std::string(data.screen(1).name).size(), 127u);
    EXPECT_EQ(log->errorCount(), 2);
}

} // namespace
} // namespace kv
