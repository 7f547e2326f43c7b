// The random background characters: the weighted draw over a group's table,
// the pick of a model's candidate for a '$' animation, the group listing, the
// refusals of malformed tables, and the default animation of a character.
#include "core/log/Logger.h"
#include "core/math/PoseMatrix.h"
#include "core/util/Random.h"
#include "core/variables/ScriptVariable.h"
#include "model/Model.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/npc/DefaultCharacterAnimation.h"
#include "scene/npc/NpcRandomizer.h"
#include "scene/npc/NpcRandomizerHost.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kv {
namespace {

// One candidate row of a table, written into its four columns.
struct NpcRow {
    // Becomes the name of the row's element in the "anim" column, where the other columns hold
    // unnamed elements. Several rows may share one model.
    std::string model;
    std::string animation;
    // The texture set the candidate is for. A negative number stands for any set, and a picked
    // candidate then carries 0.
    float texture = 0.0f;
    std::string face;
    float frequency = 1.0f;
};

// The order matters: a full table holds its columns in this order, and the test of short columns
// reaches "anim" as child 0 and "frequency" as child 3.
constexpr const char* NPC_COLUMNS[] = {"anim", "texture", "face-anim", "frequency"};

// Answers the randomizer's questions from plain members that a test sets directly. It owns neither
// the variables nor the scene; a null root plays a game without global variables.
class FakeNpcHost final : public NpcRandomizerHost {
public:
    ScriptVariable* globalVariables() override { return root; }
    Scene* currentScene() override { return scene; }
    bool isRandomCharacter(const Model& model) override { return random.count(&model) != 0; }
    // A model that was never entered has texture set 0, the same answer as for one entered with 0.
    int32_t textureSetOf(const Model& model) override
    {
        const auto found = textures.find(&model);
        return found == textures.end() ? 0 : found->second;
    }

    ScriptVariable* root = nullptr;
    Scene* scene = nullptr;
    // Keyed by the model's address, like the texture sets below, so an entry has to go before its
    // model is deleted.
    std::set<const Model*> random;
    std::map<const Model*, int32_t> textures;
};

// Holds one scene, "harbour", and a randomizer that reads it through the fake host. A test writes
// tables into the globals, places models with character(), and then looks at the returned
// candidate, at npcs.candidates() and at errors().
class NpcRandomizerTest : public testing::Test {
protected:
    void SetUp() override
    {
        objects.setHost(&sceneHost);
        objects.setLightSets(lights.get());
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        host.root = &globals;
        host.scene = scene;
        // Fixed seeds for both generators make the draws repeat from run to run, so the shares
        // measured below can't fail by chance on one run and pass on the next.
        seedRandom(1234);
        seedRandomInt(1234);
        // Whatever was logged while the scene was made must not count among the errors a test
        // expects.
        log->clear();
    }
    void TearDown() override { (void)scene->release(); }

