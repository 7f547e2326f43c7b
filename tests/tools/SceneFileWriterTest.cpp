// kvscene's scene descriptions: each line placed as the engine's scene data
// reader reads it back (the light records among them, written again byte for
// byte), every problem of a source named by its line, numbers read alike in
// every locale, and the sample's lighthouse scene with its lamp light.
#include "core/log/Logger.h"
#include "kvscene/SceneFileWriter.h"
#include "platform/process/Process.h"
#include "scene/light/KvLightDirect.h"
#include "scene/light/KvLightPoint.h"
#include "scene/light/SceneLights.h"
#include "scene/pose/ScenePoses.h"
#include "scene/pvs/SceneVisibilityData.h"
#include "support/NumericLocale.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// Turns small scene descriptions into bytes with compileSceneSource and loads them again through
// readSceneBytes, then checks models, sprites, lights, poses and areas in the order their lines
// gave them. Lights, poses and areas are fetched from the loaded scene by functions of their own,
// and each needs its reader installed before the load. Two tests also write the loaded scene again
// and expect identical bytes. Others stop at the parser or at the list of problems, and the last
// two use the kvscene program and the sample's own scene.
const char* const SCENE_SOURCE = "# the harbour\n"
                                 "scene harbour\n"
                                 "\n"
                                 "model boat rowboat 1.5 0 -2.25\n"
                                 "  model sea  sea\t0 -1.2 0\r\n"
                                 "sprite screen screen 0 2 -3\n";

// Loads a scene from the whole stream. The load has to return the stream's size, so bytes left
// unread at the end count as a failure. That check is an EXPECT because a fatal ASSERT can't be
// used in a function that returns a value; the test goes on after a failed load, so callers assert
// the pointer before they use it.
std::unique_ptr<KvSceneDataInstance> readSceneBytes(MemoryStream& bytes)
{
    bytes.setPosition(0);
    // The three readers go in before the load, which needs them for the blocks of poses, lights
    // and areas. Installing them in the helper means that no test depends on another having run
    // first.
    installScenePoseReader();
    installSceneLightReader();
    installSceneVisibilityReader();
    std::unique_ptr<KvSceneDataInstance> read;
    EXPECT_EQ(KvSceneDataInstance::loadHeader(read, "", bytes), bytes.size());
    return read;
}

TEST(SceneFileWriter, PlacementsReadBackInLineOrder)
{
    ScopedLogger log;
    // The source mixes a comment, an empty line, indentation, a double space, a tab and a line
    // ending in a carriage return. None of these may change a name or a number.
    SceneSourceResult compiled = compileSceneSource(SCENE_SOURCE);
    EXPECT_EQ(compiled.problems, std::vector<std::string> {});
    ASSERT_TRUE(compiled.written);
    const std::unique_ptr<KvSceneDataInstance> read = readSceneBytes(compiled.bytes);
    ASSERT_TRUE(read) << log->lastText();
    EXPECT_EQ(shortNameView(read->name), "harbour");
    ASSERT_EQ(read->models.size(), 2u);
    EXPECT_EQ(shortNameView(read->models[0].name), "boat");
    EXPECT_EQ(shortNameView(read->models[0].modelName), "rowboat");
    // A placement line gives a position only, so the whole pose is a plain translation: 1.5 0
    // -2.25 is its origin.
    EXPECT_EQ(read->models[0].pose, PoseMatrix::translation({1.5f, 0.0f, -2.25f}));
    // Without rule or texture-set lines a model keeps default properties.
    EXPECT_EQ(read->models[0].properties, ModelProperty {});
    EXPECT_EQ(shortNameView(read->models[1].name), "sea");
    // The sea's line separates its fields by two spaces and a tab and ends in a carriage return,
    // which must not spoil the last number.
    EXPECT_EQ(read->models[1].pose.origin, (Vector3 {0.0f, -1.2f, 0.0f}));
    ASSERT_EQ(read->sprites.size(), 1u);
    EXPECT_EQ(shortNameView(read->sprites[0].spriteName), "screen");
    EXPECT_EQ(read->sprites[0].pose, PoseMatrix::translation({0.0f, 2.0f, -3.0f}));
}

