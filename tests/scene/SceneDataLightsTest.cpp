// The light records of a scene's data: a bad record refuses the whole file
// with its message; each record becomes the light data entry "<scene>.<id>"
// (an entry that already holds a light keeps it, one that cannot be made is
// reported and the rest are still made); and a scene set up on the data
// makes its lights of those entries, where the records place them, pushed
// and popped with the scene.
#include "core/log/Logger.h"
#include "core/resource/ResourceGame.h"
#include "core/resource/kinds/KvSceneDataInstance.h"
#include "kvscene/SceneFileWriter.h"
#include "scene/FakeSceneHost.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneDataRegistry.h"
#include "scene/SceneDeviceFixture.h"
#include "scene/kinds/LightDataManager.h"
#include "scene/kinds/SceneDataManager.h"
#include "scene/light/KvLightPoint.h"
#include "scene/light/SceneLights.h"
#include "scene/pose/ScenePoses.h"
#include "support/SceneResources.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kv {
namespace {

// Two lights beside the boat, the second hidden at start.
const char* const LIT_HARBOUR_SOURCE = "scene harbour\n"
                                       "model boat rowboat 1.5 0 -2.25\n"
                                       "light point lamp\nat 1 1 0\nradius 2\nlightsets a b c d\n"
                                       "light point beacon\nat 0 4 0\nradius 6\nhidden\n";

// Copies the texts out in record order, so that the first and last lines can be compared by
// position.
std::vector<std::string> loggedLines(Logger& log)
{
    std::vector<std::string> texts;
    for (int32_t i = 0; i < log.recordCount(); ++i)
        texts.push_back(log.record(i).text);
    return texts;
}

// The checks are EXPECT and not ASSERT because googletest's fatal assertions return without a
// value and so cannot be used in a function that returns a string.
std::string compiledBytes(const char* source)
{
    SceneSourceResult compiled = compileSceneSource(source);
    EXPECT_TRUE(compiled.written);
    EXPECT_EQ(compiled.problems, std::vector<std::string> {});
    return test::contentsOf(compiled.bytes);
}

// The string is taken by value, so the caller's bytes stay whole and each case damages a copy of
// its own. The four bytes at offset must lie inside it, as memcpy does not check.
std::string withWord(std::string bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    return bytes;
}

// Overwrites a single byte and keeps the length, so everything after it stays at its offset.
std::string withByte(std::string bytes, size_t offset, uint8_t value)
{
    bytes[offset] = static_cast<char>(value);
    return bytes;
}

TEST(SceneDataLights, ABadLightRecordRefusesTheFile)
{
    // The readers are installed before any data is loaded, as the light records are read through
    // them.
    installScenePoseReader();
    installSceneLightReader();
    // "cove": magic, the name, no models, no sprites, one light record.
    const std::string whole = compiledBytes("scene cove\nlight point lamp\nradius 2\n");
    // Four bytes of magic, a length byte and the four letters of "cove", then three counts of four
    // bytes: the record starts at 21.
    constexpr size_t RECORD = 4 + 1 + 4 + 4 + 4 + 4;
    constexpr size_t KIND = RECORD + 4;
    // The id's length byte comes at 21 + 84 = 105, after the record's magic, its kind and the
    // fixed fields. A change to the record layout must be followed here, or the cases would damage
    // other bytes.
    constexpr size_t ID_LENGTH = RECORD + 4 + 4 + 12 + 4 + 60;
    // The two lines that end the log in every case, from the record outwards to the file; a more
    // exact reason may stand before them.
    const std::vector<std::string> refused {"Can't read scene light record 0 of 1",
                                            "Can't read scene data [cove]: its 1 light records"};
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> first;
    } cases[] = {
        {"another record magic", withWord(whole, RECORD, 0x9A70DE16), {}},
        {"a kind of 7", withWord(whole, KIND, 7), {"Can't read light record: unknown light kind 7"}},
        {"an id of 200 characters", withByte(whole, ID_LENGTH, 200),
         {"Can't read light record: name of 200 characters is longer than 127"}},
        {"an id running past the record", withByte(whole, ID_LENGTH, 127), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLogger log;
        MemoryStream stream = test::memoryStreamOf(c.bytes);
        std::unique_ptr<KvSceneDataInstance> out;
        // A negative result means failure; the tests below expect more than 0 for data that loads.
        EXPECT_LT(KvSceneDataInstance::loadHeader(out, "cove", stream), 0);
        EXPECT_EQ(out, nullptr);
        const std::vector<std::string> lines = loggedLines(log.get());
        // This must stop the test when there are fewer than two lines, because end() - 2 would
        // then point before the start.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()), refused);
        // Runs at most once here: a case with an empty list makes no claim about the first line.
        for (const std::string& line : c.first)
            EXPECT_EQ(lines.front(), line);
    }
    // Cut anywhere in the record: refused, nothing kept.
    for (size_t size = RECORD; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        ScopedLogger log;
        MemoryStream stream = test::memoryStreamOf(whole.substr(0, size));
        std::unique_ptr<KvSceneDataInstance> out;
        EXPECT_LT(KvSceneDataInstance::loadHeader(out, "cove", stream), 0);
        EXPECT_EQ(out, nullptr);
    }
}

TEST(SceneDataLights, EachRecordBecomesAnEntryOfTheScenesNameAndAnEntryWithALightKeepsIt)
{
    installSceneLightReader();
    test::ResourceGame game;
    ASSERT_TRUE(game.start());
    LightDataManager manager(*game.context);
    // This light is adopted under the beacon's entry name before the scene data is read. Its id
    // "earlier" shows afterwards which of the two lights the entry holds.
    KvLight_POINT earlier;
    earlier.id = "earlier";
    earlier.setRadius(9.0f);
    ASSERT_NE(manager.adoptLight("harbour.beacon", earlier), nullptr);

    MemoryStream stream = test::memoryStreamOf(compiledBytes(LIT_HARBOUR_SOURCE));
    std::unique_ptr<KvSceneDataInstance> data;
    ASSERT_GT(KvSceneDataInstance::loadHeader(data, "harbour", stream), 0);
    SceneLights* lights = sceneLightsOf(*data);
    ASSERT_NE(lights, nullptr);
    ScopedLogger log;
    // An entry that is already filled counts as success: the call returns true and logs nothing.
    EXPECT_TRUE(lights->makeResources("harbour", &manager));
    EXPECT_EQ(log->recordCount(), 0);

    ResourceEntry* lamp = manager.find("harbour.lamp");
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(LightDataManager::lightOf(*lamp), nullptr);
    EXPECT_EQ(LightDataManager::lightOf(*lamp)->id, "lamp");
    EXPECT_NE(LightDataManager::lightOf(*lamp), lights->lights[0].get()) << "the entry holds a copy";
    ResourceEntry* beacon = manager.find("harbour.beacon");
    ASSERT_NE(beacon, nullptr);
    EXPECT_EQ(LightDataManager::lightOf(*beacon)->id, "earlier") << "an entry with a light keeps it";

    // Once per read of the data: a second call makes nothing.
    LightDataManager other(*game.context);
    EXPECT_TRUE(lights->makeResources("harbour", &other));
    EXPECT_EQ(other.find("harbour.lamp"), nullptr);
}

TEST(SceneDataLights, ARecordWithoutAnEntryIsReportedAndTheOthersAreStillMade)
{
    installSceneLightReader();
    test::ResourceGame game;
    ASSERT_TRUE(game.start());
    LightDataManager manager(*game.context);
    // The data's name and a long id make a name no entry can take.
    const std::string longId(120, 'x');
    const std::string source = std::string("scene h\nlight point ") + longId + "\nlight point lamp\n";
    MemoryStream stream = test::memoryStreamOf(compiledBytes(source.c_str()));
    std::unique_ptr<KvSceneDataInstance> data;
    ASSERT_GT(KvSceneDataInstance::loadHeader(data, "h", stream), 0);
    ScopedLogger log;
    // A longer scene name than the data's own "h" is passed on purpose: 10 + 1 + 120 gives 131
    // characters, where "h" would give only 122.
    const std::string longScene(10, 's');
    EXPECT_FALSE(sceneLightsOf(*data)->makeResources(longScene, &manager));
    const std::string name = longScene + "." + longId;
    const std::vector<std::string> lines = loggedLines(log.get());
    ASSERT_GE(lines.size(), 2u);
    // The manager's line comes first, then the scene's, which names the record by index and id.
    // Nothing may follow, as the next record succeeds.
    EXPECT_EQ(lines[lines.size() - 2], "KvLight[" + name + "]: Load failed");
    EXPECT_EQ(lines.back(), "Can't load scene [" + name + "] light [0:" + longId + "]");
    EXPECT_NE(manager.find(longScene + ".lamp"), nullptr) << "the next record is still made";
}

// SetUp creates no scene, because each test must first decide what data or lights exist. The
// repository is declared last, so it is destroyed before the host, registry and light sets it was
// given.
class SceneDataLightsScene : public testing::Test, protected test::SceneDeviceFixture {
protected:
    void SetUp() override
    {
        installSceneLightReader();
        host.lights = sceneKinds.lights();
        objects.setHost(&host);
        objects.setSceneData(&render.scenes(), nullptr, &registry);
        objects.setLightSets(sets.get());
    }
    void TearDown() override
    {
        // A test that stops before creating its scene leaves the pointer null.
        if (scene)
            (void)scene->release();
    }

