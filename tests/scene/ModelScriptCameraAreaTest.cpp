// The script class "Object" over a scene of kvscene's writers with the
// automatic camera's areas: a script teleports the keeper between the tower
// and the quay and asks whether it stands in a camera area; the scene's
// current camera then follows it from one area's camera to the other's.
#include "core/log/Logger.h"
#include "core/script/LuaTestState.h"
#include "core/script/bind/Module.h"
#include "core/time/CurrentTime.h"
#include "model/Model.h"
#include "model/ModelScript.h"
#include "scene/CameraCore.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneModelScriptHost.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kv {
namespace {

const char* const QUAY_SCENE_SOURCE = "scene quay\nmodel keeper keeper 0 0 0\n";

// The tower (x from -4 to 0) and the quay (x from 2 to 6), each with its
// camera, a place for the keeper in each, one out on the water, and a point
// turned a quarter about the vertical axis.
const char* const QUAY_WAYPOINTS = "pose Point keeper_tower -2.5 0 0.5\n"
                                   "pose Point keeper_quay 4.5 0 0.5\n"
                                   "pose Point on_the_water 0 0 20\n"
                                   "pose Point steps 4 0 0 turn 90\n"
                                   "pose Volume 2d:tower -2 0 0\n"
                                   "point -4 0 -3\npoint 0 0 -3\npoint 0 0 3\npoint -4 0 3\n"
                                   "pose Volume 2d:quay 4 0 0\n"
                                   "point 2 0 -3\npoint 6 0 -3\npoint 6 0 3\npoint 2 0 3\n"
                                   "pose Camera 2d>tower.cam -2 1.5 -3\n"
                                   "pose Camera 2d>quay.cam 4 1.5 -3\n";

class ModelScriptCameraAreaTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(resources.ready());
        host.waypoints = resources.waypoints();
        objects.setHost(&host);
        objects.setLightSets(resources.get());
        objects.setSceneData(resources.scenes(), resources.skies(), nullptr);
        scene = objects.scene(objects.createScene("quay"));
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->initialize());
        keeper = scene->findModel("keeper");
        ASSERT_NE(keeper, nullptr);
        scene->setMainCharacter(keeper);
        registerModelScript(lua.L(), &scriptHost);
        bind::Module(lua.L()).function("model", [this](const char* name) { return scene->findModel(name); },
            "The scene's model of that name.");
        ASSERT_EQ(lua.run("keeper = model('keeper')"), "");
    }
    void TearDown() override { (void)scene->release(); }

    ScopedLogger log;
    test::FakeSceneHost host;
    test::SceneResources resources{{"quay"}, {}, {{"quay", QUAY_SCENE_SOURCE}}, {{"quay", QUAY_WAYPOINTS}}};
    ObjectRepository objects;
    Scene* scene = nullptr;
    Scene* current = nullptr;
    SceneModelScriptHost scriptHost{[this] { return current; }, [] { return CurrentTime {}; }};
    test::LuaTestState lua;
    Model* keeper = nullptr;
};