// Each light record, as the engine writes it.
std::string lightBytes(const KvLight& light)
{
    // The record is saved to a stream of its own, so its length can be measured apart from the
    // scene around it.
    MemoryStream out;
    EXPECT_GT(KvLight::save(out, light), 0);
    return test::contentsOf(out);
}

TEST(SceneFileWriter, LightRecordsReadBackAndWriteTheSameBytes)
{
    ScopedLogger log;
    // Lines such as diffuse, at and radius describe the light line above them. The model line
    // between the two lights ends the lamp's description, and the next light line starts a new
    // one. The model and the light are both called lamp, which is allowed because names are
    // compared only within their own kind.
    SceneSourceResult compiled = compileSceneSource("scene harbour\n"
                                                    "light point lamp\n"
                                                    "diffuse 1 0.8 0.5\nat 1 1 0\nradius 2\nranged\n"
                                                    "lightsets dawn noon dusk night\ntexture glow\n"
                                                    "model lamp lamp 1 0.25 0\n"
                                                    "light direct shadow_sun\ntilt -60\nradius 4\ndistance 20\n"
                                                    "texture mask falloff\nmode hollywood\nmaterial exterior\n"
                                                    "pose Point view 0 1.5 4\n");
    EXPECT_EQ(compiled.problems, std::vector<std::string> {});
    ASSERT_TRUE(compiled.written);
    const std::unique_ptr<KvSceneDataInstance> read = readSceneBytes(compiled.bytes);
    ASSERT_TRUE(read) << log->lastText();
    EXPECT_EQ(read->models.size(), 1u);
    const SceneLights* lights = sceneLightsOf(*read);
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(lights->count(), 2u);

    // Lights keep the order of their lines, the lamp at 0 and the sun at 1, whatever other lines
    // stand between them.
    const auto& lamp = static_cast<const KvLight_POINT&>(*lights->lights[0]);
    EXPECT_EQ(lamp.type(), KvLight::KIND_POINT);
    EXPECT_EQ(lamp.id, "lamp");
    EXPECT_EQ(lamp.diffuse, (std::array<float, 3> {1.0f, 0.8f, 0.5f}));
    EXPECT_EQ(lamp.pose().origin, (Vector3 {1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(lamp.storedRadius(), 2.0f);
    // The flags are compared as a whole, so the ranged line must set this one and no other line
    // may add to it.
    EXPECT_EQ(lamp.flags, KvLight::FLAG_RANGED);
    // The lightsets line fills the four names in the order they are written.
    EXPECT_EQ(lamp.lightSetNames, (std::array<std::string, 4> {"dawn", "noon", "dusk", "night"}));
    EXPECT_EQ(lamp.projected.name(), "glow");
    const auto& sun = static_cast<const KvLight_DIRECT&>(*lights->lights[1]);
    EXPECT_EQ(sun.id, "shadow_sun");
    // No key line under this light asks for a shadow, yet this must be the one flag it ends up
    // with.
    EXPECT_EQ(sun.flags, KvLight::FLAG_SHADOW);
    EXPECT_EQ(sun.distance(), 20.0f);
    EXPECT_EQ(sun.mode, KvLight::MODE_HOLLYWOOD);
    // A direct light's texture line takes two names here, mask and falloff, and the second is kept
    // at index 1.
    EXPECT_EQ(sun.projected[1].name(), "falloff");
    // Pose lines go into a list of their own and are not counted among the models.
    ASSERT_NE(scenePosesOf(*read), nullptr);
    EXPECT_EQ(scenePosesOf(*read)->count(), 1u);

    // What was read is written again byte for byte, the whole file too.
    KvSceneDataInstance parsed;
    std::vector<std::string> problems;
    // This smaller scene is only parsed, because the size check needs the light itself and not the
    // bytes of a whole file.
    parseSceneSource("scene harbour\nlight point lamp\nat 1 1 0\nradius 2\n", parsed, problems);
    ASSERT_NE(sceneLightsOf(parsed), nullptr);
    // The constant counts a record with an empty id, and each of the four letters in lamp adds one
    // byte. A change to what a light saves therefore has to change the constant as well.
    EXPECT_EQ(lightBytes(*sceneLightsOf(parsed)->lights[0]).size(),
              static_cast<size_t>(KvSceneDataInstance::MIN_LIGHT_RECORD_BYTES) + 4)
        << "a point light without a texture is the least record with a four-letter id";
    MemoryStream again;
    // Writing starts from the loaded scene, so a value lost on the way in would show up as a
    // difference in the bytes.
    ASSERT_TRUE(writeSceneFile(*read, again));
    EXPECT_EQ(test::contentsOf(again), test::contentsOf(compiled.bytes));
}

TEST(SceneFileWriter, RuleAndTextureSetLinesGiveTheModelBeforeThemItsProperties)
{
    ScopedLogger log;
    // Rules are gathered by id on the model above them, in the order the ids first appear. Here
    // idle, wave, idle gives two rules: idle with stand and look_round, then wave with wave_hand.
    // The texture-set line after them still belongs to the keeper, and the boat's line starts
    // afresh.
    SceneSourceResult compiled = compileSceneSource("scene harbour\n"
                                                    "model keeper keeper 0 0 0\n"
                                                    "rule idle stand 1\n"
                                                    "# a comment keeps the model's lines together\n"
                                                    "rule wave wave_hand 1.5 4\n"
                                                    "rule idle look_round 0.5 2\n"
                                                    "texture-set 3\n"
                                                    "model boat rowboat 1 0 0\n");
    EXPECT_EQ(compiled.problems, std::vector<std::string> {});
    ASSERT_TRUE(compiled.written);
    const std::unique_ptr<KvSceneDataInstance> read = readSceneBytes(compiled.bytes);
    ASSERT_TRUE(read) << log->lastText();
    ASSERT_EQ(read->models.size(), 2u);
    const ModelProperty& keeper = read->models[0].properties;
    EXPECT_EQ(keeper.textureSet, 3);
    ASSERT_EQ(keeper.rules.size(), 2u) << "a second line of a rule adds to it";
    EXPECT_EQ(shortNameView(keeper.rules[0].id), "idle");
    ASSERT_EQ(keeper.rules[0].animations.size(), 2u);
    EXPECT_EQ(shortNameView(keeper.rules[0].animations[0].name), "stand");
    EXPECT_EQ(keeper.rules[0].animations[0].speed, 1.0f);
    // The flags at the end of a rule line may be left out and then count as 0.
    EXPECT_EQ(keeper.rules[0].animations[0].flags, 0u);
    EXPECT_EQ(shortNameView(keeper.rules[0].animations[1].name), "look_round");
    EXPECT_EQ(keeper.rules[0].animations[1].speed, 0.5f);
    // In look_round 0.5 2 the first number is the speed and the second the flags.
    EXPECT_EQ(keeper.rules[0].animations[1].flags, 2u);
    EXPECT_EQ(shortNameView(keeper.rules[1].id), "wave");
    EXPECT_EQ(keeper.rules[1].animations[0].flags, 4u);
    EXPECT_EQ(read->models[1].properties, ModelProperty {}) << "the next model has properties of its own";
}

TEST(SceneFileWriter, NumbersReadTheSameUnderADecimalComma)
{
    test::NumericLocaleGuard guard;
    // On a machine without such a locale the test fails here with a message. It is not skipped, as
    // the checks below would prove nothing under a decimal point.
    ASSERT_TRUE(test::useDecimalCommaLocale()) << test::NO_DECIMAL_COMMA_LOCALE;
    KvSceneDataInstance scene;
    std::vector<std::string> problems;
    // The two models test opposite mistakes. A conversion that followed the locale would stop at
    // the point in 0.5 and would take 0,5 as a half; the reader has to accept the first and refuse
    // the second.
    parseSceneSource("scene s\nmodel a a 0.5 -1.25 3\nmodel b b 0,5 0 0\n", scene, problems);
    // A line with a problem places nothing, but the lines before it stay, so the scene holds model
    // a alone.
    ASSERT_EQ(scene.models.size(), 1u);
    EXPECT_EQ(scene.models[0].pose.origin, (Vector3 {0.5f, -1.25f, 3.0f}));
    EXPECT_EQ(problems, std::vector<std::string> {"line 3: model [b]: x y z are not three numbers"});
}

TEST(SceneFileWriter, AreasAndPortalsReadBack)
{
    ScopedLogger log;
    // A second line for an area adds a box to it, so these three area lines make two areas, with
    // two boxes for top and one for stairs. The portal line names its two areas, then a centre,
    // half extents and the object attached to it. No model is placed here, yet door, lamp and
    // keeper cause no problem: object names are not checked against the scene.
    SceneSourceResult compiled = compileSceneSource("scene tower\n"
                                                    "area top 0 2 0 3 2 3\n"
                                                    "area stairs 0 2 -6 2 2 3\n"
                                                    "area top 0 6 0 1 1 1\n"
                                                    "portal door_way top stairs 0 1 -3 1 1 0.1 door\n"
                                                    "exclude top lamp\n"
                                                    "hide stairs keeper\n");
    EXPECT_EQ(compiled.problems, std::vector<std::string> {});
    ASSERT_TRUE(compiled.written);
    const std::unique_ptr<KvSceneDataInstance> read = readSceneBytes(compiled.bytes);
    ASSERT_TRUE(read) << log->lastText();
    const ScenePVS* pvs = sceneVisibilityOf(*read);
    ASSERT_NE(pvs, nullptr);
    ASSERT_EQ(pvs->areas().size(), 2u);
    EXPECT_EQ(pvs->areas()[0].name, "top");
    EXPECT_EQ(pvs->areas()[0].boxes.size(), 2u);
    EXPECT_EQ(pvs->areas()[0].boxes[1].box.pose.origin, (Vector3 {0.0f, 6.0f, 0.0f}));
    // Areas refer to portals by index. The only portal is number 0 and joins both areas, so it is
    // listed in each.
    EXPECT_EQ(pvs->areas()[0].portals, std::vector<int32_t> {0});
    EXPECT_EQ(pvs->areas()[1].portals, std::vector<int32_t> {0});
    ASSERT_EQ(pvs->areas()[0].excludedObjects.size(), 1u);
    EXPECT_EQ(pvs->areas()[0].excludedObjects[0].nameView(), "lamp");
    // The object is stored by its name, and the index stays at -1 in a scene that has just been
    // loaded.
    EXPECT_EQ(pvs->areas()[0].excludedObjects[0].index, -1);
    EXPECT_EQ(pvs->areas()[1].hidingObjects[0].nameView(), "keeper");
    ASSERT_EQ(pvs->portals().size(), 1u);
    EXPECT_EQ(pvs->portals()[0].name, "door_way");
    EXPECT_EQ(pvs->portals()[0].attachedObject.nameView(), "door");
    // The sides follow the order on the portal line, top and then stairs, and hold indexes into
    // the list of areas.
    EXPECT_EQ(pvs->portals()[0].sides[0].area, 0);
    EXPECT_EQ(pvs->portals()[0].sides[1].area, 1);

    // Written again, the block is the same bytes.
    MemoryStream again;
    ASSERT_TRUE(writeSceneFile(*read, again));
    EXPECT_EQ(test::contentsOf(again), test::contentsOf(compiled.bytes));
}

TEST(SceneFileWriter, ProblemsNameTheirLine)
{
    // One character more than the 127 a name may have, so it fails by the smallest margin.
    const std::string longName(128, 'n');
    // Each source holds a single mistake, and the line in the message counts from 1. Two messages
    // carry no line number: the missing scene line, and the light whose full name is too long.
    // That light's id has 126 characters and would fit alone, but the scene's name and a dot in
    // front, [s.], bring it to 128.
    const struct {
        std::string source;
        std::string problem;
    } cases[] = {
        {"model a a 0 0 0\n", "no scene line names the scene"},
        {"scene a\nscene b\n", "line 2: the scene is named twice"},
        {"scene\n", "line 1: scene takes <name>"},
        {"scene " + longName + "\n", "line 1: name [" + longName + "] is longer than 127 characters"},
        {"scene s\nlamp l l 0 0 0\n",
         "line 2: unknown line [lamp]: scene, model, rule, texture-set, sprite, pose, light, area, portal, exclude or "
         "hide"},
        {"scene s\nrule idle stand 1\n", "line 2: rule follows no model line"},
        {"scene s\nmodel a a 0 0 0\nsprite b b 0 0 0\ntexture-set 2\n", "line 4: texture-set follows no model line"},
        {"scene s\nmodel a a 0 0 0\nrule idle stand\n", "line 3: rule takes <id> <animation> <speed> [flags]"},
        {"scene s\nmodel a a 0 0 0\nrule idle stand fast\n", "line 3: rule takes <id> <animation> <speed> [flags]"},
        {"scene s\nmodel a a 0 0 0\nrule idle stand 1 -2\n", "line 3: rule takes <id> <animation> <speed> [flags]"},
        {"scene s\nmodel a a 0 0 0\nrule idle stand 1 2 3\n", "line 3: rule takes <id> <animation> <speed> [flags]"},
        {"scene s\nmodel a a 0 0 0\nrule idle " + longName + " 1\n",
         "line 3: rule: name [" + longName + "] is longer than 127 characters"},
        {"scene s\nmodel a a 0 0 0\ntexture-set two\n", "line 3: texture-set takes a number"},
        {"scene s\narea a 0 0 0 1 1\n", "line 2: area takes <name> <x y z> <hx hy hz>, half extents above 0"},
        {"scene s\narea a 0 0 0 1 0 1\n", "line 2: area takes <name> <x y z> <hx hy hz>, half extents above 0"},
        {"scene s\narea a 0 0 0 1 1 1\nportal p a b 0 0 0 1 1 1\n",
         "line 3: area [b] is not named by an area line before"},
        {"scene s\narea a 0 0 0 1 1 1\nportal p a a 0 0 0 1 1 1\n", "line 3: portal [p] joins area [a] to itself"},
        {"scene s\narea a 0 0 0 1 1 1\narea b 0 0 3 1 1 1\nportal p a b 0 0 1 1 1 1\nportal p b a 0 0 1 1 1 1\n",
         "line 5: portal [p] is placed twice"},
        {"scene s\nhide a keeper\n", "line 2: area [a] is not named by an area line before"},
        {"scene s\narea a 0 0 0 1 1 1\nexclude a\n", "line 3: exclude takes <area> <object>"},
        {"scene s\nlight l l 0 0 0\n", "line 2: light takes <point|direct> <id>"},
        {"scene s\nlight point a\nradius 2\nmodel a a 0 0 0\ndiffuse 1 1 1\n",
         "line 5: [diffuse] before the first light line"},
        {"scene s\nlight point a\nlight direct a\n", "line 3: light [a] is described twice"},
        {"scene s\nlight point a\ndistance 4\n", "line 3: a point light has no distance"},
        {"scene s\nlight point " + longName.substr(0, 126) + "\n",
         "light [" + longName.substr(0, 126) + "]: its name in the scene, [s." + longName.substr(0, 126) +
             "], is longer than 127 characters"},
        {"scene s\npose Point p 0 0\n", "line 2: pose takes <kind> <name> <x y z>"},
        {"scene s\npose ((ANY)) p 0 0 0\n", "line 2: pose [p]: unknown kind [((ANY))]"},
        {"scene s\npose point p 0 0 0\n", "line 2: pose [p]: unknown kind [point]"},
        {"scene s\npose Point " + longName + " 0 0 0\n",
         "line 2: name [" + longName + "] is longer than 127 characters"},
        {"scene s\npose Light p 0 0 z\n", "line 2: pose [p]: x y z are not three numbers"},
        {"scene s\npose Point p 0 0 0\nmodel p p 0 0 0\npose Volume p 1 1 1\n", "line 4: pose [p] is placed twice"},
        {"scene s\nsprite a a 0 0\n", "line 2: sprite takes <instance> <spritedata> <x y z>"},
        {"scene s\nmodel a " + longName + " 0 0 0\n",
         "line 2: name [" + longName + "] is longer than 127 characters"},
        {"scene s\nmodel a a 0 x 0\n", "line 2: model [a]: x y z are not three numbers"},
        {"scene s\nmodel a a 0 0 0\nsprite a a 0 0 0\nmodel a b 1 1 1\n", "line 4: model [a] is placed twice"},
    };
    // Several cases fix what counts as a repeated name. A model and a sprite may both be called a,
    // and only the second model a is refused. Poses share one set of names across their kinds, so
    // Point p and Volume p clash while the model p between them doesn't. Lights do the same for
    // point and direct. A portal is refused by its name even when it lists the same two areas the
    // other way round.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // The whole list is compared, so one mistake must not set off further messages. For
        // example, a rule without a model gives its own problem and nothing else.
        EXPECT_EQ(compileSceneSource(c.source).problems, std::vector<std::string> {c.problem});
    }
}

TEST(SceneFileWriter, TheCommandWritesWhatTheEngineReads)
{
    ScopedLogger log;
    test::TempDir dir;
    dir.write("harbour.txt", SCENE_SOURCE);
    dir.write("broken.txt", "scene harbour\nmodel boat\n");
    dir.write("kept.ms4", "the scene that shipped");
    // Only the two file names vary: the command word is fixed, and whatever the program prints is
    // collected in output.txt for the checks and the failure messages.
    const auto run = [&dir](const std::string& source, const std::string& output) {
        return platform::runProgram(KVSCENE_PATH, {"scene", dir.file(source), dir.file(output)},
                                    dir.file("output.txt"));
    };
    ASSERT_EQ(run("harbour.txt", "harbour.ms4"), 0) << dir.read("output.txt");
    MemoryStream written = test::memoryStreamOf(dir.read("harbour.ms4"));
    // The helper also compares the size, so the file on disk must end exactly where the scene
    // does.
    const std::unique_ptr<KvSceneDataInstance> read = readSceneBytes(written);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->models.size(), 2u);

    // A source with problems names each and writes nothing over what was there.
    EXPECT_EQ(run("broken.txt", "kept.ms4"), 1);
    EXPECT_NE(dir.read("output.txt").find("line 2: model takes <instance> <modeldata> <x y z>"), std::string::npos)
        << dir.read("output.txt");
    EXPECT_EQ(dir.read("kept.ms4"), "the scene that shipped");
}

TEST(SceneFileWriter, TheSampleLighthousePlacesItsModelsTheScreenAndItsAreasAndKeepsItsPoses)
{
    ScopedLogger log;
    std::ifstream in(std::string(KV_SAMPLES_DIR) + "/demo/scenes/lighthouse.txt", std::ios::binary);
    const std::string text {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(text.empty());
    SceneSourceResult compiled = compileSceneSource(text);
    EXPECT_EQ(compiled.problems, std::vector<std::string> {});
    const std::unique_ptr<KvSceneDataInstance> read = readSceneBytes(compiled.bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(shortNameView(read->name), "lighthouse");
    // The models are checked by index from here on, so a line added or moved in the sample's scene
    // shifts these numbers.
    ASSERT_EQ(read->models.size(), 12u);
    EXPECT_EQ(shortNameView(read->models[0].name), "cube");
    EXPECT_EQ(shortNameView(read->models[0].modelName), "cube");
    // The cube stands at the origin, and the distance check for the lamp's light below relies on
    // this.
    EXPECT_EQ(read->models[0].pose, PoseMatrix::identity());
    EXPECT_EQ(shortNameView(read->models[1].name), "sea");
    EXPECT_EQ(shortNameView(read->models[1].modelName), "sea");
    EXPECT_EQ(shortNameView(read->models[2].name), "lamp");
    // The lamp model and the lamp light share a name but are separate entries; this is the model's
    // place.
    EXPECT_EQ(read->models[2].pose, PoseMatrix::translation({1.0f, 0.25f, 0.0f}));
    EXPECT_EQ(shortNameView(read->models[3].name), "door");
    EXPECT_EQ(shortNameView(read->models[4].name), "stair_lamp");
    EXPECT_EQ(shortNameView(read->models[5].name), "keeper");
    EXPECT_EQ(read->models[5].pose, PoseMatrix::translation({-1.5f, 0.0f, 1.0f}));
    // The keeper idles by his one rule.
    ASSERT_EQ(read->models[5].properties.rules.size(), 1u);
    EXPECT_EQ(shortNameView(read->models[5].properties.rules[0].id), "idle");
    ASSERT_EQ(read->models[5].properties.rules[0].animations.size(), 1u);
    EXPECT_EQ(shortNameView(read->models[5].properties.rules[0].animations[0].name), "idle");
    // Three crates of one model on the quay, and the lantern beside them.
    const struct {
        const char* name;
        const char* data;
    } quay[] = {{"crate_01", "crate"}, {"crate_02", "crate"}, {"crate_03", "crate"}, {"lantern", "lantern"}};
    // Six models come first, numbers 0 to 5 from the cube to the keeper. The crates are therefore
    // 6 to 8 and the lantern 9, which leaves 10 for the quay and 11 for the telescope.
    for (size_t i = 0; i < std::size(quay); ++i) {
        EXPECT_EQ(shortNameView(read->models[6 + i].name), quay[i].name);
        EXPECT_EQ(shortNameView(read->models[6 + i].modelName), quay[i].data);
    }
    // The quay they stand on, its top at the ground.
    EXPECT_EQ(shortNameView(read->models[10].name), "quay");
    EXPECT_EQ(read->models[10].pose, PoseMatrix::translation({0.75f, -0.15f, 2.1f}));
    // The telescope near the quay's far end, which the player slides.
    EXPECT_EQ(shortNameView(read->models[11].name), "telescope");
    EXPECT_EQ(shortNameView(read->models[11].modelName), "telescope");
    EXPECT_EQ(read->models[11].pose, PoseMatrix::translation({3.4f, 0.0f, 3.2f}));
    // The tower (hall and gallery) and the stairs, joined by the doorway the
    // door opens.
    const ScenePVS* pvs = sceneVisibilityOf(*read);
    ASSERT_NE(pvs, nullptr);
    ASSERT_EQ(pvs->areas().size(), 2u);
    EXPECT_EQ(pvs->areas()[0].name, "tower");
    // Two boxes under one name come from two area lines, which is how the hall and the gallery
    // form a single area.
    EXPECT_EQ(pvs->areas()[0].boxes.size(), 2u);
    EXPECT_EQ(pvs->areas()[1].name, "stairs");
    ASSERT_EQ(pvs->portals().size(), 1u);
    EXPECT_EQ(pvs->portals()[0].attachedObject.nameView(), "door");
    ASSERT_EQ(read->sprites.size(), 1u);
    EXPECT_EQ(shortNameView(read->sprites[0].name), "chart");
    EXPECT_EQ(read->sprites[0].pose, PoseMatrix::translation({4.0f, 0.0f, 2.0f})) << "at the pier";
    const ScenePoses* poses = scenePosesOf(*read);
    ASSERT_NE(poses, nullptr);
    ASSERT_EQ(poses->count(), 3u);
    // Poses keep the order of their lines too, so the door's trigger is the second of the three.
    EXPECT_EQ(poses->poses[1]->name(), "door");
    EXPECT_EQ(poses->poses[1]->kind(), KVPOSE_TRIGGER);
    // The lamp's light: a point light that reaches the cube, in the scene's
    // default light set at every time of day.
    const SceneLights* lights = sceneLightsOf(*read);
    ASSERT_NE(lights, nullptr);
    ASSERT_EQ(lights->count(), 1u);
    const KvLight& lamp = *lights->lights[0];
    EXPECT_EQ(lamp.id, "lamp");
    EXPECT_EQ(lamp.type(), KvLight::KIND_POINT);
    // The distance runs from the light to the cube's origin and must be strictly smaller than the
    // radius the light reports.
    EXPECT_LT(length(lamp.pose().origin - read->models[0].pose.origin), lamp.radius());
    // All four slots must hold the same set, whose name is also that of a lighting source compiled
    // in SceneDataWriterTest.
    for (const std::string& set : lamp.lightSetNames)
        EXPECT_EQ(set, "lighthouse_default");
}

} // namespace
} // namespace kv
