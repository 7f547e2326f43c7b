// The game's screen actions on its current scene: selecting a screen, the
// hit test under the pointer with availability from the quests and the
// screen sprite, and the flags and cursor the commands keep.
#include "app/GameCommands.h"
#include "app/GameCoreFixture.h"
#include "core/resource/ResourceEntry.h"
#include "core/script/LuaTestState.h"
#include "core/time/CurrentTime.h"
#include "input/InputCore.h"
#include "scene/Scene.h"
#include "story/QuestLogic.h"
#include "ui/SceneActionData.h"
#include "ui/SceneActionInstance.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// Grid cells (x0..x1, y0..y1) set.
ScreenAction actionOver(const char* name, int32_t order, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // The cell ranges include both ends, so (20, 20) to (30, 30) sets 11 by 11 cells, and the
    // hotspot's (24, 24) to (26, 26) sets 3 by 3 in the middle of them.
    ScreenAction action(name);
    action.order = order;
    for (int32_t x = x0; x <= x1; ++x)
        for (int32_t y = y0; y <= y1; ++y)
            action.setCell(x, y, true);
    return action;
}

struct GameScreenActions : test::HarbourGameTest {
    // The scene's data: the screen "desk" with a drawer over (20..30,
    // 20..30) and, over it with a higher order, a hotspot.
    void giveScreens()
    {
        // The screens are reached through the resource entry of the scene's action instance, so
        // the test fills that entry's slot in place of loading a file.
        ResourceEntry* entry = scene->actions().resource();
        ASSERT_NE(entry, nullptr);
        auto data = std::make_unique<KvSceneActionData>();
        ASSERT_GE(data->addScreen("desk"), 0);
        ActionScreen& desk = data->screen(data->findScreen("desk"));
        ASSERT_GE(desk.insertAction(actionOver("drawer", 1, 20, 20, 30, 30)), 0);
        // Inserted second, so its index is 1 and the drawer's is 0. Those indexes are what
        // testActionAtCursor returns, while the orders 9 and 1 only decide which of two
        // overlapping actions wins.
        ASSERT_GE(desk.insertAction(actionOver("hotspot", 9, 24, 24, 26, 26)), 0);
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        // The slot takes ownership here and data is empty afterwards, so the screens have to be
        // complete before this line. The header flag follows once there is data behind it.
        entry->slot().setData(std::move(data));
        entry->slot().setFlags(SLOT_HEADER);
    }
    // Sets the virtual cursor directly, so a hit test right after it sees the new place without a
    // frame or an input event.
    void pointAt(float x, float y) { app->input().virtualDevices().cursor().set(x, y); }
    // Runs in the game's own script state, so a global that one chunk sets, such as over, can be
    // read by a later one.
    std::string lua(const std::string& chunk) { return test::executeLua(app->scriptEngine().state(), chunk, true); }
};

TEST_F(GameScreenActions, TheHitTestAsksTheQuestsOfEachAction)
{
    giveScreens();
    EXPECT_EQ(app->commands().testActionAtCursor(), -1) << "no screen selected";
    // An unknown name is refused with a message. It comes before the valid selection, so nothing
    // selected earlier can hide the failure.
    EXPECT_FALSE(app->commands().selectActionsScreen("cellar"));
    EXPECT_TRUE(game.logged("Can't select screen [cellar]: screen with specified name NOT exist"));
    ASSERT_TRUE(app->commands().selectActionsScreen("desk"));
    ASSERT_NE(app->commands().currentActionLayer(), nullptr);
    EXPECT_EQ(game.countLogged("Switch current screen to [desk]"), 0) << "without the camera log";
    EXPECT_NE(app->commands().scene_actionsData(), nullptr);

    // (100, 100) is cell (25, 25): under both actions.
    pointAt(100.0f, 100.0f);
    EXPECT_EQ(app->commands().testActionAtCursor(), -1) << "new objects start with action -1";
    EXPECT_EQ(app->quests().currentObjectState("drawer").action, -1) << "the check made the state";
    // The 0 written here is the object's action in the quests, while the 0 returned next is the
    // drawer's index on the screen. The hotspot shows the difference: its action 2 gives index 1.
    app->quests().currentObjectState("drawer").action = 0;
    EXPECT_EQ(app->commands().testActionAtCursor(), 0) << "the drawer, the hotspot still unavailable";
    app->quests().currentObjectState("hotspot").action = 2;
    EXPECT_EQ(app->commands().testActionAtCursor(), 1) << "the hotspot's higher order wins";
    pointAt(84.0f, 84.0f);
    EXPECT_EQ(app->commands().testActionAtCursor(), 0) << "cell (21, 21): the drawer alone";
    // At four units a cell this would be cell (250, 175), far outside both actions, so their being
    // available no longer matters.
    pointAt(1000.0f, 700.0f);
    EXPECT_EQ(app->commands().testActionAtCursor(), -1) << "nothing there";
}