    // Fills an entry from memory in place of a file, and is called before the scene is created. A
    // failed ASSERT leaves only this helper; the calling test runs on.
    void writeSceneData(const std::string& name, const char* source)
    {
        ResourceEntry* entry = render.scenes().findOrCreate(name, false);
        ASSERT_NE(entry, nullptr);
        // No file stands behind the entry, so the unavailable mark is cleared before the header is
        // read from the compiled bytes.
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        MemoryStream bytes = test::memoryStreamOf(compiledBytes(source));
        ASSERT_TRUE(entry->slot().loadHeader(&bytes));
    }

    test::FakeSceneHost host;
    SceneDataRegistry registry {render.queue()};
    test::SceneResources sets {{"harbour"}};
    ObjectRepository objects;
    Scene* scene = nullptr;
};

TEST_F(SceneDataLightsScene, TheSceneMakesItsLightsFromItsDataAndPushesThemWithIt)
{
    writeSceneData("harbour", LIT_HARBOUR_SOURCE);
    scene = objects.scene(objects.createScene("harbour"));
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->initialize());
    ASSERT_EQ(scene->lightCount(), 2);
    // The positions repeat the "at" lines of the source, and the beacon is not shown because its
    // record says "hidden".
    const struct {
        const char* name;
        Vector3 at;
        bool shown;
    } expected[] = {{"harbour.lamp", {1.0f, 1.0f, 0.0f}, true}, {"harbour.beacon", {0.0f, 4.0f, 0.0f}, false}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        Light* light = scene->findLight(e.name);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->dataName, e.name);
        ASSERT_NE(light->data(), nullptr);
        EXPECT_EQ(light->pose().origin, e.at);
        EXPECT_EQ(light->shown(), e.shown);
        EXPECT_FALSE(light->pushed);
    }
    // The lamp's record lists the light sets a b c d, so index 3 must hold the last of them.
    EXPECT_EQ(scene->findLight("harbour.lamp")->data()->lightSetNames[3], "d");

    (void)scene->push();
    // The hidden beacon must be pushed too: being shown and being pushed are separate states.
    for (const auto& e : expected)
        EXPECT_TRUE(scene->findLight(e.name)->pushed) << e.name;
    EXPECT_TRUE(scene->pop());
    for (const auto& e : expected)
        EXPECT_FALSE(scene->findLight(e.name)->pushed) << e.name;
}

