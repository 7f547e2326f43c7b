// A scene light as model drawing reads it: the fixed-function light it
// stores for a material, refused for a material of a class it does not
// light, and the material classes its record carries after a rebuild.
#include "core/resource/ResourceGame.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/resource/material/Material.h"
#include "scene/Light.h"
#include "scene/kinds/LightDataManager.h"
#include "scene/light/FfpLightSettings.h"
#include "scene/light/KvLightPoint.h"

#include <gtest/gtest.h>

#include <memory>

namespace kv {
namespace {

// These tests pin down what a scene light hands to model drawing. The fixture starts a resource
// game, adopts stored light data into a manager entry and builds a Light on it. Each test then
// takes the light's element and either stores it into the device state cache for a material of a
// chosen light group or asks which groups it lights. The cache and the material are shared within
// a test, so a slot filled by one call is still seen by the next check.
class LightElementTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game.start());
        manager = std::make_unique<LightDataManager>(*game.context);
    }
    std::unique_ptr<Light> lightOf(const KvLight& stored)
    {
        // The data is registered under one fixed entry name, so a second light in the same test
        // needs a new manager. A null entry is reported and gives a null light, which callers stop
        // on with their own ASSERT.
        ResourceEntry* entry = manager->adoptLight("data.lamp", stored);
        EXPECT_NE(entry, nullptr);
        std::unique_ptr<Light> light = entry ? Light::create(*entry, "lamp", 1, false) : nullptr;
        EXPECT_NE(light, nullptr);
        return light;
    }
    const Material& materialOfGroup(int32_t group)
    {
        // The one fixture material is changed and returned by reference, so a later call also
        // changes what an earlier caller still holds.
        material.info.lightGroup = group;
        return material;
    }

    test::ResourceGame game;
    std::unique_ptr<LightDataManager> manager;
    DXStreamDeclarations declarations;
    // Declared after the declarations because members are built in this order and the cache takes
    // them in its constructor.
    DeviceStateCache cache {declarations};
    Material material;
};

TEST_F(LightElementTest, TheFixedFunctionLightStandsAtThePoseAlongItsThirdAxisInItsSlot)
{
    KvLight_POINT stored;
    stored.diffuse = {0.4f, 0.6f, 0.8f};
    stored.material = KvLight::MATERIAL_EXTERIOR;
    stored.setRadius(2.0f);
    std::unique_ptr<Light> light = lightOf(stored);
    ASSERT_NE(light, nullptr);
    PoseMatrix pose = PoseMatrix::translation({1.0f, 2.0f, 3.0f});
    // Rows 1 and 2 turn the pose a quarter about the x axis, so the third axis is (0, -1, 0) and
    // not the default (0, 0, 1). An untransformed direction would therefore fail below.
    pose.rotation.row[1] = {0.0f, 0.0f, 1.0f};
    pose.rotation.row[2] = {0.0f, -1.0f, 0.0f};
    light->setWorldPose(pose);

    const ElementLight& element = light->element();
    ASSERT_TRUE(element.setFixedFunctionLight(cache, materialOfGroup(0), 2));
    EXPECT_TRUE(cache.pendingLightEnabled(2));
    EXPECT_FALSE(cache.pendingLightEnabled(0));
    const platform::GfxLight& fixed = cache.pendingLight(2);
    EXPECT_EQ(fixed.type, platform::GFX_LIGHT_POINT);
    EXPECT_EQ(fixed.position, (platform::GfxVector3 {1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(fixed.direction, (platform::GfxVector3 {0.0f, -1.0f, 0.0f}));
    // Diffuse colour x the surface's (white) x 0.5 x fpp_diffuse_mult.
    const float scale = 0.5f * ffpLightSettings().diffuseMult;
    EXPECT_FLOAT_EQ(fixed.diffuse.r, 0.4f * scale);
    EXPECT_FLOAT_EQ(fixed.diffuse.g, 0.6f * scale);
    EXPECT_FLOAT_EQ(fixed.diffuse.b, 0.8f * scale);
    EXPECT_FLOAT_EQ(fixed.falloff, 1.0f);
    // The stored radius of 2 does not become the range: this light was not marked as ranged.
    EXPECT_FLOAT_EQ(fixed.range, KvLight::UNRANGED);
}

TEST_F(LightElementTest, ALightOfAnotherMaterialClassStoresNothing)
{
    KvLight_POINT stored;
    stored.material = KvLight::MATERIAL_INTERIOR;
    std::unique_ptr<Light> light = lightOf(stored);
    ASSERT_NE(light, nullptr);
    EXPECT_FALSE(light->element().setFixedFunctionLight(cache, materialOfGroup(0), 0));
    EXPECT_FALSE(cache.pendingLightEnabled(0));
    // The same light and the same slot are tried again with group 1, which shows that the refusal
    // came from the group alone and left the slot usable.
    EXPECT_TRUE(light->element().setFixedFunctionLight(cache, materialOfGroup(1), 0));
    EXPECT_TRUE(cache.pendingLightEnabled(0));
}

TEST_F(LightElementTest, TheRebuiltRecordCarriesTheMaterialClassesItLights)
{
    const struct {
        int32_t material;
        bool exterior;
        bool interior;
    } cases[] = {{KvLight::MATERIAL_EXTERIOR, true, false}, {KvLight::MATERIAL_INTERIOR, false, true},
        {KvLight::MATERIAL_BOTH, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.material);
        // Each pass adopts "data.lamp" afresh with another material class. The light of the pass
        // before is already destroyed here, so no light outlives the manager that holds its entry.
        manager = std::make_unique<LightDataManager>(*game.context);
        KvLight_POINT stored;
        stored.material = c.material;
        std::unique_ptr<Light> light = lightOf(stored);
        ASSERT_NE(light, nullptr);
        // The classes are read only after a rebuild from the light's own data.
        light->rebuild(*light->data());
        const ElementLight& element = light->element();
        EXPECT_EQ(element.lightsGroup(0), c.exterior);
        EXPECT_EQ(element.lightsGroup(1), c.interior);
        EXPECT_TRUE(element.lightsGroup(7)) << "a material of another class takes every light";
    }
}

} // namespace
} // namespace kv
