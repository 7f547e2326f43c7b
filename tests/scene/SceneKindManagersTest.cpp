// The scene code's data managers for the render core: the factory makes
// each kind's manager on its kind's descriptor and data-manager slots and
// keeps its own view of it; scene data reads as .ms4, rain maps read their
// header and data files and refuse to compile, lights have no files.
#include "core/resource/ResourceGame.h"
#include "kvscene/PlainEffectSource.h"
#include "kvscene/PlainRainSource.h"
#include "kvscene/PlainSpriteSource.h"
#include "kvscene/SceneFileWriter.h"
#include "scene/kinds/LightDataManager.h"
#include "scene/light/KvLightPoint.h"
#include "scene/light/SceneModelLight.h"
#include "model/data/KvModelDefault.h"
#include "scene/kinds/ParticleDataManager.h"
#include "scene/kinds/RainMapDataManager.h"
#include "scene/kinds/SceneDataManager.h"
#include "scene/kinds/SceneKindFactory.h"
#include "scene/kinds/SpriteDataManager.h"
#include "support/StreamBytes.h"

#include "support/NullGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kv {
namespace {

// Checks the resource managers for scenes, sprites, particles, rain maps and lights against small
// files made by the fixture itself. SetUp compiles plain sources to bytes, hands them to the game
// under file names and starts it last. The file tests then build a manager on the game's context,
// ask it for an entry by name and load that entry's header through its slot. What a load gave is
// read back with dataOf; what was refused shows as null data and, where it is checked, in the
// game's log. The light tests use none of the files: two of them hand light objects in.
class SceneKindManagersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KvSceneDataInstance harbour;
        harbour.name = makeShortName("harbour");
        SceneModelRecord& boat = harbour.models.emplace_back();
        boat.name = makeShortName("boat");
        boat.modelName = makeShortName("rowboat");
        MemoryStream scene;
        ASSERT_TRUE(writeSceneFile(harbour, scene));
        std::string bytes = test::contentsOf(scene);
        game.file("harbour.ms4", bytes);
        // The scene's own bytes go under a sprite's name, which gives a well-formed file of the
        // wrong kind for the sprite test to refuse.
        game.file("harbour.sprite", bytes);
        const int32_t otherMagic = 0x9A70DE17;
        // Just the first four bytes change, so the refusal of broken.ms4 comes from the magic and
        // not from damaged content. The two harbour files above need the bytes as written, so this
        // has to come after them.
        std::memcpy(bytes.data(), &otherMagic, sizeof otherMagic);
        game.file("broken.ms4", bytes);
        SceneSourceResult chart = compilePlainSprite("element background chart-paper\nelement route chart-route\n");
        ASSERT_TRUE(chart.written);
        game.file("chart.sprite", test::contentsOf(chart.bytes));
        // Two layers in this order: the particle test expects a layer count of 2 and finds haze at
        // index 1, since layers count from 0.
        SceneSourceResult smoke = compilePlainEffect("effect smoke\ntype system\nlayer puff\nlayer haze\n");
        ASSERT_TRUE(smoke.written);
        game.file("smoke.effect", test::contentsOf(smoke.bytes));
        game.file("harbour.effect", "not an effect");
        // One compile gives two streams, header and data, and they are stored as two files under
        // the same base name.
        RainSourceResult rain = compilePlainRain("samples 1\ncells 1 1\nground 0\n", "harbour");
        ASSERT_TRUE(rain.written);
        game.file("harbour.rain", test::contentsOf(rain.header));
        game.file("harbour.raindata", test::contentsOf(rain.data));
        ASSERT_TRUE(game.start()) << game.log->lastText();
    }

    test::ResourceGame game;
    // Declared after game, so it is destroyed first, while the game is still there.
    SceneKindFactory factory;
};

TEST_F(SceneKindManagersTest, TheFactoryMakesEachKindsManagerAndKeepsItsOwnViewOfIt)
{
    ResourceContext& context = *game.context;
    // These two makers return a pair: entries owns the manager and data points to the same object
    // as a DataManager. They are called ahead of the table because entries is moved into it while
    // data is read again further down.
    SceneKindDataManager particles = factory.makeParticles(context);
    SceneKindDataManager rainMaps = factory.makeRainMaps(context);
    // Braced initialisers run from left to right, so in each row the make call has finished before
    // the factory's own pointer is read. The made member owns the manager until the test ends,
    // which keeps the pointers in the second table alive.
    const struct {
        std::unique_ptr<ResourceManagerCore> made;
        const ResourceManagerCore* kept;
        ResourceKind kind;
    } cases[] = {
        {factory.makeLights(context), factory.lights(), RESOURCE_LIGHT},
        {factory.makeSprites(context), factory.sprites(), RESOURCE_SPRITE},
        {std::move(particles.entries), factory.particles(), RESOURCE_PARTICLE},
        {factory.makeScenes(context), factory.scenes(), RESOURCE_SCENE},
        {std::move(rainMaps.entries), factory.rainMaps(), RESOURCE_RAIN_MAP},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.made, nullptr) << resourceType(c.kind).title;
        // Addresses are compared: the manager must refer to the shared descriptor of its kind, and
        // an equal copy would fail.
        EXPECT_EQ(&c.made->type(), &resourceType(c.kind)) << resourceType(c.kind).title;
        EXPECT_EQ(c.made.get(), c.kept) << resourceType(c.kind).title;
    }

    // The two that are their kinds' data managers too, the same objects.
    const struct {
        DataManager* data;
        const DataManager* kept;
        int32_t typeId;
        const char* compiled;
    } faces[] = {
        {particles.data, factory.particles(), 8, ".xls-effect"},
        {rainMaps.data, factory.rainMaps(), 46, ".rain"},
    };
    for (const auto& c : faces) {
        // An assertion rather than an expectation, because the pointer is dereferenced on the next
        // lines.
        ASSERT_EQ(c.data, c.kept);
        EXPECT_EQ(c.data->typeId(), c.typeId) << c.data->title();
        EXPECT_STREQ(c.data->compiledExtension(), c.compiled);
        EXPECT_STREQ(c.data->packageMask(), "");
        EXPECT_TRUE(c.data->enabled());
    }
}

