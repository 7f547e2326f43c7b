// The scene's sky over sky data made by kvscene's writer: its choice of
// programs and passes drawn on the null device, the drift and the effect
// values of its update, and its membership in the data's owner list.
#include "core/resource/ResourceGame.h"
#include "core/resource/kinds/SkyDataManager.h"
#include "core/stream/MemoryStream.h"
#include "kvscene/SceneDataWriter.h"
#include "render/pass/batch/BatchFixture.h"
#include "render/pass/sky/SkyDome.h"
#include "render/resource/texture/TextureManager.h"
#include "scene/SceneSky.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

using Colour = std::array<float, 3>;
// A layer is switched off by a black colour and on by a lit one, so the cases below choose the
// visible layers through colours alone.
constexpr Colour SKY_OFF {0.0f, 0.0f, 0.0f};
constexpr Colour SKY_LIT {0.5f, 0.6f, 0.7f};
// Just below the level at which a layer counts.
constexpr Colour SKY_FAINT {0.0f, 0.0f, 0.00009f};

// Gives each test its own sky data, texture manager and dome on the null device. The sky file is
// written to memory, registered with the game and then loaded through the manager's entry, so the
// tests read records that have gone through the file format. The game is declared before both
// managers because they are built on its context and must be destroyed before it.
class SceneSkyTest : public test::BatchFixture {
protected:
    void SetUp() override
    {
        BatchFixture::SetUp();
        MemoryStream file;
        ASSERT_TRUE(writeSkyFile(KvSkyDataInstance(), file));
        // The file is registered under its name before the game starts, and the entry made below
        // refers to it as "harbour".
        game.file("harbour.sky", test::contentsOf(file));
        ASSERT_TRUE(game.start());
        skies = std::make_unique<SkyDataManager>(*game.context);
        entry = skies->findOrCreate("harbour", true);
        ASSERT_NE(entry, nullptr);
        textures = std::make_unique<TextureManager>(*game.context, 0.0);
        ASSERT_TRUE(dome.build());
    }

    void TearDown() override
    {
        // Both managers give up their resources here, while the game and its context still exist.
        textures.reset();
        skies->releaseAll();
    }

    // Returns the record inside the loaded data, not a copy, so a change made through it is seen
    // by the sky under test. The data loads only at first use, so a test must call currentRecord()
    // once before this, or there may be no instance to read from.
    SkyRecord& record(int32_t timeOfDay, int32_t weather)
    {
        return static_cast<KvSkyDataInstance*>(entry->slot().data())->record(timeOfDay, weather);
    }

    SkyDrawContext context() { return {*this, *textures, dome, 1024, {1.0f, 2.0f, 3.0f}, 4.0}; }

    // Counts every indexed draw since the calls were last cleared, so clear them before the draw
    // to be measured.
    int32_t domeDraws() { return null.calls().count("drawIndexedPrimitive"); }

    test::ResourceGame game;
    std::unique_ptr<SkyDataManager> skies;
    std::unique_ptr<TextureManager> textures;
    ResourceEntry* entry = nullptr;
    SkyDome dome;
};