    // The table "npcrandomization.harbour.<group>.<time of day>" with the
    // rows, leaving out the columns named in `skip`.
    ScriptVariable& table(const std::string& group, const std::vector<NpcRow>& rows,
        const std::set<std::string>& skip = {}, const char* timeOfDay = "day")
    {
        const std::string path = "npcrandomization.harbour." + group + "." + timeOfDay;
        EXPECT_TRUE(globals.create(path));
        ScriptVariable& cell = *globals.get(path);
        // The type is part of what makes a valid table: a path that is merely created is refused
        // with the "Expected NPC randomization array" message.
        EXPECT_TRUE(cell.setType(VARIABLE_2D_ARRAY));
        for (const char* name : NPC_COLUMNS) {
            if (skip.count(name))
                continue;
            // Leaving out a column moves the later ones up: without "texture", "face-anim" becomes
            // child 1. Access by a fixed index therefore holds for full tables only.
            ScriptVariable& column = cell.appendChild(name, VARIABLE_ARRAY);
            // Each row adds one element to each column, so a candidate is the set of elements at
            // the same index. Without rows the columns exist but are empty.
            for (const NpcRow& row : rows) {
                const std::string column_name = name;
                if (column_name == "anim")
                    column.appendChild(row.model).setText(row.animation);
                else if (column_name == "texture")
                    column.appendChild("").setNumber(row.texture);
                else if (column_name == "face-anim")
                    column.appendChild("").setText(row.face);
                else
                    column.appendChild("").setNumber(row.frequency);
            }
        }
        return cell;
    }
    // A model of `data` at `at`, marked as a random character when asked.
    Model* character(const std::string& name, const std::string& data, const Vector3& at, bool random,
        int32_t textureSet = 0)
    {
        Model* model = scene->createModel("lamp", name, PoseMatrix::translation(at));
        EXPECT_NE(model, nullptr);
        // Copies are recognised by this data name, not by the model's own name: "fisher#1" with
        // data "fisher" counts as a copy of the candidate "fisher".
        model->dataName = data;
        if (random)
            host.random.insert(model);
        host.textures[model] = textureSet;
        return model;
    }
    // How often each model name is drawn in `draws` draws at `pose`.
    std::map<std::string, int> drawShares(const std::string& group, const PoseMatrix& pose, int draws)
    {
        // A name that was never drawn has no entry here, and reading it from the returned map with
        // [] gives 0. That is why the callers keep the map non-const.
        std::map<std::string, int> counts;
        for (int i = 0; i < draws; ++i) {
            const NpcCandidate* drawn = npcs.chooseNpcRandomization(group, pose);
            EXPECT_NE(drawn, nullptr);
            // One failed draw ends the loop, since the pointer is read next and thousands of equal
            // failures would tell no more.
            if (!drawn)
                break;
            ++counts[drawn->modelName];
        }
        return counts;
    }
    std::vector<std::string> errors()
    {
        // The texts of the error records only, in the order they were logged; records of other
        // kinds are passed over.
        std::vector<std::string> texts;
        for (int32_t i = 0; i < log->recordCount(); ++i) {
            if (log->record(i).kind == LOG_ERROR)
                texts.push_back(log->record(i).text);
        }
        return texts;
    }

