// The lights that reach a model: in list order, pushed, bound to the
// model's light set and reaching its point (or touching an element's box),
// at most twice the first detail level's limit plus one; and the per-level
// limits read from the settings, which the scene's models draw by.
#include "core/log/Logger.h"
#include "core/resource/kinds/LightSet.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneModelHost.h"
#include "scene/FakeSceneHost.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// Fills the settings from INI text by way of a memory stream. A failed ASSERT leaves just this
// helper, so the failure is recorded but the calling test runs on. Empty text is fine: zero bytes
// are written and the parse must still give 0 or more.
void parseSettings(IniConfig& settings, const std::string& text)
{
    MemoryStream stream;
    ASSERT_EQ(stream.write(text.data(), static_cast<int32_t>(text.size())), static_cast<int32_t>(text.size()));
    // Writing and parsing share the stream's position, so it has to go back to the start or the
    // parser would not see the text just written.
    stream.setPosition(0);
    ASSERT_GE(settings.parse(stream, false), 0);
}

std::unique_ptr<Intersection> sphereVolume(const Vector3& centre, float radius)
{
    auto sphere = std::make_unique<IntersectionSphere>();
    sphere->setPoseUniform(PoseMatrix::translation(centre), radius);
    return sphere;
}

// Gives each test a fresh scene and two light sets, which serve only as two different addresses
// for lights to be bound to. Lights hold plain pointers to these sets, so the scene is released in
// TearDown, before the members go.
class SceneModelLightsTest : public testing::Test {
protected:
    void SetUp() override
    {
        objects.setHost(&host);
        sceneLink = objects.createScene("harbour");
        scene = objects.scene(sceneLink);
        ASSERT_NE(scene, nullptr);
    }
    void TearDown() override
    {
        // The scene is a plain pointer into the repository, so it is used here only while the
        // repository still reports its link alive.
        if (objects.alive(sceneLink))
            (void)scene->release();
    }
    // A light that reaches every model of the hall set.
    Light& addQualifying(const std::string& name)
    {
        // The volume is left unset. Such a light counts as reaching any point or box, and a test
        // narrows it by assigning a sphere afterwards.
        Light* light = scene->addLight("lantern", name);
        EXPECT_NE(light, nullptr);
        light->pushed = true;
        light->lightSet = &hall;
        return *light;
    }
    // Indexes follow the order in which the lights were added. The index must be below the number
    // of links, as nothing checks it here.
    GameObjectLink linkOf(int32_t index) const { return scene->lightLinks()[static_cast<size_t>(index)]; }

    ScopedLogger log;
    test::FakeSceneHost host;
    ObjectRepository objects;
    int32_t sceneLink = 0;
    Scene* scene = nullptr;
    LightSet hall;
    LightSet cellar;
    const Vector3 point {1.0f, 0.0f, 0.0f};
};

// Gathering stops once the count exceeds twice the limit: with limit 3, six lights are still
// allowed and the seventh makes 7 > 6, so the call returns true and the last two of the nine
// lights are not looked at.
TEST_F(SceneModelLightsTest, WithLimitThreeTheSeventhLightEndsTheGathering)
{
    // The seven expected below rests on the default limit of 3, so a changed default is caught
    // here first.
    ASSERT_EQ(scene->lodLightLimits()[0], 3);
    for (int32_t i = 0; i < 9; ++i)
        addQualifying("lamp" + std::to_string(i));
    std::vector<GameObjectLink> out;
    EXPECT_TRUE(scene->collectModelLights(point, &hall, out));
    ASSERT_EQ(out.size(), 7u);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(out[static_cast<size_t>(i)], linkOf(i)) << "list order, entry " << i;
}

TEST_F(SceneModelLightsTest, TheListEndingFirstGivesFalseWithWhatWasGathered)
{
    for (int32_t i = 0; i < 6; ++i)
        addQualifying("lamp" + std::to_string(i));
    // The stale link 99 shows that the output vector is cleared and not appended to.
    std::vector<GameObjectLink> out {GameObjectLink(99)};
    EXPECT_FALSE(scene->collectModelLights(point, &hall, out)) << "six is not more than twice three";
    EXPECT_EQ(out, scene->lightLinks()) << "emptied first, then every light in order";
}