TEST_F(ModelScriptCameraAreaTest, TeleportPlacesTheModelAheadOfTheWaypoint)
{
    current = scene;
    const struct {
        const char* script;
        Vector3 origin;
        Vector3 firstAxis;
    } cases[] = {
        {"return keeper:teleport('keeper_quay', 0)", {4.5f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.0f}},
        {"return keeper:teleport('keeper_quay', 1.5)", {6.0f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.0f}},
        {"return keeper:teleport('keeper_tower', -1)", {-3.5f, 0.0f, 0.5f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(lua.eval(c.script), "true");
        PoseMatrix pose;
        ASSERT_TRUE(keeper->getWorldPose(pose));
        EXPECT_NEAR(length(pose.origin - c.origin), 0.0f, 1e-5f);
        EXPECT_NEAR(length(pose.rotation.row[0] - c.firstAxis), 0.0f, 1e-5f);
    }
    // A turned waypoint: the distance runs along its own first axis, which
    // the model takes as its own.
    ASSERT_EQ(lua.eval("return keeper:teleport('steps', 2)"), "true");
    const PoseMatrix& steps = scene->findWaypoint("steps")->pose;
    ASSERT_GT(std::abs(steps.rotation.row[0].z), 0.99f) << "turned a quarter";
    PoseMatrix pose;
    ASSERT_TRUE(keeper->getWorldPose(pose));
    EXPECT_NEAR(length(pose.origin - (steps.origin + steps.rotation.row[0] * 2.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(length(pose.rotation.row[0] - steps.rotation.row[0]), 0.0f, 1e-5f);
}

TEST_F(ModelScriptCameraAreaTest, ATeleportWithoutAWaypointLeavesTheModelWhereItStands)
{
    current = scene;
    ASSERT_EQ(lua.eval("return keeper:teleport('keeper_tower', 0)"), "true");
    const struct {
        Scene* current;
        const char* script;
        const char* message;
    } cases[] = {
        {scene, "return keeper:teleport('', 1)", "Fail teleport object to empty destination: [keeper]->NULL"},
        {scene, "return keeper:teleport('nowhere', 1)",
            "Required waypoint with name [nowhere] to execute TELEPORT for object [keeper]"},
        {nullptr, "return keeper:teleport('keeper_quay', 1)",
            "Required waypoint with name [keeper_quay] to execute TELEPORT for object [keeper]"},
        {scene, "return keeper:teleport('keeper_quay', 0/0)",
            "Fail teleport object [keeper] to [keeper_quay]: the distance is not a number"},
        {scene, "return keeper:teleport('keeper_quay', math.huge)",
            "Fail teleport object [keeper] to [keeper_quay]: the distance is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        current = c.current;
        EXPECT_EQ(lua.eval(c.script), "false");
        EXPECT_EQ(log->lastText(), c.message);
        PoseMatrix pose;
        ASSERT_TRUE(keeper->getWorldPose(pose));
        EXPECT_NEAR(length(pose.origin - Vector3{-2.5f, 0.0f, 0.5f}), 0.0f, 1e-5f);
    }
}

TEST_F(ModelScriptCameraAreaTest, TheAutomaticCameraFollowsTheKeeperFromAreaToArea)
{
    current = scene;
    CameraCore* camera = scene->currentSceneCamera();
    ASSERT_NE(camera, nullptr);
    const struct {
        const char* mask;
        const char* waypoint;
        const char* inArea;
        const char* camera; // the automatic camera's choice after the call
        size_t signals; // "signal_area_camera_changed" queued so far
    } cases[] = {
        // The first choice is where the camera starts, no change.
        {"auto", "keeper_tower", "true", "2d>tower.cam", 0},
        {"auto", "keeper_quay", "true", "2d>quay.cam", 1},
        {"auto", "keeper_quay", "true", "2d>quay.cam", 1},
        // Out on the water the camera keeps the quay's camera.
        {"auto", "on_the_water", "false", "2d>quay.cam", 1},
        {"auto", "keeper_tower", "true", "2d>tower.cam", 2},
        // Only the areas of the mask count: "street" admits none of the two.
        {"street", "keeper_tower", "false", "2d>tower.cam", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " " + c.waypoint);
        host.mask = c.mask;
        ASSERT_EQ(lua.eval(std::string("return keeper:teleport('") + c.waypoint + "', 0)"), "true");
        EXPECT_EQ(lua.eval("return keeper:isInCameraArea()"), c.inArea);
        EXPECT_EQ(camera->autoCamera().current().name, c.camera);
        EXPECT_EQ(std::count(host.signals.begin(), host.signals.end(), "signal_area_camera_changed"),
            static_cast<std::ptrdiff_t>(c.signals));
    }
}

TEST_F(ModelScriptCameraAreaTest, WithoutACurrentSceneNoModelIsInACameraArea)
{
    current = scene;
    ASSERT_EQ(lua.eval("return keeper:teleport('keeper_tower', 0)"), "true");
    current = nullptr;
    EXPECT_EQ(lua.eval("return keeper:isInCameraArea()"), "false");
    EXPECT_EQ(host.signals, std::vector<std::string>{});
}

} // namespace
} // namespace kv