TEST_F(GameScreenActions, TheCameraRaisesTheLayerEventAndScriptsNameTheAction)
{
    giveScreens();
    // Only the drawer is made available. The hotspot keeps action -1 and could not be announced
    // even if the pointer were over it.
    app->quests().currentObjectState("drawer").action = 0;
    // The handler leaves its answer in the global over, because it runs later, when events are
    // dispatched, and has no caller to return to. Assigning actions.screen selects the screen, and
    // reading it back gives the name.
    ASSERT_EQ(lua("function layer_over(w) over = actions:layer_name(actions:test()) .. ' ' .. w:getActionLayer() end "
                  "world:setEvent(9, 'layer_over') actions.screen = 'desk' return actions.screen"),
              "desk");
    // A cursor mode: the camera announces the screen action under the pointer.
    ASSERT_TRUE(app->commands().setCameraMode(CAMERA_EDITOR, CurrentTime(app->clocks(), -1.0)));
    pointAt(84.0f, 84.0f);
    (void)scene->update(CurrentTime(app->clocks(), -1.0), 0);
    (void)scene->update(CurrentTime(app->clocks(), -1.0), 0);
    // The updates only raise the event; layer_over runs here. Without this call over would still
    // be nil below.
    app->scriptEngine().dispatchEvents();
    // The first word comes from the script's own hit test, the second from the layer the world
    // reports, so both ways must name the same action.
    EXPECT_EQ(lua("return over"), "drawer drawer");
    EXPECT_EQ(app->commands().actionLayer(), "drawer");
}

TEST_F(GameScreenActions, TheCommandsKeepFlagsAndCursorOnTheInstance)
{
    // No screens are given in this test: the flags and the cursor belong to the instance and
    // change without any screen data.
    SceneActionInstance& actions = scene->actions();
    EXPECT_TRUE(app->commands().beginActionDraw(true));
    // The pushed flag is masked out because it is not the drawing commands' doing. The rest is
    // compared whole, so a flag left over from an earlier command would fail the check.
    EXPECT_EQ(actions.flags & ~SceneActionInstance::FLAG_PUSHED, SceneActionInstance::FLAG_DRAWING);
    EXPECT_TRUE(app->commands().beginActionDraw(false));
    EXPECT_EQ(actions.flags & ~SceneActionInstance::FLAG_PUSHED, SceneActionInstance::FLAG_DRAW_FINISHED);
    EXPECT_TRUE(app->commands().showActionsScreen(true));
    EXPECT_TRUE(app->commands().finishActionDraw());
    // Finishing clears the draw-finished flag set above but keeps the shown flag.
    EXPECT_EQ(actions.flags & ~SceneActionInstance::FLAG_PUSHED, SceneActionInstance::FLAG_SHOWN);
    EXPECT_TRUE(app->commands().setScreenCursor(3));
    EXPECT_EQ(actions.cursor, 3);
    EXPECT_EQ(app->commands().actionLayer(), "none");
}

} // namespace
} // namespace kv
