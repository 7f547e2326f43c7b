// The sample game run in this process as the title screen test runs it
// (SDL's offscreen driver, Mesa's software rasterizer, a game clock the
// test moves). Its tour is stopped once the restored scene is up; the
// fixed camera stands before the tower's door, the editor's camera mode
// keeps it there with the cursor following the mouse, and the pointer is
// moved through SDL onto the door handle's action point. The handle, an
// action item of the door that the lighthouse quest's object state for
// "door:handle" switches, takes the pointer and has an outline on the
// screen only while its action is switched on. From the quay's camera the
// crates' lid points lie on the crates as drawn. Every wait is on the
// game's own state, counted in frames.
#include "app/SampleWindowFixture.h"
#include "model/Model.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kv::sample_action_items {
namespace {

using test::channel;

int32_t colourDistance(uint32_t a, uint32_t b)
{
    return std::abs(channel(a, 16) - channel(b, 16)) + std::abs(channel(a, 8) - channel(b, 8)) +
        std::abs(channel(a, 0) - channel(b, 0));
}

class SampleActionItems : public test::SampleWindowFixture {
protected:
    Model* model(const char* name)
    {
        Scene* scene = game->commands().currentScene();
        return scene ? scene->findModel(name) : nullptr;
    }
    Model* door() { return model("door"); }

    // The largest colour difference of the two frames within a few pixels
    // of (x, y).
    static int32_t differenceNear(const Picture& before, const Picture& after, int32_t x, int32_t y)
    {
        constexpr int32_t RADIUS = 6;
        int32_t most = 0;
        for (int32_t py = y - RADIUS; py <= y + RADIUS; ++py)
            for (int32_t px = x - RADIUS; px <= x + RADIUS; ++px)
                most = std::max(most, colourDistance(before.at(px, py), after.at(px, py)));
        return most;
    }

    // The model is drawn at (x, y). Hidden, it leaves the frame there still
    // (so what changes there is the model: its own texture may animate) and
    // unlike the frame with the model; shown again, the model is drawn there
    // once more.
    void expectDrawnAt(const std::string& name, int32_t x, int32_t y)
    {
        constexpr int32_t STILL = 24;
        constexpr int32_t UNLIKE = 120;
        frame();
        const Picture shown = picture();
        ASSERT_EQ(run("world:object('" + name + "'):hide()"), "");
        ASSERT_TRUE(framesUntil([&] { return differenceNear(shown, picture(), x, y) > UNLIKE; }))
            << "the frame stayed as it was near " << x << "," << y << " with " << name << " hidden";
        frame();
        const Picture hidden = picture();
        for (int32_t i = 0; i < 10; ++i)
            frame();
        EXPECT_LE(differenceNear(hidden, picture(), x, y), STILL)
            << "the frame near " << x << "," << y << " changes with " << name << " hidden";
        ASSERT_EQ(run("world:object('" + name + "'):show()"), "");
        EXPECT_TRUE(framesUntil([&] { return differenceNear(hidden, picture(), x, y) > UNLIKE; }))
            << name << " was not drawn near " << x << "," << y << " once shown again";
    }

    // Once the restored scene is up the tour stops where it is, the pointer
    // is the test's, and the fixed camera stands on `waypoint`; then the
    // editor's mode keeps the camera's place, its cursor follows the mouse
    // and the models' action items are tested against it.
    void standAt(const char* waypoint)
    {
        ASSERT_TRUE(framesUntil([&] { return countLogged("demo: objects:") > 0; }, 1.0 / 20.0)) << lastLines();
        // The tour's clock and the save with the shadow, which would turn
        // to the still frames' mode, do nothing from here on.
        ASSERT_EQ(run("demo_pointer_by_player = true; function demo_second() end; function world_shadows() end"),
            "");
        ASSERT_EQ(run(std::string("world.camera = World.Fixed; assert(world:setCameraPose('") + waypoint + "', 0))"),
            "");
        ASSERT_TRUE(framesUntil([&] {
            return evaluate(std::string("world:distance2object('") + waypoint + "', '%CAMERA%') < 0.01") == "true";
        })) << lastLines();
        ASSERT_EQ(run("world.camera = World.Editor"), "");
    }

    // The item's action point on the virtual screen, which is the window's
    // pixels (both 1024 x 768).
    static bool screenPoint(const Model& owner, const char* item, int32_t& x, int32_t& y)
    {
        float pointX = 0.0f;
        float pointY = 0.0f;
        if (!owner.actionItemPoint(owner.actionItems.find(item), pointX, pointY))
            return false;
        x = static_cast<int32_t>(std::lround(pointX));
        y = static_cast<int32_t>(std::lround(pointY));
        return x > 0 && x < 1024 && y > 0 && y < 768;
    }