TEST_F(SceneDataLightsScene, ALightNameTakenAlreadyFailsTheSetUpAndTheOthersAreStillMade)
{
    writeSceneData("harbour", LIT_HARBOUR_SOURCE);
    scene = objects.scene(objects.createScene("harbour"));
    ASSERT_NE(scene, nullptr);
    // Takes the name that the first record will want. The set-up fails at that record, and the
    // beacon's comes after it.
    ASSERT_NE(scene->addLight("candle", "harbour.lamp"), nullptr);
    log->clear();
    EXPECT_FALSE(scene->initialize());
    // The two lines are searched for anywhere in the log, so other messages of the failed set-up
    // do not matter.
    const std::vector<std::string> lines = loggedLines(log.get());
    for (const char* line :
         {"Can't add light [harbour.lamp] to scene [harbour]: Name already used", "Scene lights failed"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    EXPECT_NE(scene->findLight("harbour.beacon"), nullptr);
}

TEST_F(SceneDataLightsScene, AScenesLightsWithoutItsDataAreRefused)
{
    // No data was written for "wreck", so it comes up as a debug scene. The lights are then asked
    // for directly, without initialize.
    scene = objects.scene(objects.createScene("wreck"));
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->isDebugScene());
    log->clear();
    EXPECT_FALSE(scene->createSceneLights());
    EXPECT_EQ(log->lastText(), "Can't initialize scene [wreck] lights: Allocate scene data first");
}

} // namespace
} // namespace kv
