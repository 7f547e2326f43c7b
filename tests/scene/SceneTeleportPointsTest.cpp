// A scene's teleport points: refreshed around its main character while it
// is pushed and visible, on the open ground of the scene's path grid, and
// asked for a free point that its camera does not see.
#include "character/NavigationSettings.h"
#include "character/TeleportPoints.h"
#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/PathGridGame.h"
#include "scene/Scene.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

class SceneTeleportPointsTest : public testing::Test {
protected:
    void SetUp() override
    {
        navigationSettings() = NavigationSettings {};
        ASSERT_TRUE(resources.ready());
        host.waypoints = resources.waypoints();
        objects.setHost(&host);
        objects.setLightSets(resources.get());
        objects.setSceneData(resources.scenes(), resources.skies(), nullptr);
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->initialize());
        // Twelve by twelve open cells of half a unit round the origin, where
        // the scene's cube stands.
        std::string plan = "cell 0.5\norigin -6 -6\nlevel 0\n";
        for (int32_t row = 0; row < 12; ++row)
            plan += "............\n";
        ASSERT_TRUE(grid.start(plan));
        host.grids = grid.grids.get();
        cube = scene->findModel("cube");
        ASSERT_NE(cube, nullptr);
    }
    void TearDown() override
    {
        (void)scene->release();
        navigationSettings() = NavigationSettings {};
    }

    CurrentTime at(double seconds) const
    {
        CurrentTime time;
        time.world.time = seconds;
        return time;
    }

    ScopedLogger log;
    test::FakeSceneHost host;
    test::SceneResources resources {{"harbour"}, {}, {{"harbour", test::HARBOUR_SCENE_SOURCE}}};
    ObjectRepository objects;
    test::PathGridGame grid;
    Scene* scene = nullptr;
    Model* cube = nullptr;
};

TEST_F(SceneTeleportPointsTest, OnlyAPushedVisibleMainCharacterRefreshesThem)
{
    EXPECT_FALSE(scene->refreshTeleportPoints(at(1.0))) << "no main character";
    scene->setMainCharacter(cube);
    EXPECT_FALSE(scene->refreshTeleportPoints(at(1.0))) << "not pushed";
    ASSERT_TRUE(scene->push());
    ASSERT_TRUE(cube->pushed);
    ASSERT_TRUE(scene->refreshTeleportPoints(at(2.0)));
    const TeleportPoints& points = scene->teleportPoints();
    ASSERT_EQ(points.points.size(), 1u) << "the cube's own cell";
    EXPECT_FLOAT_EQ(points.points[0].position.x, 0.25f) << "moved onto its cell's centre";
    EXPECT_FLOAT_EQ(points.points[0].position.z, 0.25f);
    EXPECT_EQ(points.points[0].time, 2.0);
    EXPECT_EQ(points.points[0].usable, 0) << "where he stands is too close to use";

    // Nothing to spare: the only point lies under the main character.
    PoseMatrix free;
    EXPECT_FALSE(scene->findFreeTeleportPoint(free));
    // A point 3 away comes in use at the next refresh, facing the main
    // character; the scene's camera, which looks at the cube, sees it.
    TeleportPoint aside;
    aside.position = {3.0f, 0.0f, 0.0f};
    scene->teleportPoints().points.push_back(aside);
    ASSERT_TRUE(scene->refreshTeleportPoints(at(3.0)));
    const TeleportPoint& near = scene->teleportPoints().points[1];
    EXPECT_FLOAT_EQ(near.position.x, 3.0f);
    EXPECT_EQ(near.usable, 1);
    EXPECT_FLOAT_EQ(near.rotation.row[0].x, -1.0f);
    ASSERT_NE(scene->currentSceneCamera(), nullptr);
    EXPECT_FALSE(scene->findFreeTeleportPoint(free));

    ASSERT_TRUE(cube->setVisible(false, 0.0f));
    const size_t held = scene->teleportPoints().points.size();
    EXPECT_FALSE(scene->refreshTeleportPoints(at(4.0))) << "hidden";
    EXPECT_EQ(scene->teleportPoints().points.size(), held);
}

} // namespace
} // namespace kv
