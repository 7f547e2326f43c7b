// A light's data has its textures loaded at the first push of any light
// made from it and let go when the last of them is popped; a refused load
// refuses the push.
#include "core/resource/ResourceGame.h"
#include "core/resource/ResourceSlot.h"
#include "scene/Light.h"
#include "scene/kinds/LightDataManager.h"
#include "scene/light/KvLightPoint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kv {
namespace {

// A scene that counts the loads it is asked for and may refuse them.
class CountingLightScene final : public LightEnvironment {
public:
    int32_t lightTimeOfDay() const override { return 1; }
    const LightSet* requestLightSet(const std::string&) override { return nullptr; }
    bool parentModelLightSet(const Light&, std::string&) override { return false; }
    bool hollywoodCamera(Vector3&) const override { return false; }
    bool allocateLightData(KvLight&) override
    {
        // Counted before the answer is given, so a refused load counts as well.
        ++loads;
        return loadable;
    }

    int32_t loads = 0;
    // Turned off by a test before the push to make the load fail.
    bool loadable = true;
};

class LightPushTexturesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game.start());
        manager = std::make_unique<LightDataManager>(*game.context);
        // One entry is adopted for the whole test, and each light made by the helper shares it.
        // That sharing is what lets the tests see whether loading is done per data or per light.
        entry = manager->adoptLight("data.lamp", KvLight_POINT {});
        ASSERT_NE(entry, nullptr);
    }
    std::unique_ptr<Light> lightNamed(const std::string& name)
    {
        // Only the light's name differs between calls; the entry, and so the textures, are the
        // same.
        std::unique_ptr<Light> light = Light::create(*entry, name, 1, false);
        EXPECT_NE(light, nullptr);
        if (light)
            light->setEnvironment(&scene);
        return light;
    }

    test::ResourceGame game;
    std::unique_ptr<LightDataManager> manager;
    ResourceEntry* entry = nullptr;
    CountingLightScene scene;
};

TEST_F(LightPushTexturesTest, TheFirstPushLoadsAndTheLastPopLetsGo)
{
    std::unique_ptr<Light> first = lightNamed("first");
    std::unique_ptr<Light> second = lightNamed("second");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->push());
    EXPECT_TRUE(second->push());
    // The second push finds the data already allocated and does not ask the scene again.
    EXPECT_EQ(scene.loads, 1) << "one load for every light of the data";
    EXPECT_TRUE(entry->slot().has(SLOT_ALLOCATED));
    EXPECT_TRUE(first->pop());
    // Two pushes need two pops. Letting go at the first pop would take the textures from a light
    // that is still pushed.
    EXPECT_TRUE(entry->slot().has(SLOT_ALLOCATED)) << "the second light still draws with them";
    EXPECT_TRUE(second->pop());
    EXPECT_FALSE(entry->slot().has(SLOT_ALLOCATED));
    EXPECT_TRUE(first->push());
    // The slot was released by the last pop, so a new push starts over with a second load.
    EXPECT_EQ(scene.loads, 2) << "loaded again after they were let go";
    EXPECT_TRUE(first->pop());
}

TEST_F(LightPushTexturesTest, ARefusedLoadRefusesThePush)
{
    // Must be set before the push, which is where the scene is asked for the load.
    scene.loadable = false;
    std::unique_ptr<Light> light = lightNamed("lamp");
    ASSERT_TRUE(light);
    EXPECT_FALSE(light->push());
    EXPECT_EQ(game.log->lastText(), "Can't push light [lamp]: Load light data first");
    // The pushed flag stays clear after the refusal, although the registration done in the same
    // call remains.
    EXPECT_FALSE(light->flags() & Light::FLAG_PUSHED);
    EXPECT_TRUE(light->registered()) << "registered all the same, as a refused registration goes on";
    // The pop succeeds for a light that is registered but not pushed, so a refused push can still
    // be followed by the usual pop.
    EXPECT_TRUE(light->pop());
}

} // namespace
} // namespace kv
