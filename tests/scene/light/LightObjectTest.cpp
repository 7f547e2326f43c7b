// A light placed in a scene: its name, the volume, range and texture space
// its rebuild works out, when it must rebuild, the light set it binds, the
// colours and shader constants it gives a material, and its saved record.
#include "core/resource/ResourceGame.h"
#include "core/resource/kinds/LightSet.h"
#include "core/resource/kinds/LightSetLibrary.h"
#include "core/stream/MemoryStream.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"
#include "core/script/LuaTestState.h"
#include "core/script/bind/Module.h"
#include "scene/Light.h"
#include "scene/LightScript.h"
#include "scene/ObjectRepository.h"
#include "scene/kinds/LightDataManager.h"
#include "scene/light/KvLightDirect.h"
#include "scene/light/KvLightPoint.h"
#include "support/SceneResources.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace kv {
namespace {

// The scene a light stands in: a time of day, a library, an optional camera.
class FakeLightScene final : public LightEnvironment {
public:
    // The library is borrowed and may be null, in which case no request finds a light set. It must
    // outlive the scene.
    explicit FakeLightScene(LightSetLibrary* library) : library_(library) {}
    int32_t lightTimeOfDay() const override { return timeOfDay; }
    const LightSet* requestLightSet(const std::string& name) override
    {
        return library_ ? library_->request(name, true) : nullptr;
    }
    bool parentModelLightSet(const Light&, std::string& out) override
    {
        // The name is written even when the answer is false, so a light that ignored the answer
        // would bind the parent's set and be caught.
        out = parentSet;
        return parentIsModel;
    }
    bool hollywoodCamera(Vector3& out) const override
    {
        // Without a camera the caller's vector stays as it was; only the returned flag tells the
        // two cases apart.
        if (camera)
            out = *camera;
        return camera.has_value();
    }

    // This picks one of the four light set names a light stores: 1 takes the second name, which
    // the tests fill with "hall".
    int32_t timeOfDay = 1;
    std::optional<Vector3> camera;
    bool parentIsModel = true;
    std::string parentSet;

private:
    LightSetLibrary* library_;
};

// Shared setup for the light tests. The scene is built from the pointer the sets give, so the sets
// have to be declared before it. The manager is made in SetUp, once the game has started, and as
// the last member it is destroyed first.
class LightObjectTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(game.start());
        ASSERT_TRUE(sets.ready());
        manager = std::make_unique<LightDataManager>(*game.context);
    }
    std::unique_ptr<Light> lightOf(const KvLight& stored, const std::string& name = "lamp")
    {
        // The entry is called "data." plus the light's name, which keeps the data of several
        // lights in one test apart and lets a test find an entry again by name.
        ResourceEntry* entry = manager->adoptLight(("data." + name).c_str(), stored);
        EXPECT_NE(entry, nullptr);
        std::unique_ptr<Light> light = Light::create(*entry, name, 1, false);
        EXPECT_NE(light, nullptr);
        // The environment is set before the light is returned, since placing and rebuilding ask it
        // for the time of day, the parent's set and the camera.
        light->setEnvironment(&scene);
        return light;
    }
    // A light without data in its entry.
    std::unique_ptr<Light> unloadedLight(const std::string& name)
    {
        // The entry is found or created by name only. No stored light is adopted into it, so the
        // light made from it has nothing to validate against.
        ResourceEntry* entry = manager->findOrCreate(("data." + name).c_str(), true);
        EXPECT_NE(entry, nullptr);
        auto light = Light::create(*entry, name, 1, false);
        light->setEnvironment(&scene);
        return light;
    }
    // Counts log records whose whole text equals the given one, so tests can tell one report from
    // a repeated one. Clearing the log starts the count again.
    int32_t count(const std::string& text)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < game.log->recordCount(); ++i)
            n += game.log->record(i).text == text ? 1 : 0;
        return n;
    }
    // Rebuilds a light from its own loaded data, which must be present because the pointer is
    // dereferenced.
    static void rebuilt(Light& light) { light.rebuild(*light.data()); }

    test::ResourceGame game;
    test::SceneResources sets {{}, {"hall", "hall_night"}};
    FakeLightScene scene {sets.get()};
    std::unique_ptr<LightDataManager> manager;
};