// The light in the middle of three is spoilt in each case, so finding both the first and the last
// proves that the search skips a light that fails and goes on.
TEST_F(SceneModelLightsTest, LightsThatDoNotReachTheModelArePassedOver)
{
    // Each case breaks one condition and leaves the others met. In the last one the sphere around
    // x = 5 with radius 2 begins at x = 3, while the point is at x = 1.
    const struct {
        const char* what;
        std::function<void(Light&, ObjectRepository&, GameObjectLink)> spoil;
    } cases[] = {
        {"its object is gone", [](Light&, ObjectRepository& o, GameObjectLink l) { o.destroy(static_cast<int32_t>(l.word())); }},
        {"not pushed", [](Light& light, ObjectRepository&, GameObjectLink) { light.pushed = false; }},
        {"bound to another set", [this](Light& light, ObjectRepository&, GameObjectLink) { light.lightSet = &cellar; }},
        {"bound to no set", [](Light& light, ObjectRepository&, GameObjectLink) { light.lightSet = nullptr; }},
        {"its volume misses the point",
            [](Light& light, ObjectRepository&, GameObjectLink) { light.volume = sphereVolume({5, 0, 0}, 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (void)scene->release();
        // The release above drops the lights of the case before, so indexes 0 to 2 name the three
        // lights added here.
        addQualifying("first");
        Light& spoilt = addQualifying("spoilt");
        // The link is taken before the light is spoilt, because the first case destroys the object
        // by it. Destroying leaves the entry in the scene's list, so the last light is still found
        // at index 2.
        const GameObjectLink spoiltLink = linkOf(1);
        addQualifying("last").volume = sphereVolume({0, 0, 0}, 1);
        c.spoil(spoilt, objects, spoiltLink);
        std::vector<GameObjectLink> out;
        EXPECT_FALSE(scene->collectModelLights(point, &hall, out));
        EXPECT_EQ(out, (std::vector<GameObjectLink> {linkOf(0), linkOf(2)}))
            << "the last light's volume holds the point on its surface";
    }
}

TEST_F(SceneModelLightsTest, AnElementsBoxTakesTheLightsWhoseVolumeTouchesIt)
{
    // A box of half size 1 at (3, 0, 0): it reaches from x = 2 to 4.
    IntersectionOBBox box;
    box.setPoseScaled(PoseMatrix::translation({3.0f, 0.0f, 0.0f}), {1.0f, 1.0f, 1.0f});
    // Along x, the sphere at 1.5 with radius 1 ends at 2.5, past the box's face at 2, while the
    // one at 0 ends at 1 and falls short. The first sphere lies wholly inside the box, which
    // counts as touching too.
    const struct {
        const char* what;
        Vector3 centre;
        float radius;
        bool reaches;
    } cases[] = {
        {"around the box", {3.0f, 0.0f, 0.0f}, 0.5f, true},
        {"overlapping one face", {1.5f, 0.0f, 0.0f}, 1.0f, true},
        {"short of it", {0.0f, 0.0f, 0.0f}, 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (void)scene->release();
        addQualifying("unbounded");
        addQualifying("bounded").volume = sphereVolume(c.centre, c.radius);
        addQualifying("cellar").lightSet = &cellar;
        std::vector<GameObjectLink> out {GameObjectLink(99)};
        EXPECT_FALSE(scene->collectModelLights(box, &hall, out));
        std::vector<GameObjectLink> expected {linkOf(0)};
        if (c.reaches)
            expected.push_back(linkOf(1));
        EXPECT_EQ(out, expected);
    }
    // Nothing is released after the loop, so the last case's lights are still there. Its unbounded
    // light and these seven make eight that qualify, and gathering ends at the seventh, before the
    // last lamp.
    for (int32_t i = 0; i < 7; ++i)
        addQualifying("lamp" + std::to_string(i));
    std::vector<GameObjectLink> out;
    EXPECT_TRUE(scene->collectModelLights(box, &hall, out)) << "the same limit as at a point";
    EXPECT_EQ(out.size(), 7u);
}

// A light bound to no set also holds null, so comparing the pointers alone would match it. A null
// set has to give an empty result instead.
TEST_F(SceneModelLightsTest, ANullLightSetMatchesNoLight)
{
    addQualifying("bound");
    addQualifying("unbound").lightSet = nullptr;
    std::vector<GameObjectLink> out {GameObjectLink(99)};
    EXPECT_FALSE(scene->collectModelLights(point, nullptr, out));
    EXPECT_TRUE(out.empty());
}

// A key that is absent gives 3, while a key that is present but empty or not a number gives 0.
// Fractions are cut off, 4.9 to 4, and a negative value is kept as it is.
TEST_F(SceneModelLightsTest, LimitsAreReadFromTheRenderSection)
{
    const struct {
        const char* text;
        std::array<int32_t, 3> limits;
    } cases[] = {
        {"", {3, 3, 3}},
        {"[render]\r\nlodLightsLimits[1]=5\r\n", {3, 5, 3}},
        {"[render]\r\nlodLightsLimits[0]=\r\nlodLightsLimits[2]=8\r\n", {0, 3, 8}},
        {"[render]\r\nlodLightsLimits[0]=2\r\nlodLightsLimits[1]=1\r\nlodLightsLimits[2]=0\r\n", {2, 1, 0}},
        {"[render]\r\nlodLightsLimits[0]=4.9\r\nlodLightsLimits[1]=-2\r\nlodLightsLimits[2]=many\r\n", {4, -2, 0}},
        {"[other]\r\nlodLightsLimits[0]=7\r\n", {3, 3, 3}},
    };
    for (const auto& c : cases) {
        // The settings are new for each case but the scene is not, so a limit missing from the
        // text must go back to 3 and not keep the value of the case before.
        IniConfig settings;
        parseSettings(settings, c.text);
        scene->readLodLightLimits(settings);
        EXPECT_EQ(scene->lodLightLimits(), c.limits) << c.text;
    }
}

// Levels outside the three are answered too: -1 gets the first level's 4, and 3 gets 0.
TEST_F(SceneModelLightsTest, AModelsElementIsLimitedByTheLimitOfItsLevelOfDetail)
{
    IniConfig settings;
    parseSettings(settings, "[render]\r\nlodLightsLimits[0]=4\r\nlodLightsLimits[1]=2\r\nlodLightsLimits[2]=0\r\n");
    scene->readLodLightLimits(settings);
    const struct {
        int32_t lod;
        int32_t limit;
    } cases[] = {{0, 4}, {1, 2}, {2, 0}, {3, 0}, {-1, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(scene->modelHost().lightPassLimit(c.lod), c.limit) << "level " << c.lod;
}

// With limit 1 gathering ends at 2 * 1 + 1 = 3 of the four lights, which shows that the limits
// read by the push are the ones used.
TEST_F(SceneModelLightsTest, EveryPushReadsTheLimitsAgain)
{
    parseSettings(host.settings, "[render]\r\nlodLightsLimits[0]=1\r\n");
    for (int32_t i = 0; i < 4; ++i)
        addQualifying("lamp" + std::to_string(i));
    ASSERT_TRUE(scene->push());
    EXPECT_EQ(scene->lodLightLimits()[0], 1);
    std::vector<GameObjectLink> out;
    EXPECT_TRUE(scene->collectModelLights(point, &hall, out));
    EXPECT_EQ(out.size(), 3u);

    // Parsing again into the same settings replaces the value. The second push is refused, yet the
    // new limit must already be in place.
    parseSettings(host.settings, "[render]\r\nlodLightsLimits[0]=2\r\n");
    EXPECT_FALSE(scene->push()) << "already pushed";
    EXPECT_EQ(scene->lodLightLimits()[0], 2) << "read before the refusal";
}

} // namespace
} // namespace kv
