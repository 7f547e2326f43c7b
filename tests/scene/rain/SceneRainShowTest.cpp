// The scene's rain commands on a render core over the null device: showing
// makes the rain of the map named after the scene, hiding destroys it, the
// scene data's render context queues it at its draw order, a saved scene
// comes back raining as it was saved; the rain settings and the renderer's
// allocation of the maps that rains registered with.
#include "core/log/Logger.h"
#include "core/resource/ResourceGame.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "kvscene/PlainRainSource.h"
#include "render/pass/batch/RenderSharedObjects.h"
#include "model/Model.h"
#include "scene/ObjectRepository.h"
#include "scene/Sprite.h"
#include "scene/SavedSceneFactory.h"
#include "scene/Scene.h"
#include "scene/SceneDeviceFixture.h"
#include "scene/SceneRecord.h"
#include "scene/SceneRenderServices.h"
#include "scene/kinds/RainMapDataManager.h"
#include "support/NullGfxDevice.h"
#include "support/SceneResources.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

// Hiding succeeds when there is nothing to hide, while showing needs a rain map, which comes from
// the renderer. This scene is built on its own, without a repository or renderer, so creating the
// rain fails and the scene stays without one.
TEST(SceneRainShow, HidingWithoutRainOnlySaysSoAndShowingWithoutARendererFails)
{
    ScopedLogger log;
    Scene scene("harbour");
    EXPECT_TRUE(scene.showRain(false));
    ASSERT_EQ(log->recordCount(), 1);
    EXPECT_EQ(log->lastText(), "<<Hide Rain>>");

    // The records are read by position below, so they have to start again from 0.
    log->clear();
    EXPECT_FALSE(scene.showRain(true)) << "no renderer, no rain maps";
    EXPECT_EQ(scene.rain(), nullptr);
    ASSERT_EQ(log->recordCount(), 3);
    EXPECT_EQ(log->record(0).text, "<<Show Rain>>");
    EXPECT_EQ(log->record(1).text, "Required rain map for scene [harbour]");
    EXPECT_EQ(log->record(2).text, "Can't show rain: Create rain for scene first");
}

// Each key falls back to its own default: the last case sets the power alone and keeps the 3 by 3
// field.
TEST(SceneRainShow, TheRainSettingsKeepTheirDefaultsWithoutKeys)
{
    // The second text writes its power with a decimal comma, which must read as 1.5 like a decimal
    // point.
    const struct {
        const char* text;
        RainSettings expected;
    } cases[] = {
        {"", {3, 3, 1.1f}},
        {"[rain]\nrainmap_field_x = 2\nrainmap_field_z = 5\nrainmap_min_power = 1,5\n", {2, 5, 1.5f}},
        {"[rain]\nrainmap_min_power = 1.25\n", {3, 3, 1.25f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        IniConfig settings;
        MemoryStream stream = test::memoryStreamOf(c.text);
        // A text without keys parses too; its result only has to be non-negative.
        ASSERT_GE(settings.parse(stream, false), 0);
        const RainSettings read = readRainSettings(settings);
        EXPECT_EQ(read.rainmap_field_x, c.expected.rainmap_field_x);
        EXPECT_EQ(read.rainmap_field_z, c.expected.rainmap_field_z);
        EXPECT_FLOAT_EQ(read.rainmap_min_power, c.expected.rainmap_min_power);
        // The field reaches rainmap_field_x cells to either side of the camera's, and likewise in
        // z. The defaults give 7 * 7 = 49 slots, the second case 5 * 11 = 55.
        EXPECT_EQ(read.slotCount(), (2 * c.expected.rainmap_field_x + 1) * (2 * c.expected.rainmap_field_z + 1));
    }
}

// Two repositories on one render core and one set of scene resources: scenes are made and saved in
// `objects` and read back into `loaded`.
class SceneRainShowTest : public testing::Test, protected test::SceneDeviceFixture {
protected:
    void SetUp() override
    {
        VideoSettings settings = windowed(320, 240);
        settings.details = 2;
        // The order matters: the device comes first, then the renderer's set-up, then its device
        // data. The chain stops at the first step that fails.
        ASSERT_TRUE(makeDevice(settings) && render.initialize() && render.allocate_device());
        for (ObjectRepository* each : {&objects, &loaded}) {
            each->setRenderer(&render);
            each->setLightSets(lights.get());
            each->setSceneData(lights.scenes(), lights.skies(), nullptr);
        }
    }
    void TearDown() override
    {
        // Releases the scenes, with any rain they still have, while the render core and the scene
        // resources exist.
        objects.releaseAll();
        loaded.releaseAll();
    }

    // Declared before the repositories, which hold pointers taken from it, so it is destroyed
    // after them.
    test::SceneResources lights {{"harbour"}};
    ObjectRepository objects;
    ObjectRepository loaded;
};

// Follows one scene through showing, showing again, queueing and hiding.
TEST_F(SceneRainShowTest, ShowingMakesTheRainOfTheScenesMapAndHidingDestroysIt)
{
    Scene* scene = objects.scene(objects.createScene("harbour"));
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->initialize());
    log->clear();
    ASSERT_TRUE(scene->showRain(true));
    ASSERT_NE(scene->rain(), nullptr);
    EXPECT_TRUE(scene->rainVisible());
    EXPECT_STREQ(scene->rain()->entry().name(), "harbour");
    // Comparing addresses shows that the rain sits on the renderer's shared entry and not on a
    // copy of the same name.
    EXPECT_EQ(&scene->rain()->entry(), render.sharedObjects().rainMaps().find("harbour"));
    // Shown again, the same rain.
    SceneRain* first = scene->rain();
    ASSERT_TRUE(scene->showRain(true));
    EXPECT_EQ(scene->rain(), first);
    // showRain keeps a rain that is there, but asking createRain for a second one is refused.
    EXPECT_FALSE(scene->createRain());
    EXPECT_EQ(log->lastText(), "Can't create rain map: already exist for scene [harbour]");
    // Queued at its draw order in list 0; nothing at low detail.
    int32_t list = -1;
    // `list` starts at -1, so the 0 checked below must have been written by rainDrawKey.
    EXPECT_TRUE(scene->hasRain());
    EXPECT_EQ(scene->rainDrawKey(list), SceneRain::DRAW_ORDER);
    EXPECT_EQ(list, 0);
    ASSERT_TRUE(scene->showRain(false));
    EXPECT_EQ(scene->rain(), nullptr);
    EXPECT_FALSE(scene->hasRain());
    // A key of -1 means that there is nothing to queue.
    EXPECT_EQ(scene->rainDrawKey(list), -1);
    (void)scene->release();
}

// The dry round guards against a reader that would make every loaded scene rain.
TEST_F(SceneRainShowTest, ASceneSavedRainingComesBackRainingAndOneSavedDryWithout)
{
    for (const bool raining : {true, false}) {
        SCOPED_TRACE(raining ? "raining" : "dry");
        Scene* scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->initialize());
        if (raining) {
            ASSERT_TRUE(scene->showRain(true));
        }
        MemoryStream out;
        ASSERT_GT(objects.write(out), 0);
        MemoryStream in = test::memoryStreamOf(test::contentsOf(out));
        // The factory makes the scenes in `loaded` as the saved data is read.
        test::SavedSceneFactory factory(loaded);
        ASSERT_GT(loaded.read(in, factory), 0);
        // The link is saved with the scene, so it finds the copy in the other repository.
        Scene* again = loaded.scene(scene->selfLink());
        ASSERT_NE(again, nullptr);
        // The saved flag, the shown state and the rain object are checked apart: the flag could
        // come back without the rain having been made.
        EXPECT_EQ((again->sceneFlags & SceneRecord::FLAG_RAIN_SHOWN) != 0, raining);
        EXPECT_EQ(again->rainVisible(), raining);
        EXPECT_EQ(again->rain() != nullptr, raining);
        // Both repositories are emptied, so the second round starts with no scene of the first.
        objects.releaseAll();
        loaded.releaseAll();
    }
}

