// What the script class "Object" learns from the current scene: the sprite
// whose list of hidden objects a model joins, and the path grid's cell under
// a point, with no grid for a scene without grid data or cells.
#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "core/resource/kinds/PathGridDataManager.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/PathGridGame.h"
#include "scene/Scene.h"
#include "scene/SceneModelScriptHost.h"
#include "scene/Sprite.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <memory>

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
    }
    void TearDown() override { (void)scene->release(); }

    ScopedLogger log;
    test::FakeSceneHost host;
    test::SceneResources resources{{"harbour"}, {}, {{"harbour", test::HARBOUR_SCENE_SOURCE}}};
    ObjectRepository objects;
    Scene* scene = nullptr;
    Scene* current = nullptr;
    SceneModelScriptHost scripts{[this] { return current; }, nullptr};
};

TEST_F(SceneModelScriptHostTest, ASpritesHiddenListIsTheCurrentScenes)
{
    EXPECT_EQ(scripts.spriteHiddenObjects("screen"), nullptr) << "no current scene";
    current = scene;
    Sprite* screen = scene->findSprite("screen");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(scripts.spriteHiddenObjects("screen"), &screen->hiddenObjects);
    EXPECT_EQ(scripts.spriteHiddenObjects("chart"), nullptr);
}

TEST_F(SceneModelScriptHostTest, TheGridAnswersWithTheCellUnderThePoint)
{
    current = scene;
    const Vector3 middle {2.9f, 1.0f, 1.6f};
    EXPECT_FALSE(scripts.probePathGrid(middle).grid) << "no path-grid data manager";
    test::PathGridGame grid;
    ASSERT_TRUE(grid.start());
    host.grids = grid.grids.get();
    EXPECT_FALSE(scripts.probePathGrid(middle).grid) << "data without cells is no grid";
    KvGridData* data = PathGridDataManager::dataOf(*scene->pathGridData());
    ASSERT_NE(data, nullptr);
    // Twelve by twelve cells of half a unit from z = -1, all passable but one.
    data->cells = std::make_unique<GridData>(0.5f, -2, 12, 12);
    for (int32_t row = 0; row < 12; ++row)
        for (int32_t column = 0; column < 12; ++column)
            ASSERT_TRUE(data->cells->setCell(column, row, 0.25f + 0.1f * static_cast<float>(column),
                !(column == 9 && row == 9)));

    const ModelScriptHost::GridProbe found = scripts.probePathGrid(middle);
    EXPECT_TRUE(found.grid && found.cell);
    EXPECT_FLOAT_EQ(found.cellHeight, 0.75f) << "column 5";
    const ModelScriptHost::GridProbe closed = scripts.probePathGrid({4.75f, 1.0f, 3.75f});
    EXPECT_TRUE(closed.grid && !closed.cell) << "the cell that cannot be walked";
    const ModelScriptHost::GridProbe outside = scripts.probePathGrid({-3.0f, 1.0f, 1.6f});
    EXPECT_TRUE(outside.grid && !outside.cell);
}

} // namespace
} // namespace kv
