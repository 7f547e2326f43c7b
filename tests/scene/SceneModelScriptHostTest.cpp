// What the script class "Object" learns from a model's own scene, current
// or not: the sprite whose list of hidden objects the model joins, and the
// path grid's cell under a point, with no grid for a scene without grid data
// or cells.
#include "core/log/Logger.h"
#include "core/script/LuaTestState.h"
#include "core/script/bind/Module.h"
#include "model/Model.h"
#include "model/ModelScript.h"
#include "core/resource/ResourceEntry.h"
#include "character/PathGridDataManager.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/PathGridGame.h"
#include "scene/Scene.h"
#include "scene/SceneModelScriptHost.h"
#include "scene/Sprite.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kv {
namespace {

class SceneModelScriptHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.ready());
        host.waypoints = resources.waypoints();
        objects.setHost(&host);
        objects.setLightSets(resources.get());
        objects.setSceneData(resources.scenes(), resources.skies(), nullptr);
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        // The data's sprite "screen".
        ASSERT_TRUE(scene->initialize());
        cube = scene->findModel("cube");
        ASSERT_NE(cube, nullptr);
    }
    void TearDown() override { (void)scene->release(); }

    ScopedLogger log;
    test::FakeSceneHost host;
    test::SceneResources resources{{"harbour"}, {}, {{"harbour", test::HARBOUR_SCENE_SOURCE}}};
    ObjectRepository objects;
    Scene* scene = nullptr;
    Scene* current = nullptr;
    Model* cube = nullptr;
    SceneModelScriptHost scripts{[this] { return current; }, nullptr};
};

// A model of a scene that is not the current one joins, and leaves, its own
// scene's sprite: the current scene's sprite of the same name keeps its
// list.
TEST_F(SceneModelScriptHostTest, AModelHidesFromItsOwnScenesSprite)
{
    Scene* other = objects.scene(objects.createScene("harbour"));
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(other->initialize());
    Sprite* own = scene->findSprite("screen");
    Sprite* currents = other->findSprite("screen");
    ASSERT_TRUE(own && currents);
    current = other;

    test::LuaTestState lua;
    registerModelScript(lua.L(), &scripts);
    bind::Module(lua.L()).function("model", [this] { return cube; }, "The first scene's cube.");
    ASSERT_EQ(lua.run("hidden = model():hide_sprite('screen')"), "");
    EXPECT_EQ(lua.run("assert(hidden == true)"), "");
    EXPECT_EQ(own->hiddenObjects, std::vector<int32_t> {cube->selfLink()});
    EXPECT_TRUE(currents->hiddenObjects.empty()) << "the current scene's sprite";

    ASSERT_EQ(lua.run("model():show_sprite('screen')"), "");
    EXPECT_TRUE(own->hiddenObjects.empty());
    EXPECT_EQ(scripts.spriteHiddenObjects(*cube, "chart"), nullptr) << "no such sprite";
    (void)other->release();
}

TEST_F(SceneModelScriptHostTest, TheGridAnswersWithTheCellUnderThePoint)
{
    // No scene is current: the cube's own scene answers.
    const Vector3 middle {2.9f, 1.0f, 1.6f};
    EXPECT_FALSE(scripts.probePathGrid(*cube, middle).grid) << "no path-grid data manager";
    {
        test::PathGridGame broken;
        ASSERT_TRUE(broken.start(""));
        host.grids = broken.grids.get();
        EXPECT_FALSE(scripts.probePathGrid(*cube, middle).grid) << "a file that holds no grid";
        host.grids = nullptr;
    }
    // Twelve by twelve cells of half a unit from z = -1, all passable but
    // one, each column 0.1 higher than the one before.
    std::string plan = "cell 0.5\norigin 0 -2\nheights 0 3.2767\n";
    for (int32_t column = 0; column < 12; ++column) {
        plan += "level " + std::to_string(0.25f + 0.1f * static_cast<float>(column)) + "\n";
        for (int32_t row = 0; row < 12; ++row)
            plan += std::string(static_cast<size_t>(column), '-') + (column == 9 && row == 9 ? "x" : ".") + "\n";
    }
    test::PathGridGame grid;
    ASSERT_TRUE(grid.start(plan));
    host.grids = grid.grids.get();

    const ModelScriptHost::GridProbe found = scripts.probePathGrid(*cube, middle);
    EXPECT_TRUE(found.grid && found.cell);
    EXPECT_NEAR(found.cellHeight, 0.75f, 1e-4f) << "column 5";
    const ModelScriptHost::GridProbe closed = scripts.probePathGrid(*cube, {4.75f, 1.0f, 3.75f});
    EXPECT_TRUE(closed.grid && !closed.cell) << "the cell that cannot be walked";
    const ModelScriptHost::GridProbe outside = scripts.probePathGrid(*cube, {-3.0f, 1.0f, 1.6f});
    EXPECT_TRUE(outside.grid && !outside.cell);
}

} // namespace
} // namespace kv