// Calls the allocation services directly on two maps, one with a rain registered and one without.
TEST(SceneRainMaps, TheRendererAllocatesOnlyTheMapsThatRainsRegisteredWith)
{
    test::ResourceGame game;
    RainSourceResult harbour = compilePlainRain("samples 2\ncells 1 1\nground 0\n", "harbour");
    RainSourceResult quay = compilePlainRain("samples 2\ncells 1 1\nground 0\n", "quay");
    game.file("harbour.rain", test::contentsOf(harbour.header));
    game.file("harbour.raindata", test::contentsOf(harbour.data));
    // Only the header of "quay" goes into the game. This has no effect until a rain registers with
    // the map, and then makes its allocation fail.
    game.file("quay.rain", test::contentsOf(quay.header));
    ASSERT_TRUE(game.start());
    RainMapDataManager maps(*game.context);
    ResourceEntry& used = *maps.findOrCreate("harbour", true);
    ResourceEntry& unused = *maps.findOrCreate("quay", true);
    SceneRain rain(used);
    // Registering with the entry is enough to mark the map as used; nothing is rendered here.
    ASSERT_TRUE(used.push(rain));
    test::NullGfxDevice null;
    BufferDevice device;
    device.device = null.device;
    SceneRenderServices services;
    ASSERT_TRUE(services.allocateRainMaps(maps, device)) << game.log->lastText();
    EXPECT_TRUE(used.slot().has(SLOT_ALLOCATED));
    EXPECT_TRUE(maps.dataOf(used)->indexBuffer().allocated());
    EXPECT_FALSE(unused.slot().has(SLOT_HEADER)) << "no rain, not even its header";

    // A lost device: the buffers go, the map is read again next time.
    services.deallocateRainMaps(maps);
    EXPECT_FALSE(used.slot().has(SLOT_ALLOCATED | SLOT_DATA));
    EXPECT_FALSE(maps.dataOf(used)->indexBuffer().allocated());
    // The rain is still registered with its entry, so a second push is not needed.
    ASSERT_TRUE(services.allocateRainMaps(maps, device));
    EXPECT_TRUE(used.slot().has(SLOT_ALLOCATED | SLOT_DATA));

    // A rain on a map whose data is missing fails, with the manager's message.
    SceneRain dry(unused);
    ASSERT_TRUE(unused.push(dry));
    game.log->clear();
    EXPECT_FALSE(services.allocateRainMaps(maps, device));
    EXPECT_EQ(game.log->lastText(), "Can't allocate rain data resource [quay]");
    // Both rains leave their entries before the manager releases the maps under them.
    EXPECT_TRUE(dry.pop());
    EXPECT_TRUE(rain.pop());
    maps.releaseAll();
}

} // namespace
} // namespace kv