    // The item and model the camera announces under the pointer.
    std::string underPointer() { return evaluate("world:getActionModel() .. ':' .. world:getActionName()"); }
    // Whether the handle has an outline on the screen now.
    std::string outlined()
    {
        return evaluate("world:object('door'):action_valid(world:object('door'):action_index('handle'))");
    }
    std::string setAction(int32_t action)
    {
        return run("quest:setAction('lighthouse', 'door:handle', " + std::to_string(action) + ")");
    }
};

TEST_F(SampleActionItems, TheDoorHandleTakesThePointerAndHasAnOutlineWhileTheQuestSwitchesItOn)
{
    ASSERT_NO_FATAL_FAILURE(standAt("tower_door"));
    ASSERT_EQ(setAction(0), "");
    Model* handleOwner = door();
    ASSERT_NE(handleOwner, nullptr);
    const int32_t handle = handleOwner->actionItems.find("handle");
    ASSERT_GE(handle, 0);
    ASSERT_TRUE(framesUntil([&] { return outlined() == "true"; })) << lastLines();

    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(screenPoint(*handleOwner, "handle", x, y)) << x << "," << y;
    // The action point lies on the door as drawn: hiding the door changes
    // the frame there. The pointer (and the marker following it) waits in
    // a corner meanwhile.
    ASSERT_TRUE(pointerTo(40, 40)) << evaluate("input.cursor.x .. ',' .. input.cursor.y") << "\n" << lastLines();
    ASSERT_NO_FATAL_FAILURE(expectDrawnAt("door", x, y));
    ASSERT_TRUE(framesUntil([&] { return outlined() == "true"; }));

    ASSERT_TRUE(pointerTo(x, y)) << evaluate("input.cursor.x .. ',' .. input.cursor.y") << "\n" << lastLines();
    ASSERT_TRUE(framesUntil([&] { return underPointer() == "door:handle"; }))
        << underPointer() << " under the pointer at " << x << "," << y << "\n" << lastLines();
    EXPECT_EQ(outlined(), "true");

    // A negative action switches the handle off: it lets the pointer go and
    // has no outline; any action of 0 or more switches it on again.
    ASSERT_EQ(setAction(-1), "");
    ASSERT_TRUE(framesUntil([&] { return underPointer() != "door:handle"; })) << lastLines();
    EXPECT_EQ(underPointer(), "none:");
    EXPECT_EQ(outlined(), "false");
    EXPECT_FALSE(handleOwner->actionItems[static_cast<size_t>(handle)].enabled());
    ASSERT_EQ(setAction(1), "");
    ASSERT_TRUE(framesUntil([&] { return underPointer() == "door:handle"; })) << lastLines();
    EXPECT_EQ(outlined(), "true");

    // Switched on, it takes the pointer only over it.
    ASSERT_TRUE(pointerTo(40, 40)) << lastLines();
    ASSERT_TRUE(framesUntil([&] { return underPointer() != "door:handle"; })) << lastLines();
    EXPECT_EQ(underPointer(), "none:");
    EXPECT_EQ(outlined(), "true");
}

// Seen from the quay's camera the crates stand side by side, one of them
// off the middle of the frame: each lid's action point lies on that crate
// as drawn, so hiding the crate changes the frame there (a projection of
// the items that disagreed with the drawing, mirrored or scaled, would put
// the off-centre crate's point beside it).
TEST_F(SampleActionItems, EachCratesLidPointLiesOnThatCrateAsDrawn)
{
    ASSERT_NO_FATAL_FAILURE(standAt("cam_quay"));
    // The crate stacked on the two would cover their lids.
    ASSERT_EQ(run("world:object('crate_03'):hide()"), "");
    // Nobody walks past the crates meanwhile.
    ASSERT_EQ(run("world:object('keeper'):hide()"), "");
    ASSERT_TRUE(pointerTo(40, 40)) << lastLines();
    for (const char* crate : {"crate_01", "crate_02"}) {
        SCOPED_TRACE(crate);
        Model* placed = model(crate);
        ASSERT_NE(placed, nullptr);
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_TRUE(screenPoint(*placed, "open", x, y)) << x << "," << y;
        ASSERT_NO_FATAL_FAILURE(expectDrawnAt(crate, x, y));
    }
    int32_t first = 0;
    int32_t second = 0;
    int32_t y = 0;
    ASSERT_TRUE(screenPoint(*model("crate_01"), "open", first, y));
    ASSERT_TRUE(screenPoint(*model("crate_02"), "open", second, y));
    EXPECT_GT(std::abs(second - first), 40) << "the crates' points stand apart on the screen";
}

} // namespace
} // namespace kv::sample_action_items