TEST_F(SceneKindManagersTest, SceneDataReadsItsHeaderAndRefusesAnotherMagic)
{
    SceneDataManager scenes(*game.context);
    ResourceEntry* const harbour = scenes.findOrCreate("harbour", true);
    ASSERT_TRUE(harbour->slot().loadHeader(nullptr)) << game.log->lastText();
    ASSERT_NE(scenes.dataOf(*harbour), nullptr);
    // The one model is the boat record that SetUp put in the scene.
    EXPECT_EQ(scenes.dataOf(*harbour)->models.size(), 1u);

    // Emptied so that the message list below can be compared whole: one line for the refused
    // header and nothing else.
    game.log->clear();
    ResourceEntry* const broken = scenes.findOrCreate("broken", true);
    EXPECT_FALSE(broken->slot().loadHeader(nullptr));
    EXPECT_EQ(scenes.dataOf(*broken), nullptr);
    EXPECT_EQ(game.messages(), std::vector<std::string> {"Fail read scene data [broken] header"});
    scenes.clear();
}

TEST_F(SceneKindManagersTest, RainMapsReadHeaderAndDataFilesAndNeitherExportNorCompile)
{
    RainMapDataManager rain(*game.context);
    ResourceEntry& harbour = *rain.findOrCreate("harbour", true);
    ASSERT_TRUE(harbour.slot().loadHeader(nullptr));
    // The map's buffers are made on the device the allocation is given.
    test::NullGfxDevice null;
    // The device goes in between the two loading steps: dataOf has something to return once
    // loadHeader has succeeded, and allocate needs the device to make the buffers.
    BufferDevice device;
    device.device = null.device;
    rain.dataOf(harbour)->useDevice(device);
    ASSERT_TRUE(harbour.slot().allocate());
    const KvRainMapData& data = *rain.dataOf(harbour);
    EXPECT_STREQ(data.name(), "harbour");
    EXPECT_EQ(data.grid.hitCount, std::vector<int32_t> {100});
    // Both device objects are declared after rain and so are destroyed before it. Releasing here
    // lets the buffers go while their device still exists.
    rain.releaseAll();
    EXPECT_EQ(rain.count(), 0);

    MemoryStream out;
    // Export gives 0 and also leaves no entry behind: the count stays at the 0 that releaseAll
    // left.
    EXPECT_EQ(rain.exportResource(out, "harbour"), 0);
    EXPECT_EQ(rain.count(), 0);

    const std::string source = game.dir.file("src/harbour.txt");
    game.dir.write("src/harbour.txt", "rain source");
    ResourceDB unread(game.paths);
    // A second context with a database of its own, built on the running game's lock and clocks, so
    // the compile does not go through the database used above.
    ResourceContext context{unread, game.loadingLock, game.clocks};
    RainMapDataManager compiler(context);
    game.log->clear();
    // The target exists before the compile, so its content afterwards shows whether the refusal
    // touched it.
    game.dir.write("out.rain", "shipped header");
    EXPECT_FALSE(compiler.compile(source, game.dir.file("out.rain"), "harbour"));
    EXPECT_EQ(game.messages(), (std::vector<std::string> {"Stream save not possible in release exe",
                                                          "Fail to save imported rain data to file [" +
                                                              game.dir.file("out.rain") + "]"}));
    EXPECT_EQ(game.log->record(game.log->recordCount() - 1).kind, LOG_ERROR);
    EXPECT_EQ(game.dir.read("out.rain"), "shipped header") << "a refused compile leaves the target whole";
    EXPECT_TRUE(unread.ready());
}