    ScopedLogger log;
    test::FakeSceneHost sceneHost;
    test::SceneResources lights{{"harbour"}};
    ObjectRepository objects;
    Scene* scene = nullptr;
    ScriptVariable globals{"globals", VARIABLE_ARRAY};
    FakeNpcHost host;
    // Built from the host, so it has to stay declared after it: members are initialized in the
    // order of their declaration.
    NpcRandomizer npcs{host};
};

// No copy stands in the scene, so both candidates have the far distance 2500 and only the
// frequencies differ: weights 2500 and 7500, or 1/4 and 3/4 of the sum 10000. Over 4000 draws the
// share's standard deviation is about 0.007, well inside the tolerance of 0.03.
TEST_F(NpcRandomizerTest, FrequenciesOneAndThreeDrawAboutAQuarterAndThreeQuarters)
{
    table("villager", {{"fisher", "fisher.stay", 0.0f, "fisher.face", 1.0f},
                          {"baker", "baker.stay", 0.0f, "baker.face", 3.0f}});
    constexpr int DRAWS = 4000;
    std::map<std::string, int> counts = drawShares("villager", PoseMatrix::identity(), DRAWS);
    EXPECT_NEAR(counts["fisher"] / double(DRAWS), 0.25, 0.03);
    EXPECT_NEAR(counts["baker"] / double(DRAWS), 0.75, 0.03);
    EXPECT_TRUE(errors().empty());
}

TEST_F(NpcRandomizerTest, FrequenciesBelowOneCountAsOne)
{
    struct Case {
        float frequency;
        const char* what;
    };
    const Case cases[] = {
        {0.0f, "zero"},
        {-5.0f, "negative"},
        // No number at all would turn every running sum from it on into no
        // number, and every draw into an even one.
        {std::numeric_limits<float>::quiet_NaN(), "not a number"},
    };
    for (const Case& c : cases) {
        // Every case writes its table to the same path, so the previous one has to go first.
        globals.clear();
        table("villager", {{"fisher", "", 0.0f, "", 3.0f}, {"baker", "", 0.0f, "", c.frequency}});
        constexpr int DRAWS = 4000;
        std::map<std::string, int> counts = drawShares("villager", PoseMatrix::identity(), DRAWS);
        // The baker's frequency is raised to 1 against the fisher's 3, which gives 1 / (1 + 3) =
        // 0.25 in each case.
        EXPECT_NEAR(counts["baker"] / double(DRAWS), 0.25, 0.03) << c.what;
    }
}

// A candidate's weight is its frequency times the squared distance to the nearest copy. From (10,
// 0, 10) to (13, 0, 14) that is 3 * 3 + 4 * 4 = 25, while the baker, with no copy, gets the far
// value 2500.
TEST_F(NpcRandomizerTest, ACopyStandingFiveUnitsAwayWeighsAHundredTimesLess)
{
    table("villager", {{"fisher", "fisher.stay", 0.0f, "", 1.0f}, {"baker", "baker.stay", 0.0f, "", 1.0f}});
    const PoseMatrix pose = PoseMatrix::translation({10.0f, 0.0f, 10.0f});
    character("fisher#1", "fisher", {13.0f, 0.0f, 14.0f}, true);
    // One draw fills the candidate list, which stays readable after the call.
    ASSERT_NE(npcs.chooseNpcRandomization("villager", pose), nullptr);
    ASSERT_EQ(npcs.candidates().size(), 2u);
    EXPECT_EQ(npcs.candidates()[0].distance2, 25.0f);
    EXPECT_EQ(npcs.candidates()[1].distance2, NpcCandidate::FAR_DISTANCE2);
    // The running sums: 25, then 25 + 2500.
    EXPECT_EQ(npcs.candidates()[0].weight * 100.0f, npcs.candidates()[1].weight - npcs.candidates()[0].weight);

    constexpr int DRAWS = 20000;
    std::map<std::string, int> counts = drawShares("villager", pose, DRAWS);
    // The expected share is about 0.0099, or some 198 of 20000 draws. The tolerance is smaller
    // than the share, so a fisher who is never drawn fails the test too.
    EXPECT_NEAR(counts["fisher"] / double(DRAWS), 25.0 / 2525.0, 0.004);
}

// The first case is a true copy, and each later one changes a single property of it. "fishe" shows
// that the beginning of a data name is not enough, and at 60 units the square 3600 is held down to
// 2500.
TEST_F(NpcRandomizerTest, OnlyRandomCharactersOfTheSameDataAndTextureSetCountAsCopies)
{
    table("villager", {{"fisher", "", 2.0f, "", 1.0f}, {"baker", "", 0.0f, "", 1.0f}});
    const PoseMatrix pose = PoseMatrix::identity();
    struct Case {
        const char* data;
        bool random;
        int32_t textureSet;
        Vector3 at;
        float fisherDistance2;
        const char* what;
    };
    const Case cases[] = {
        {"fisher", true, 2, {3.0f, 0.0f, 4.0f}, 25.0f, "a copy"},
        {"fisher", false, 2, {3.0f, 0.0f, 4.0f}, 2500.0f, "a model not marked random"},
        {"fisher", true, 0, {3.0f, 0.0f, 4.0f}, 2500.0f, "another texture set"},
        {"fishe", true, 2, {3.0f, 0.0f, 4.0f}, 2500.0f, "another model data"},
        {"fisher", true, 2, {60.0f, 0.0f, 0.0f}, 2500.0f, "farther than 50 units"},
    };
    for (const Case& c : cases) {
        Model* model = character("someone", c.data, c.at, c.random, c.textureSet);
        ASSERT_NE(npcs.chooseNpcRandomization("villager", pose), nullptr) << c.what;
        EXPECT_EQ(npcs.candidates()[0].distance2, c.fisherDistance2) << c.what;
        EXPECT_EQ(npcs.candidates()[1].distance2, 2500.0f) << c.what;
        // Both containers are keyed by address, and a model made for the next case may be given
        // the address of the deleted one.
        host.random.erase(model);
        host.textures.erase(model);
        ASSERT_TRUE(scene->deleteModel(model));
    }
}

TEST_F(NpcRandomizerTest, TheTimeOfDayOfTheSceneChoosesTheTable)
{
    // Listed in the order of the light modes 0 to 3. Each table's only candidate is named after
    // its time of day, so the name drawn tells which table was read.
    const char* names[] = {"morning", "day", "evening", "nighttime"};
    for (int32_t mode = 0; mode < 4; ++mode)
        table("villager", {{names[mode], "", 0.0f, "", 1.0f}}, {}, names[mode]);
    for (int32_t mode = 0; mode < 4; ++mode) {
        scene->setSkyLightMode(mode);
        const NpcCandidate* drawn = npcs.chooseNpcRandomization("villager", PoseMatrix::identity());
        ASSERT_NE(drawn, nullptr) << mode;
        EXPECT_EQ(drawn->modelName, names[mode]);
    }
}

TEST_F(NpcRandomizerTest, MalformedTablesAreRefusedWithTheirMessages)
{
    const std::string path = "npcrandomization.harbour.villager.day";
    struct Case {
        std::set<std::string> skip;
        bool pick;
        std::string error;
    };
    const NpcRow row{"fisher", "fisher.stay", 0.0f, "fisher.face", 1.0f};
    // Builds the whole expected message, as the comparison below is for equal text and not for a
    // part of it.
    const auto missing = [&](const char* column) {
        return std::string("Expected NPC randomization field [") + column + "] at [" + path +
               "] for group [villager]";
    };
    const Case cases[] = {
        {{"anim"}, false, missing("anim")},
        {{"texture"}, false, missing("texture")},
        {{"face-anim"}, false, missing("face-anim")},
        {{"frequency"}, false, missing("frequency")},
        {{"anim"}, true, missing("anim")},
        {{"texture"}, true, missing("texture")},
        {{"face-anim"}, true, missing("face-anim")},
        // The pick never reads the frequency.
        {{"frequency"}, true, ""},
    };
    for (const Case& c : cases) {
        globals.clear();
        // Two equal rows, yet one message is expected per call: the first missing column ends the
        // work and is not reported again for the second candidate.
        table("villager", {row, row}, c.skip);
        log->clear();
        const NpcCandidate* found = c.pick ? npcs.pickNpcRandomization("villager", "fisher", 0, false)
                                           : npcs.chooseNpcRandomization("villager", PoseMatrix::identity());
        const std::vector<std::string> expected = c.error.empty() ? std::vector<std::string>{}
                                                                  : std::vector<std::string>{c.error};
        EXPECT_EQ(errors(), expected) << (c.pick ? "pick" : "choose") << " without " << *c.skip.begin();
        // The result is null exactly when an error is expected, so the pick without a frequency
        // column must still find its fisher.
        EXPECT_EQ(found == nullptr, !c.error.empty()) << c.error;
    }
}

TEST_F(NpcRandomizerTest, ATableThatIsNoArrayOrNoTableAtAllGivesNone)
{
    // Creates the path without making it a 2D array, which is a table of the wrong type and not a
    // missing one.
    ASSERT_TRUE(globals.create("npcrandomization.harbour.villager.day"));
    log->clear();
    EXPECT_EQ(npcs.chooseNpcRandomization("villager", PoseMatrix::identity()), nullptr);
    EXPECT_EQ(npcs.pickNpcRandomization("villager", "fisher", 0, false), nullptr);
    const std::string array = "Expected NPC randomization array at [npcrandomization.harbour.villager.day] for group "
                              "[villager]";
    // The draw and the pick each report the fault once, hence the same text twice.
    EXPECT_EQ(errors(), (std::vector<std::string>{array, array}));

    log->clear();
    EXPECT_EQ(npcs.chooseNpcRandomization("sailor", PoseMatrix::identity()), nullptr);
    EXPECT_TRUE(errors().empty()) << "a group without a table is no fault";

    // Missing globals are an error, unlike a missing group, and the message names the full path
    // from "globals" on.
    host.root = nullptr;
    EXPECT_EQ(npcs.chooseNpcRandomization("villager", PoseMatrix::identity()), nullptr);
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "\n\nCan't find script variable [globals.npcrandomization.harbour.villager.day]"}));
}