TEST_F(LightObjectTest, RenamingKeepsNamesUniqueInTheScene)
{
    KvLight_POINT stored;
    auto lamp = lightOf(stored, "lamp");
    auto torch = lightOf(stored, "torch");
    // The rows run in order on the same lamp, so each starts from the name the row before left.
    // The last row gives the lamp itself as the holder of "beacon", and a light's own name is no
    // clash.
    const struct {
        const char* to;
        const Light* holder;
        bool renamed;
        const char* name;
    } cases[] = {
        {"lamp", nullptr, true, "lamp"},
        // The scene finds the torch under that name: the lamp keeps its own.
        {"torch", torch.get(), false, "lamp"},
        {"beacon", nullptr, true, "beacon"},
        {"beacon", lamp.get(), true, "beacon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        game.log->clear();
        EXPECT_EQ(lamp->rename(c.to, c.holder), c.renamed);
        EXPECT_EQ(lamp->name(), c.name);
        // Only the refused row may log the clash. The log is cleared at the start of each pass, so
        // the count belongs to that row.
        EXPECT_EQ(count("Light with name [torch] already exist in this scene"), c.renamed ? 0 : 1);
    }
    EXPECT_EQ(lamp->GameObject::name(), "data.lamp") << "the repository keeps the data's name";
}

TEST_F(LightObjectTest, ALightMustHaveANameToValidate)
{
    KvLight_POINT stored;
    EXPECT_TRUE(lightOf(stored, "lamp")->validate());
    ResourceEntry* entry = manager->adoptLight("data.loaded", stored);
    // The last argument makes the light for loading: the given name is ignored and stays empty
    // until a record is read, and so validation fails.
    auto loading = Light::create(*entry, "ignored", 1, true);
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->name(), "");
    EXPECT_FALSE(loading->validate());
    EXPECT_EQ(count("Fail to validate light: Light must have a name"), 1);
}