TEST_F(SceneKindManagersTest, SpriteDataReadsSpriteModelsAndNothingElse)
{
    SpriteDataManager sprites(*game.context);
    ResourceEntry& chart = *sprites.findOrCreate("chart", true);
    ASSERT_TRUE(chart.slot().loadHeader(nullptr)) << game.log->lastText();
    ASSERT_NE(sprites.dataOf(chart), nullptr);
    // The source spells the element "route", so the lookup ignores case. The index is 1 because
    // background, declared first, takes 0.
    EXPECT_EQ(sprites.dataOf(chart)->findElement("Route"), 1);

    // A scene file under the sprite's name is not model data.
    ResourceEntry& harbour = *sprites.findOrCreate("harbour", true);
    EXPECT_FALSE(harbour.slot().loadHeader(nullptr));
    EXPECT_EQ(sprites.dataOf(harbour), nullptr);
    sprites.clear();
    EXPECT_EQ(sprites.count(), 0);
}

TEST_F(SceneKindManagersTest, ParticleDataReadsEffectsAndRefusesOtherFiles)
{
    ParticleDataManager particles(*game.context);
    ResourceEntry& smoke = *particles.findOrCreate("smoke", true);
    ASSERT_TRUE(smoke.slot().loadHeader(nullptr)) << game.log->lastText();
    const KvParticleData* const effect = particles.dataOf(smoke);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->type, PARTICLE_EFFECT_SYSTEM);
    ASSERT_EQ(effect->layerCount(), 2);
    EXPECT_STREQ(effect->layer(1).parameters.name, "haze");

    ResourceEntry& harbour = *particles.findOrCreate("harbour", true);
    EXPECT_FALSE(harbour.slot().loadHeader(nullptr));
    EXPECT_EQ(particles.dataOf(harbour), nullptr);
    // The log is not cleared before the refused load, so this asks for at least one error and pins
    // neither number nor text.
    EXPECT_GE(game.log->errorCount(), 1);
    particles.releaseAll();
    EXPECT_EQ(particles.count(), 0);
}

TEST_F(SceneKindManagersTest, LightsHaveNoFilesToLookUp)
{
    LightDataManager lights(*game.context);
    ResourceEntry& lamp = *lights.findOrCreate("lamp01.light0", true);
    EXPECT_EQ(lamp.slot().flags(), 0);
    EXPECT_EQ(game.log->recordCount(), 0);
}

TEST_F(SceneKindManagersTest, ALightEntryHoldsItsOwnCloneOfTheStoredLight)
{
    LightDataManager lights(*game.context);
    KvLight_POINT stored;
    stored.id = "lamp";
    stored.setRadius(2.0f);
    ResourceEntry* entry = lights.adoptLight("harbour.lamp", stored);
    ASSERT_NE(entry, nullptr);
    KvLight* held = LightDataManager::lightOf(*entry);
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, &stored);
    EXPECT_EQ(held->id, "lamp");
    stored.setRadius(7.0f);
    EXPECT_EQ(held->radius(), 2.0f) << "the entry keeps its own copy";
    // By now stored has radius 7, but the name is taken: the same entry comes back with the same
    // light object in it, and the newly offered light is not adopted.
    EXPECT_EQ(lights.adoptLight("harbour.lamp", stored), entry);
    EXPECT_EQ(LightDataManager::lightOf(*entry), held) << "an entry keeps the light it holds";
}

// A light record of a kind the scene cannot hold.
class ForeignModelLight final : public ModelLight {
public:
    // This id ends up in the message that registerLights logs for the light it cannot take.
    std::string id() const override { return "odd"; }
    int32_t save(DataStream&) const override { return -1; }
    void exportXml(XmlTag&, int32_t) const override {}
};

TEST_F(SceneKindManagersTest, AModelsLightsBecomeLightDataNamedAfterTheModel)
{
    // The kinds are static state of KvModel and outlast this test's objects, so the last line sets
    // them back to null for the tests that follow.
    KvModel::setKinds(&sceneModelKinds());
    LightDataManager lights(*game.context);
    KvModelDefault model;
    auto stored = std::make_unique<KvLight_POINT>();
    stored->id = "lamp";
    model.lights.push_back(std::make_unique<SceneModelLight>(std::move(stored)));
    // The call is given a name and no manager, yet the entry appears in lights, so that manager
    // has to exist beforehand. The entry's name joins model and light with a dot: "lantern" and
    // "lamp" give "lantern.lamp".
    EXPECT_TRUE(model.registerLights("lantern"));
    ResourceEntry* entry = lights.find("lantern.lamp");
    ASSERT_NE(entry, nullptr);
    const KvLight* held = LightDataManager::lightOf(*entry);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->id, "lamp");
    EXPECT_TRUE(model.registerLights("lantern"));
    EXPECT_EQ(LightDataManager::lightOf(*entry), held) << "an entry keeps the light it holds";

    model.lights.push_back(std::make_unique<ForeignModelLight>());
    game.log->clear();
    // One light that cannot be held fails the whole call, although the lamp at index 0 is already
    // registered. The message gives the index and id of the one refused, hence "1:odd".
    EXPECT_FALSE(model.registerLights("lantern"));
    EXPECT_EQ(game.log->lastText(), "Can't load model [lantern] light [1:odd]");
    KvModel::setKinds(nullptr);
}

} // namespace
} // namespace kv