TEST_F(NpcRandomizerTest, ShortColumnsAndOddElementsLeaveDefaults)
{
    // One row only, so every column starts with a single element.
    ScriptVariable& cell = table("villager", {{"fisher", "fisher.stay", 1.0f, "fisher.face", 1.0f}});
    // A second candidate only the first column knows, with an array as its
    // animation; a frequency column of text.
    cell.childAt(0)->appendChild("baker", VARIABLE_ARRAY).appendChild("x").setText("y");
    cell.childAt(3)->childAt(0)->setText("3");
    (void)npcs.chooseNpcRandomization("villager", PoseMatrix::identity());
    // The first column alone decides how many candidates there are; the shorter ones don't cut the
    // list.
    ASSERT_EQ(npcs.candidates().size(), 2u);
    const NpcCandidate& baker = npcs.candidates()[1];
    EXPECT_EQ(baker.modelName, "baker");
    EXPECT_EQ(baker.animation, "");
    EXPECT_EQ(baker.faceAnimation, "");
    EXPECT_EQ(baker.texture, 0.0f);
    EXPECT_EQ(npcs.candidates()[0].weight, 3.0f * 2500.0f) << "the text \"3\" reads as 3";
    // Weights are running sums: the fisher's 7500 plus the baker's own 2500, as a missing
    // frequency counts as 1.
    EXPECT_EQ(baker.weight, 3.0f * 2500.0f + 2500.0f);

    // A table whose first column is empty has no candidates, and no message.
    globals.clear();
    ScriptVariable& empty = table("villager", {});
    (void)empty;
    log->clear();
    EXPECT_EQ(npcs.chooseNpcRandomization("villager", PoseMatrix::identity()), nullptr);
    EXPECT_TRUE(errors().empty());
}