TEST_F(SceneSkyTest, ProgramsAndPassesFollowTheWeatherAndTheVisibleLayers)
{
    using P = SkyFixedPass;
    // Each row gives the weather and three layer colours, then the expected vertex and pixel
    // program, second texture and fixed passes. In clear weather the clouds colour has no effect:
    // the clear day has lit clouds and still draws the sky alone. For fog with stars and clouds
    // but no sky, the shader path takes programs 21 and 24 with the fog layer second, and the
    // fixed path draws the stars, then the clouds.
    const struct {
        const char* name;
        int32_t weather;
        Colour stars;
        Colour sky;
        Colour clouds;
        int32_t vertex;
        int32_t pixel;
        SkyLayer second;
        std::array<SkyFixedPass, 2> passes;
    } cases[] = {
        {"clear day", SKY_CLEAR, SKY_OFF, SKY_LIT, SKY_LIT, 20, 20, SKY_LAYER_NONE, {P::SKY, P::NONE}},
        {"faint stars are none", SKY_CLEAR, SKY_FAINT, SKY_LIT, SKY_LIT, 20, 20, SKY_LAYER_NONE, {P::SKY, P::NONE}},
        {"clear with stars", SKY_CLEAR, SKY_LIT, SKY_LIT, SKY_OFF, 21, 22, SKY_LAYER_MAIN,
            {P::SKY_AND_STARS, P::NONE}},
        {"clear night, stars only", SKY_CLEAR, SKY_LIT, SKY_OFF, SKY_LIT, 20, 21, SKY_LAYER_NONE, {P::STARS, P::NONE}},
        {"clouds all black", SKY_CLOUDS, SKY_OFF, SKY_OFF, SKY_OFF, 20, 20, SKY_LAYER_NONE, {P::SKY, P::NONE}},
        {"clouds, sky without clouds", SKY_CLOUDS, SKY_OFF, SKY_LIT, SKY_OFF, 20, 20, SKY_LAYER_NONE,
            {P::SKY, P::NONE}},
        {"clouds, stars only", SKY_CLOUDS, SKY_LIT, SKY_OFF, SKY_OFF, 20, 21, SKY_LAYER_NONE, {P::STARS, P::NONE}},
        {"clouds over the sky", SKY_CLOUDS, SKY_OFF, SKY_LIT, SKY_LIT, 21, 23, SKY_LAYER_CLOUDS, {P::SKY, P::CLOUDS}},
        {"fog over the stars", SKY_FOG, SKY_LIT, SKY_OFF, SKY_LIT, 21, 24, SKY_LAYER_FOG, {P::STARS, P::CLOUDS}},
        {"clouds alone", SKY_CLOUDS, SKY_OFF, SKY_OFF, SKY_LIT, 22, 25, SKY_LAYER_CLOUDS,
            {P::SKY_AND_STARS, P::CLOUDS}},
        {"clouds, all three", SKY_CLOUDS, SKY_LIT, SKY_LIT, SKY_LIT, 22, 25, SKY_LAYER_CLOUDS,
            {P::SKY_AND_STARS, P::CLOUDS}},
        {"fog, stars and sky", SKY_FOG, SKY_LIT, SKY_LIT, SKY_OFF, 22, 25, SKY_LAYER_FOG,
            {P::SKY_AND_STARS, P::CLOUDS}},
        {"rain whatever shows", SKY_RAIN, SKY_LIT, SKY_LIT, SKY_OFF, 20, 20, SKY_LAYER_NONE, {P::RAIN, P::NONE}},
    };
    SceneSky sky(entry);
    // Loads the data, which record() needs in the loop below.
    ASSERT_NE(sky.currentRecord(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sky.weather = c.weather;
        sky.timeOfDay = SKY_NIGHTTIME;
        // The loop edits the night record of the case's weather, the same one the sky picks from
        // its two fields. All three colours are set in each round, so nothing carries over from an
        // earlier case.
        SkyRecord& shown = record(SKY_NIGHTTIME, c.weather);
        shown.starsColor = c.stars;
        shown.skyColor = c.sky;
        shown.cloudsColor = c.clouds;
        const SkyShaderChoice choice = skyShaderChoice(c.weather, skyLayersVisible(shown));
        EXPECT_EQ(choice.secondTexture, c.second);
        EXPECT_EQ(choice.firstTexture, c.weather == SKY_RAIN ? SKY_LAYER_RAIN : SKY_LAYER_MAIN);

        // Without this the count would include the draws of the case before.
        null.calls().clear();
        ASSERT_TRUE(sky.drawShader(context()));
        // Addresses are compared, so the very program object of that number must be current.
        EXPECT_EQ(shaderCore.currentVertexProgram(), &shaderCore.vertexProgram(c.vertex));
        EXPECT_EQ(shaderCore.currentPixelProgram(), &shaderCore.pixelProgram(c.pixel));
        EXPECT_EQ(domeDraws(), 1);

        EXPECT_EQ(skyFixedPasses(c.weather, skyLayersVisible(shown)), c.passes);
        null.calls().clear();
        ASSERT_TRUE(sky.drawFixedPipeline(context()));
        // The fixed pipeline must unset the vertex program that drawShader() left current just
        // before.
        EXPECT_EQ(shaderCore.currentVertexProgram(), nullptr);
        // The dome is drawn once for each pass other than NONE, so a sky under clouds takes two
        // draws where the shader path took one.
        EXPECT_EQ(domeDraws(), c.passes[1] == P::NONE ? 1 : 2);
    }
}

TEST_F(SceneSkyTest, ANewSkyDrawsTheClearDayRecord)
{
    SceneSky sky(entry);
    const SkyRecord* current = sky.currentRecord();
    ASSERT_NE(current, nullptr) << "the data loads at first use";
    // Equal addresses show that the sky points into the shared data and keeps no copy of the
    // record.
    EXPECT_EQ(current, &record(SKY_DAY, SKY_CLEAR));
    sky.timeOfDay = SKY_NIGHTTIME;
    sky.weather = SKY_RAIN;
    EXPECT_EQ(sky.currentRecord(), &record(SKY_NIGHTTIME, SKY_RAIN)) << "record 14";
    // The setters store any number; no record outside the sixteen is read.
    for (const auto& [time, weather] : {std::pair {4, 0}, std::pair {1, -1}, std::pair {-1, 3}, std::pair {0, 4}}) {
        // Time and weather must each be checked on their own. With four weathers to a row, time 1
        // and weather -1 would combine to 4 - 1 = 3, a valid index for the wrong record.
        sky.timeOfDay = time;
        sky.weather = weather;
        EXPECT_EQ(sky.currentRecord(), nullptr) << time << " " << weather;
        SkyEffectValues values = SKY_EFFECT_INITIAL_VALUES;
        EXPECT_FALSE(sky.update(0.5, values));
        // A refused update leaves the caller's values as they were.
        EXPECT_EQ(values, SKY_EFFECT_INITIAL_VALUES);
        EXPECT_FALSE(sky.drawShader(context()));
    }
}

TEST_F(SceneSkyTest, UpdateDriftsTheCloudsAndHandsOnTheRecordsEffects)
{
    SceneSky sky(entry);
    sky.weather = SKY_FOG;
    sky.timeOfDay = SKY_EVENING;
    ASSERT_NE(sky.currentRecord(), nullptr);
    SkyRecord& shown = record(SKY_EVENING, SKY_FOG);
    shown.cloudsSpeed = 0.01f;
    shown.bloom = {0.3f, 0.7f, 1.5f};
    shown.fogNear = 20.0f;
    shown.fogFar = 400.0f;
    shown.horizonColor = {0.1f, 0.2f, 0.3f};
    shown.depthFarScale = 9.0f;
    SkyEffectValues values = SKY_EFFECT_INITIAL_VALUES;
    // The sky is hidden before its update, so the checks below also cover a sky that isn't drawn.
    sky.setVisible(false, &dome);
    ASSERT_TRUE(sky.update(0.5, values)) << "hidden skies update too";
    EXPECT_NEAR(sky.cloudOffset[0], 0.005f, 1e-7f);
    // The second axis drifts at a tenth of the first: 0.01 * 0.5 gives 0.005 there and 0.0005
    // here.
    EXPECT_NEAR(sky.cloudOffset[1], 0.0005f, 1e-8f);
    // The values set above land at fixed places: the depth far scale at index 7, bloom at 8 to 10,
    // fog near and far at 11 and 12, and the horizon colour at 13 to 15.
    const SkyEffectValues expected = {0.5f, 6.0f, 50.0f, 0.8f, 0.1f, -2.0f, 4.0f, 9.0f, 0.3f, 0.7f, 1.5f, 20.0f,
        400.0f, 0.1f, 0.2f, 0.3f};
    EXPECT_EQ(values, expected);
}

TEST_F(SceneSkyTest, PushPopAndHidingKeepTheOwnerListAndReportWhatWentWrong)
{
    // Held by pointer so that the test can choose when the destructor runs.
    auto sky = std::make_unique<SceneSky>(entry);
    ASSERT_TRUE(sky->push());
    EXPECT_EQ(sky->flags, SceneSky::FLAG_REGISTERED | SceneSky::FLAG_PUSHED);
    EXPECT_EQ(entry->owners().count(), 1);
    // A second push fails and logs, and must not add a second owner.
    EXPECT_FALSE(sky->push());
    EXPECT_EQ(game.log->lastText(), "Can't register sky [harbour]");

    // Hiding pops the sky and drops the dome's buffers; showing does not
    // push it again, so the scene's pop finds nothing to pop.
    ASSERT_TRUE(dome.allocate(null.buffers()));
    sky->setVisible(false, &dome);
    EXPECT_TRUE(sky->hidden());
    EXPECT_FALSE(dome.allocated());
    EXPECT_EQ(entry->owners().count(), 0);
    sky->setVisible(true, &dome);
    EXPECT_FALSE(sky->hidden());
    EXPECT_EQ(sky->flags, 0u);
    game.log->clear();
    EXPECT_FALSE(sky->pop());
    EXPECT_EQ(game.log->lastText(), "Can't pop sky [harbour]");

    // A sky deleted while still in the list reports it and leaves the list.
    ASSERT_TRUE(sky->push());
    game.log->clear();
    sky.reset();
    // The pushed state is reported first, then the registration.
    EXPECT_EQ(game.messages(), (std::vector<std::string> {"Deallocate scene sky before destructor call",
                                   "Unregister scene sky before destructor call"}));
    EXPECT_EQ(entry->owners().count(), 0);
}

TEST_F(SceneSkyTest, ASavedStateCopiedOntoTheLiveSkyKeepsItsRegistration)
{
    SceneSky live(entry);
    ASSERT_TRUE(live.push());
    SceneSky saved;
    saved.flags = SceneSky::FLAG_HIDDEN;
    saved.weather = SKY_RAIN;
    saved.timeOfDay = SKY_MORNING;
    saved.cloudOffset[1] = 0.75f;
    // Assignment takes the hidden flag, weather, time and offsets from the saved sky but keeps the
    // live sky's registered and pushed flags. If those were overwritten, the sky would still stand
    // in the owner list while its flags denied it.
    live = saved;
    EXPECT_EQ(live.flags, SceneSky::FLAG_HIDDEN | SceneSky::FLAG_REGISTERED | SceneSky::FLAG_PUSHED);
    EXPECT_EQ(live.weather, SKY_RAIN);
    EXPECT_EQ(live.timeOfDay, SKY_MORNING);
    EXPECT_EQ(live.cloudOffset[1], 0.75f);
    // The saved sky was made without an entry, so a pop that succeeds shows that the live sky kept
    // its own.
    ASSERT_TRUE(live.pop());
    EXPECT_EQ(live.flags, SceneSky::FLAG_HIDDEN);
}

} // namespace
} // namespace kv
