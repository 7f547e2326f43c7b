// The light set a model takes: in the 2D camera mode the camera area of the
// current screen, else the first light area whose box holds the model, else
// the scene's default; and areas that name a light set the library lacks.
#include "core/log/Logger.h"
#include "core/resource/kinds/LightSet.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/FakeSceneHost.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

IntersectionOBBox boxAround(const Vector3& centre, float half)
{
    IntersectionOBBox box;
    box.setPoseScaled(PoseMatrix::translation(centre), {half, half, half});
    return box;
}

class SceneLightAreasTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lights.ready());
        objects.setHost(&host);
        objects.setLightSets(lights.get());
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->initialize());
    }
    void TearDown() override
    {
        if (scene)
            (void)scene->release();
    }
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }
    static std::string nameOf(const LightSet* set) { return set ? std::string(set->nameView()) : "none"; }

    ScopedLogger log;
    test::SceneResources lights {{"harbour"}, {"harbour_gate", "harbour_yard", "harbour_chart", "harbour_dusk"}};
    test::FakeSceneHost host;
    ObjectRepository objects;
    Scene* scene = nullptr;
};

TEST_F(SceneLightAreasTest, AModelTakesTheLightSetOfTheAreaItStandsIn)
{
    SceneLightSets& sets = scene->lightSets();
    scene->setSkyLightMode(2);
    // The gate was made first; the yard overlaps it from x 2 to 4.
    for (int32_t mode = 0; mode < SceneLightSets::SLOT_COUNT; ++mode) {
        ASSERT_TRUE(sets.setAreaLightSet("gate", boxAround({0, 0, 0}, 4), mode, "harbour_gate"));
        ASSERT_TRUE(sets.setAreaLightSet("yard", boxAround({6, 0, 0}, 4), mode, "harbour_yard"));
    }
    ASSERT_TRUE(sets.setAreaLightSet("gate", boxAround({0, 0, 0}, 4), 2, "harbour_dusk"));
    ASSERT_TRUE(sets.setCameraLightSet("main", 1, "harbour_chart"));
    scene->actions().setSelectedName("main");
    const struct {
        const char* what;
        Vector3 point;
        int32_t mode;
        int32_t cameraMode;
        const char* expected;
        const char* message;
    } cases[] = {
        {"in the gate", {-2, 0, 0}, 1, 0, "harbour_gate", nullptr},
        {"where both overlap", {3, 0, 0}, 1, 0, "harbour_gate", nullptr},
        {"in the yard", {9, 0, 0}, 1, 0, "harbour_yard", nullptr},
        {"in no area", {0, 50, 0}, 1, 0, "harbour_default", nullptr},
        {"the sky's evening", {-2, 0, 0}, Scene::LIGHT_MODE_OF_SKY, 0, "harbour_dusk", nullptr},
        {"a mode beyond night", {-2, 0, 0}, 4, 0, "none", "Can't get lightset from trigger [gate]: mode out of bounds"},
        {"a mode before morning", {0, 50, 0}, -1, 0, "none", "Can't get default lightset: mode out of bounds"},
        // The camera area of the current screen "main" wins over any box.
        {"a 2D screen", {-2, 0, 0}, 1, Scene::CAMERA_MODE_2D, "harbour_chart", nullptr},
        {"a 2D screen without its set", {-2, 0, 0}, 0, Scene::CAMERA_MODE_2D, "none", nullptr},
        {"the player camera", {-2, 0, 0}, 1, 12, "harbour_gate", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log->clear();
        host.cameraMode = c.cameraMode;
        EXPECT_EQ(nameOf(scene->modelLightSet(c.point, c.mode)), c.expected);
        if (c.message) {
            EXPECT_TRUE(logged(c.message));
        }
    }
    EXPECT_EQ(sets.areaIndex("main"), 2);
    EXPECT_EQ(sets.areaIndex(""), -1);
    EXPECT_EQ(sets.areaAt(Vector3 {0, 50, 0}), nullptr) << "a camera area holds no model of the scene";
}

TEST_F(SceneLightAreasTest, AnUnknownLightSetIsNamedButNeverLinked)
{
    SceneLightSets& sets = scene->lightSets();
    EXPECT_FALSE(sets.setAreaLightSet("gate", boxAround({0, 0, 0}, 4), 1, "harbour_lost"));
    EXPECT_FALSE(scene->setCameraLightSet("main", 1, "harbour_lost"));
    EXPECT_TRUE(logged("Can't set camera [main] scene lightset to [harbour_lost]: LightSet not found"));
    EXPECT_FALSE(sets.relink());
    for (const char* area : {"gate", "main"}) {
        SCOPED_TRACE(area);
        const LightArea* found = sets.findArea(area);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->slots[1].name, "harbour_lost");
        EXPECT_EQ(found->slots[1].set, nullptr);
    }
    EXPECT_EQ(nameOf(scene->modelLightSet({0, 0, 0}, 1)), "none") << "no fallback to the default";
    // Renaming the slot to a known set links it again.
    ASSERT_TRUE(sets.setAreaLightSet("gate", boxAround({0, 0, 0}, 4), 1, "harbour_gate"));
    EXPECT_EQ(sets.areaCount(), 2) << "a name never makes two areas";
}

TEST(SceneTriggerLightAreasTest, ATriggersAreaStandsOnItsWaypointAndIsPlacedThereAgain)
{
    ScopedLogger log;
    test::SceneResources lights {{"harbour"}, {"harbour_gate"}, {{"harbour", test::HARBOUR_SCENE_SOURCE}}};
    ASSERT_TRUE(lights.ready());
    test::FakeSceneHost host;
    host.waypoints = lights.waypoints();
    ObjectRepository objects;
    objects.setHost(&host);
    objects.setLightSets(lights.get());
    objects.setSceneData(lights.scenes(), lights.skies(), nullptr);
    Scene* scene = objects.scene(objects.createScene("harbour"));
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->initialize());
    // The trigger "gate" stands two units to the right of the origin.
    ASSERT_TRUE(scene->setAreaLightSet("gate", 1, "harbour_gate"));
    const Vector3 atGate {2, 0, 0};
    EXPECT_EQ(scene->modelLightSet(atGate, 1), scene->lightSets().findArea("gate")->slots[1].set);
    EXPECT_EQ(scene->modelLightSet({10, 0, 0}, 1), scene->lightSets().defaultLightSet(1));
    // Moved away, then placed on its waypoint again.
    ASSERT_TRUE(scene->lightSets().setAreaLightSet("gate", LightArea::nowhere(), 1, "harbour_gate"));
    EXPECT_EQ(scene->modelLightSet(atGate, 1), scene->lightSets().defaultLightSet(1));
    scene->sceneFlags &= ~Scene::SCENE_LIGHTING_CHANGED;
    scene->lightSets().placeLightAreas();
    EXPECT_EQ(scene->modelLightSet(atGate, 1), scene->lightSets().findArea("gate")->slots[1].set);
    EXPECT_NE(scene->sceneFlags & Scene::SCENE_LIGHTING_CHANGED, 0u);
    // The waypoint set answers the point "start" by its name alone: a pose
    // that is no trigger has no box, and its area reaches nowhere.
    ASSERT_TRUE(scene->setAreaLightSet("start", 1, "harbour_gate"));
    EXPECT_EQ(scene->modelLightSet({0, 0, -1}, 1), scene->lightSets().defaultLightSet(1));
    (void)scene->release();
}

} // namespace
} // namespace kv