TEST_F(NpcRandomizerTest, PickMatchesModelAndTextureSetAndStoresAnyAsZero)
{
    // The fisher appears three times, for set 2, for any set and for set 3, so a pick for set 2
    // may return the first or the third row but not the last.
    table("villager", {{"fisher", "fisher.stay", 2.0f, "fisher.face2", 1.0f},
                          {"baker", "baker.stay", -1.0f, "baker.face", 1.0f},
                          {"fisher", "fisher.speak", -1.0f, "fisher.faceany", 1.0f},
                          {"fisher", "fisher.walk", 3.0f, "fisher.face3", 1.0f}});
    struct Case {
        const char* model;
        int32_t textureSet;
        bool firstOnly;
        std::set<std::string> animations;
        const char* what;
    };
    const Case cases[] = {
        {"fisher", 2, true, {"fisher.stay"}, "the first match"},
        {"fisher", 2, false, {"fisher.stay", "fisher.speak"}, "its set and the one for any set"},
        {"fisher", 7, false, {"fisher.speak"}, "only the one for any set"},
        {"baker", 0, false, {"baker.stay"}, "any set"},
        {"sailor", 0, false, {}, "no candidate of the model"},
    };
    for (const Case& c : cases) {
        std::set<std::string> drawn;
        // With several matches the pick is random, so it is repeated and the set gathers every
        // animation that turned up. For "sailor" the first pick is null and the set stays empty,
        // as expected.
        for (int i = 0; i < 200; ++i) {
            const NpcCandidate* found = npcs.pickNpcRandomization("villager", c.model, c.textureSet, c.firstOnly);
            if (!found)
                break;
            drawn.insert(found->animation);
            EXPECT_GE(found->texture, 0.0f) << c.what << ": a negative set is stored as 0";
        }
        EXPECT_EQ(drawn, c.animations) << c.what;
    }
    // Asked for set 5, the candidate for any set still reports 0: neither the set asked for nor
    // the table's -1 is handed on.
    const NpcCandidate* any = npcs.pickNpcRandomization("villager", "baker", 5, true);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->texture, 0.0f);
    EXPECT_EQ(any->faceAnimation, "baker.face");
}