TEST_F(LightObjectTest, TheRebuildSizesTheVolumeAndRangeFromDataAndScale)
{
    // For a point light the largest scale axis counts: radius 4 with scale (1, 2, 3) gives 4 x 3 =
    // 12 and an inverse range of 1/12. For a direct light the inverse range comes from the
    // distance alone: 1/10, although the scale is 2.
    const struct {
        const char* what;
        int32_t kind;
        float radius;
        float distance;
        Vector3 scale;
        float inverseRange;
        Vector3 halfSizes;
    } cases[] = {
        {"point", KvLight::KIND_POINT, 4.0f, 0.0f, {1, 2, 3}, 1.0f / 12.0f, {12, 12, 12}},
        {"direct ignores scale", KvLight::KIND_DIRECT, 1.0f, 10.0f, {2, 2, 2}, 0.1f, {2, 2, 10}},
        // A zero divisor reaches nothing rather than dividing by zero.
        {"point of no radius", KvLight::KIND_POINT, 0.0f, 0.0f, {1, 1, 1}, 0.0f, {0, 0, 0}},
        {"direct of no reach", KvLight::KIND_DIRECT, 0.0f, 0.0f, {1, 1, 1}, 0.0f, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<KvLight> stored = KvLight::create(c.kind);
        stored->setRadius(c.radius);
        stored->setDistance(c.distance);
        auto light = lightOf(*stored, c.what);
        // The scale is set directly and takes effect only through the rebuild that follows.
        light->scale = c.scale;
        rebuilt(*light);
        EXPECT_FLOAT_EQ(light->inverseRange(), c.inverseRange);
        ASSERT_NE(light->volume, nullptr);
        // A point light's volume is a sphere, so its one radius is compared with the x entry; the
        // three entries of such a row are equal.
        if (c.kind == KvLight::KIND_POINT) {
            EXPECT_FLOAT_EQ(light->volume->radius(), c.halfSizes.x);
        } else {
            // Casting to a reference throws if the volume is not a box, so a wrong kind of volume
            // fails the test instead of being read as one.
            const auto& box = dynamic_cast<const IntersectionOBBox&>(*light->volume);
            EXPECT_EQ(box.box.halfExtents, c.halfSizes);
            // It reaches forward from the light's origin.
            EXPECT_EQ(box.pose().origin, (Vector3 {0, 0, c.halfSizes.z}));
        }
        // The rows with zero radius or distance are the reason for this check: a division by zero
        // would leave infinities or NaN in the texture space and go unnoticed until drawing.
        for (const Vector3& row : light->textureSpace().rotation.row)
            EXPECT_TRUE(std::isfinite(row.x) && std::isfinite(row.y) && std::isfinite(row.z));
        // The rebuild clears the dirty mark, which the tests of dirtiness rely on for their
        // starting point.
        EXPECT_FALSE(light->dirty());
    }
}

TEST_F(LightObjectTest, MovingOrShowingAShownLightMakesItDirty)
{
    KvLight_POINT stored;
    // Moving marks only a shown light. A hidden one stays clean when moved and becomes dirty when
    // shown again, so the rebuild it skipped is made up for then. Relighting marks it even while
    // hidden.
    const struct {
        const char* what;
        void (*act)(Light&);
        bool dirty;
    } cases[] = {
        {"moved", [](Light& l) { l.setWorldPose(PoseMatrix::translation({1, 0, 0})); }, true},
        {"hidden", [](Light& l) { l.hide(); }, false},
        {"hidden then moved", [](Light& l) { l.hide(); l.setWorldPose(PoseMatrix::identity()); }, false},
        {"hidden then shown", [](Light& l) { l.hide(); l.show(); }, true},
        {"relit while hidden", [](Light& l) { l.hide(); (void)l.relight(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto light = lightOf(stored, c.what);
        rebuilt(*light);
        // The light must be clean before the action, or a dirty mark left from creation would pass
        // for the action's effect.
        ASSERT_FALSE(light->dirty());
        c.act(*light);
        EXPECT_EQ(light->dirty(), c.dirty);
    }
}

TEST_F(LightObjectTest, PlacingTakesScaleFromTheAxesAndKeepsThemNormalised)
{
    KvLight_POINT stored;
    // The second name is the one for the scene's default time of day, 1.
    stored.lightSetNames = {"", "hall", "", ""};
    auto light = lightOf(stored);
    PoseMatrix placement = PoseMatrix::translation({3, 4, 5});
    placement.rotation.row[1] = {0, 2, 0};
    placement.rotation.row[2] = {0, 0, 3};
    // Placing does three things in one call: it takes the scale from the lengths of the axes,
    // stores the axes at unit length, and binds the light set. Row 2 of (0, 0, 3) becomes scale 3
    // and axis (0, 0, 1).
    light->place(placement);
    EXPECT_EQ(light->scale, (Vector3 {1, 2, 3}));
    EXPECT_EQ(light->pose().rotation.row[2], (Vector3 {0, 0, 1}));
    EXPECT_EQ(light->pose().origin, (Vector3 {3, 4, 5}));
    // No rebuild has run here, so the light set can only have been bound by the placing itself.
    ASSERT_NE(light->lightSet, nullptr);
    EXPECT_EQ(light->lightSet->nameView(), "hall");
}

TEST_F(LightObjectTest, TheRebuildBindsTheLightSetOfTheTimeOfDayOrOfTheParentModel)
{
    // A parent decides before the time of day does. In the "parent model" row the time is 0, whose
    // name "cellar" is unknown, yet nothing is logged because that name is not looked up. With a
    // parent that is not a model the light binds nothing and does not fall back to "hall".
    const struct {
        const char* what;
        int32_t timeOfDay;
        bool parented;
        bool parentIsModel;
        const char* expected;
        const char* message;
    } cases[] = {
        {"day", 1, false, false, "hall", nullptr},
        {"night", 3, false, false, "hall_night", nullptr},
        {"evening names nothing", 2, false, false, nullptr, nullptr},
        {"morning names an unknown set", 0, false, false, nullptr, "Invalid lightset [cellar] in light [lamp]"},
        {"parent model", 0, true, true, "hall_night", nullptr},
        {"parent is not a model", 1, true, false, nullptr, nullptr},
    };
    KvLight_POINT stored;
    // The names are indexed by time of day: 0 "cellar", 1 "hall", 2 empty, 3 "hall_night". The
    // fixture's library knows the two halls only, and an empty name is passed over without a
    // report.
    stored.lightSetNames = {"cellar", "hall", "", "hall_night"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game.log->clear();
        scene.timeOfDay = c.timeOfDay;
        scene.parentIsModel = c.parentIsModel;
        // Set for each row, parented or not, so a light without a parent that asked for the
        // parent's set would show "hall_night" by mistake.
        scene.parentSet = "hall_night";
        auto light = lightOf(stored, "lamp");
        // Any link that is not empty marks the light as parented. No object 7 exists; the fake
        // scene answers for the parent.
        if (c.parented)
            light->parentLink.parent = GameObjectLink(7);
        light->bindLightSet(stored);
        // An unbound set is compared as an empty string, so one check serves both outcomes.
        EXPECT_EQ(light->lightSet ? std::string(light->lightSet->nameView()) : "", c.expected ? c.expected : "");
        if (c.message) {
            EXPECT_EQ(count(c.message), 1);
        }
        // The link is emptied before the light is destroyed at the end of the pass, as no object
        // stands behind it.
        light->parentLink.parent = GameObjectLink();
    }
}

TEST_F(LightObjectTest, ALightWithoutLoadedDataIsRefusedAfterOneReport)
{
    auto light = unloadedLight("ghost");
    EXPECT_TRUE(light->shown());
    EXPECT_EQ(light->pose(), PoseMatrix::identity());
    LitMaterial material;
    LightShaderConstants constants;
    std::array<float, 3> fill {};
    // The next three calls each need the data and are each refused, but the validation report
    // appears once and not three times.
    EXPECT_EQ(light->dataForMaterial(0), nullptr);
    EXPECT_FALSE(light->setupShaderLight(material, PoseMatrix::identity(), 0, constants));
    light->addFillColor(material, 0.5f, fill);
    // The fill colour is an accumulator; a refused light must leave it exactly as it was.
    EXPECT_EQ(fill, (std::array<float, 3> {}));
    EXPECT_EQ(count("Can't validate light: resource not loaded at this time"), 1);
    // The push is refused with a message of its own, separate from the validation report counted
    // above.
    EXPECT_FALSE(light->push());
    EXPECT_EQ(count("Can't push light [ghost]: Load light data first"), 1);
    (void)light->pop();
}

TEST_F(LightObjectTest, AMaterialIsLitOnlyByALightOfItsPlace)
{
    // Place 0 is lit by exterior lights and place 1 by interior ones; a light for both answers
    // either.
    const struct {
        int32_t lights;
        int32_t place;
        bool lit;
    } cases[] = {
        {KvLight::MATERIAL_EXTERIOR, 0, true},
        {KvLight::MATERIAL_EXTERIOR, 1, false},
        {KvLight::MATERIAL_INTERIOR, 1, true},
        {KvLight::MATERIAL_BOTH, 0, true},
        {KvLight::MATERIAL_BOTH, 1, true},
    };
    for (const auto& c : cases) {
        KvLight_POINT stored;
        stored.material = c.lights;
        // The class is part of the name, so rows with the same class adopt equal data under the
        // same entry name.
        auto light = lightOf(stored, "lamp" + std::to_string(c.lights));
        EXPECT_EQ(light->dataForMaterial(c.place) != nullptr, c.lit) << c.lights << " " << c.place;
    }
}

TEST_F(LightObjectTest, AHollywoodLightStandsForThreeDimmerLightsRoundTheCamera)
{
    KvLight_POINT stored;
    stored.mode = KvLight::MODE_HOLLYWOOD;
    stored.diffuse = {1.0f, 0.5f, 0.25f};
    auto light = lightOf(stored);
    light->setWorldPose(PoseMatrix::translation({10, 4, 0}));
    rebuilt(*light);
    LitMaterial material;
    // Each instance scales the stored colour by its own factor. The green channel is checked: 0.5
    // times the factor, with the material's default colour leaving it unchanged.
    for (int32_t instance = 0; instance < Light::INSTANCES; ++instance) {
        const float factor = Light::HOLLYWOOD_FACTORS[static_cast<size_t>(instance)];
        // Turning about the camera needs a camera; without one all the instances fall together at
        // the light's own pose, while the dimming still applies.
        EXPECT_EQ(light->effectivePose(instance), light->pose()) << "no camera: its own pose";
        const std::array<float, 3> diffuse = light->diffuseFor(material, instance, stored);
        EXPECT_FLOAT_EQ(diffuse[1], 0.5f * factor);
    }
    scene.camera = Vector3 {0, 2, 0};
    // The first instance stays where the light is, even with a camera.
    EXPECT_EQ(light->effectivePose(0).origin, (Vector3 {10, 4, 0}));
    // The light is 10 from the camera on the level and 2 above it. A turn of 120 degrees gives x =
    // 10 x cos 120 = -5 and z = 10 x sin 120 = 8.660254 in size.
    const Vector3 second = light->effectivePose(1).origin;
    const Vector3 third = light->effectivePose(2).origin;
    // A third of a turn round the camera each, the second one lowered.
    EXPECT_NEAR(second.x, -5.0f, 1e-4f);
    // The sign of z is left open for the second light, but the third must have the opposite one,
    // so the two cannot share a side.
    EXPECT_NEAR(std::abs(second.z), 8.660254f, 1e-4f);
    // The second light keeps a fifth of its height above the camera: 2 + 0.2 x (4 - 2) = 2.4. The
    // third stands level with the camera at 2.
    EXPECT_NEAR(second.y, 2.0f + 0.2f * 2.0f, 1e-4f);
    EXPECT_NEAR(third.x, -5.0f, 1e-4f);
    EXPECT_NEAR(third.z, -second.z, 1e-4f);
    EXPECT_FLOAT_EQ(third.y, 2.0f);
}

TEST_F(LightObjectTest, ShaderConstantsAreInTheModelsSpaceLessTheFill)
{
    KvLight_DIRECT stored;
    stored.setRadius(1.0f);
    stored.setDistance(10.0f);
    stored.diffuse = {1.0f, 1.0f, 1.0f};
    auto light = lightOf(stored);
    light->setWorldPose(PoseMatrix::translation({5, 0, 0}));
    rebuilt(*light);
    LitMaterial material;
    material.diffuse = {0.5f, 0.5f, 0.5f};
    material.fill = {0.125f, 0.0f, 0.0f};
    // The model stands at (2, 0, 0).
    const PoseMatrix worldInverse = PoseMatrix::translation({-2, 0, 0});
    LightShaderConstants out;
    // The inverse of the model's pose takes the light from world to model space: 5 - 2 = 3 on x.
    // The direction is unchanged, since the model is not turned.
    ASSERT_TRUE(light->setupShaderLight(material, worldInverse, 0, out));
    EXPECT_EQ(out.objectSpaceLightPos, (Vector3 {3, 0, 0}));
    EXPECT_EQ(out.lightDirection, (Vector3 {0, 0, 1}));
    // For a direct light the inverse radius comes from the distance, 1/10, and not from the stored
    // radius of 1.
    EXPECT_FLOAT_EQ(out.invLightRadius[0], 0.1f);
    // Light colour times material colour, less the fill: 1 x 0.5 - 0.125 = 0.375 for red. Green
    // has no fill to take off and stays at 0.5. The fill is added to the material separately, so
    // leaving it in would count it twice.
    EXPECT_FLOAT_EQ(out.colorDiffuse[0], 0.375f);
    EXPECT_FLOAT_EQ(out.colorDiffuse[1], 0.5f);
    // The box's cross-section maps onto 0..1, its length onto 0..1.
    const Vector3 corner = out.lightTransform.transformPoint({2, -1, 0});
    // In model space the light is at x 3 with radius 1, so its cross-section runs from (2, -1) to
    // (4, 1) and its length from 0 to 10. The two opposite corners must land on 0 and 1.
    const Vector3 far = out.lightTransform.transformPoint({4, 1, 10});
    EXPECT_NEAR(corner.x, 0.0f, 1e-5f);
    EXPECT_NEAR(corner.y, 0.0f, 1e-5f);
    EXPECT_NEAR(far.x, 1.0f, 1e-5f);
    EXPECT_NEAR(far.y, 1.0f, 1e-5f);
    EXPECT_NEAR(far.z, 1.0f, 1e-5f);
    // Model drawing reads the same light.
    EXPECT_EQ(light->element().position, (Vector3 {5, 0, 0}));
    EXPECT_FALSE(light->element().isPointLight());
    // The element's radius is the direct light's reach of 10, in step with the inverse radius
    // above.
    EXPECT_FLOAT_EQ(light->element().radius, 10.0f);
}

TEST_F(LightObjectTest, TheSavedRecordComesBackUnregistered)
{
    KvLight_POINT stored;
    stored.setRadius(2.0f);
    stored.lightSetNames = {"", "hall", "", ""};
    auto light = lightOf(stored);
    // Placing before the save binds "hall", so the record has a light set name to bring back.
    light->place(PoseMatrix::translation({1, 2, 3}));
    light->diffuseScale = 0.5f;
    // The light is saved while pushed and registered, which is what makes the check on the loaded
    // light's registration below mean something.
    ASSERT_TRUE(light->push());
    rebuilt(*light);
    MemoryStream saved;
    const int32_t written = light->write(saved);
    ASSERT_GT(written, 0);
    // Writing leaves the stream at its end, so it is rewound before reading.
    saved.setPosition(0);
    ResourceEntry* entry = manager->findOrCreate("data.lamp", true);
    // Made for loading with an empty name, so the name checked below can only come from the
    // record. Both lights share the entry and its data.
    auto loaded = Light::create(*entry, "", 1, true);
    loaded->setEnvironment(&scene);
    // The read returns the number of bytes it took, which must match what was written or a
    // following record would start at the wrong place.
    EXPECT_EQ(loaded->read(saved), written);
    EXPECT_EQ(loaded->name(), "lamp");
    EXPECT_EQ(loaded->pose(), light->pose());
    EXPECT_EQ(loaded->textureSpace(), light->textureSpace());
    EXPECT_FLOAT_EQ(loaded->diffuseScale, 0.5f);
    EXPECT_FLOAT_EQ(loaded->volume->radius(), 2.0f);
    ASSERT_NE(loaded->lightSet, nullptr);
    EXPECT_EQ(loaded->lightSet->nameView(), "hall");
    // Registration belongs to a live light in a scene and is not restored by the record, even
    // though the saved light was registered.
    EXPECT_FALSE(loaded->registered());
    EXPECT_TRUE(loaded->push()) << "push registers it again";
    EXPECT_TRUE(loaded->pop());
    EXPECT_TRUE(light->pop());
}

TEST_F(LightObjectTest, StoredNamesLongerThanTheirFieldsAreRefused)
{
    KvLight_POINT stored;
    stored.lightSetNames = {"", "hall", "", ""};
    auto light = lightOf(stored);
    light->place(PoseMatrix::identity());
    MemoryStream saved;
    const int32_t written = light->write(saved);
    ASSERT_GT(written, 0);
    // One good record is kept as bytes and copied for each row, so the change in one row does not
    // carry into the next.
    const std::string bytes = test::contentsOf(saved);
    // The name's two-byte count sits at 4, behind the four-byte flag word. The light set name has
    // a one-byte count followed by the four letters of "hall", so it lies 5 bytes before the end.
    const struct {
        const char* what;
        // Where the byte count lies: the name's follows the flag word; the
        // light set's "hall" ends the record.
        int32_t at;
        int32_t width;
    } cases[] = {
        {"name", 4, 2},
        {"light set", written - 5, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStream broken;
        ASSERT_EQ(broken.write(bytes.data(), static_cast<int32_t>(bytes.size())), written);
        const uint16_t tooLong = 128;
        broken.setPosition(c.at);
        // Only the first c.width bytes are written. With the low byte first, as on x86, the
        // one-byte count also becomes 128.
        ASSERT_EQ(broken.write(&tooLong, c.width), c.width);
        broken.setPosition(0);
        auto loaded = Light::create(*manager->findOrCreate("data.lamp", true), "", 1, true);
        EXPECT_EQ(loaded->read(broken), -1);
        // The name comes early in the record and the light set last. In the second row the name
        // has been read by the time the count is refused, yet it stays empty: a failed read leaves
        // the light as it was.
        EXPECT_EQ(loaded->name(), "");
        EXPECT_EQ(loaded->lightSet, nullptr);
    }
}

TEST_F(LightObjectTest, ScriptsHideAndShowALightThroughItsLink)
{
    ObjectRepository objects;
    KvLight_POINT stored;
    ResourceEntry* entry = manager->adoptLight("data.lamp", stored);
    std::unique_ptr<GameObject> made = Light::create(*entry, "lamp", 1, false);
    // Taken before the owning pointer is handed to the repository, and usable only until the
    // object is destroyed below.
    Light* light = static_cast<Light*>(made.get());
    const int32_t link = objects.allocate(made);
    ASSERT_NE(link, 0);
    test::LuaTestState lua;
    registerLightScript(lua.L(), objects);
    // The script function captures the link and not the pointer, and asks whether the object is
    // still alive at each call, so it gives nil instead of a pointer to a destroyed light.
    bind::Module(lua.L()).function("lamp", [&objects, link]() -> Light* {
        return objects.alive(link) ? static_cast<Light*>(objects.object(link)) : nullptr;
    }, "The lamp.");
    // The light is kept in a Lua global, so later snippets and the last check use the same held
    // value and do not fetch it again. An empty answer means the snippet ran without error.
    ASSERT_EQ(lua.run("held = lamp()"), "");
    const struct {
        const char* code;
        const char* answer;
        bool shown;
        bool dirty;
    } cases[] = {
        {"return held:classof()", "Light", true, false},
        {"held:hide() return 1", "1", false, false},
        {"held:show() return 2", "2", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Rebuilding clears the dirty mark before each snippet, while being shown or hidden
        // carries over: the show in the last row acts on the light hidden by the row before.
        rebuilt(*light);
        EXPECT_EQ(lua.eval(c.code), c.answer);
        EXPECT_EQ(light->shown(), c.shown);
        EXPECT_EQ(light->dirty(), c.dirty);
    }
    objects.destroy(link);
    // The script still holds its value after the object is gone. Calling a method through it has
    // to be caught by the link and reported as an error; the raw light pointer above must not be
    // used from here on.
    EXPECT_NE(lua.eval("held:show() return 3").find("error"), std::string::npos) << "a gone light is a script error";
}

} // namespace
} // namespace kv