TEST_F(NpcRandomizerTest, PickReadsALaterColumnOnlyForAMatchingCandidate)
{
    table("villager", {{"fisher", "fisher.stay", 0.0f, "", 1.0f}}, {"face-anim"});
    EXPECT_EQ(npcs.pickNpcRandomization("villager", "sailor", 0, false), nullptr);
    EXPECT_TRUE(errors().empty()) << "no candidate reached the missing column";
    // The same table now gives an error, because a match makes the pick read on to the missing
    // "face-anim".
    EXPECT_EQ(npcs.pickNpcRandomization("villager", "fisher", 0, false), nullptr);
    EXPECT_EQ(errors().size(), 1u);
}

TEST_F(NpcRandomizerTest, GroupsAreListedAfterWhatTheListHeld)
{
    // The groups come out in the order their tables were added, each with a '$' before its name.
    table("villager", {{"fisher", "", 0.0f, "", 1.0f}});
    table("sailor", {{"fisher", "", 0.0f, "", 1.0f}});
    std::vector<std::string> out = {"boat"};
    npcs.collectNpcRandomizationGroups(out);
    EXPECT_EQ(out, (std::vector<std::string>{"boat", "$villager", "$sailor"}));

    // A scene whose entry is no named-children variable has no groups.
    globals.clear();
    // Here the scene's entry exists but is a string, so there are no children to list.
    globals.appendChild("npcrandomization", VARIABLE_ARRAY).appendChild("harbour", VARIABLE_STRING);
    out.clear();
    npcs.collectNpcRandomizationGroups(out);
    EXPECT_TRUE(out.empty());

    host.root = nullptr;
    log->clear();
    npcs.collectNpcRandomizationGroups(out);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(errors(), (std::vector<std::string>{"\n\nCan't find script variable [globals.npcrandomization.harbour]"}));
}

TEST(DefaultCharacterAnimation, FindsTheLongestPieceForTheBodyAndShortensOnForTheFace)
{
    // The order is part of the test: "guard_old.walk" stands before the standing animation, and
    // "miner.face.speak" before "miner.speak", so taking the first name that begins or ends right
    // would give a wrong answer.
    const std::vector<std::string> animations = {
        "guard_old.walk", "guard_old.face.smile", "guard_old.stay", "guard_old.speak", "smith_old.stay",
        "smith.face.talk", "baker_x.walk", "baker.stay", "miner.face.speak", "miner.speak", "oldman.stay",
    };
    struct Case {
        const char* name;
        bool face;
        const char* expected;
        const char* what;
    };
    // For "smith_old" the body matches at full length, but the face is found only after shortening
    // to "smith". "baker_x" matches "baker_x.walk" at full length, so the search ends there with
    // an empty result although "baker.stay" exists.
    const Case cases[] = {
        {"guard_old", false, "guard_old.stay", "the standing animation before the speaking one"},
        {"guard_old", true, "guard_old.face.smile", "the face"},
        {"guard_young", false, "guard_old.stay", "shortened down to \"guard_\""},
        {"smith_old", false, "smith_old.stay", "the body of the longest piece"},
        {"smith_old", true, "smith.face.talk", "the face goes on shortening"},
        {"baker_x", false, "", "the longest piece has neither: empty, no shorter try"},
        {"miner", false, "miner.speak", "speaking, never a face animation"},
        {"the_oldman", false, "oldman.stay", "a piece from a later start"},
        {"abc", false, "kept", "too short to search"},
        {"nobody", false, "kept", "nothing found"},
        {"nobody", true, "kept", "no face found"},
    };
    for (const Case& c : cases) {
        // The starting text tells two outcomes apart: a search that finds no piece leaves it as it
        // was, while a piece without a fitting animation empties it.
        std::string out = "kept";
        defaultCharacterAnimation(animations, c.name, out, c.face);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

} // namespace
} // namespace kv
