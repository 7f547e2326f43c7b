// The scene's finders (the model that follows another, the nearest model,
// the head a character looks at), its dialogs, its path grid, and the
// update's sweep of models and particle effects that asked to go.
#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/resource/ResourceContext.h"
#include "core/resource/ResourceEntry.h"
#include "character/PathGridDataManager.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "core/thread/SpinLock.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "model/Model.h"
#include "scene/FakeSceneHost.h"
#include "scene/ObjectRepository.h"
#include "scene/Particle.h"
#include "scene/PathGridBlocking.h"
#include "scene/PathGridGame.h"
#include "scene/Scene.h"
#include "scene/SceneRecord.h"
#include "scene/SceneSettings.h"
#include "scene/StandInObject.h"
#include "support/PackageGame.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {
namespace {

// Sets up one scene without data, places bare models in it by hand, and checks which of them the
// scene's searches pick and what its lists hold after changes. The camera stands at the origin and
// looks along minus z, so a model's depth is its negated z. Nothing is rendered: a test marks a
// model as drawn itself, and the fake host supplies the dialogs and records the calls made on
// them. Refused requests are checked by their result and their log message. The camera's focus
// settings are shared by all scenes, so the test that changes them puts the defaults back. The
// last test needs no scene and checks the bookkeeping of blocked grid cells alone.
class SceneFindersTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The host and the light sets are given to the repository before it makes the scene that
        // uses them.
        objects.setHost(&host);
        objects.setLightSets(lights.get());
        scene = objects.scene(objects.createScene("harbour"));
        ASSERT_NE(scene, nullptr);
        // The camera "default", first and current; a scene without data
        // has no models of its own.
        ASSERT_TRUE(scene->initialize());
        scene->currentSceneCamera()->setPose(PoseMatrix::identity(), CurrentTime{});
        // Drops the messages of the set-up, so a test finds only what it caused itself.
        log->clear();
    }
    void TearDown() override
    {
        // Dialogs go before the scene. Index 0 is taken each time because a deletion moves the
        // last entry into the freed place; the loop ends when the list is empty.
        while (scene->dialogCount() > 0)
            (void)scene->delDialog(scene->dialogAt(0)->name());
        (void)scene->release();
    }
    // A model at `at`, drawn (so in view and active), with the scene bits given.
    Model* drawnModel(const std::string& name, const Vector3& at, uint32_t sceneBits)
    {
        Model* model = scene->createModel("lamp", name, PoseMatrix::translation(at));
        EXPECT_NE(model, nullptr);
        // Stands in for being drawn. The searches pass over a model without it, so a test hides a
        // model by setting it back to false.
        model->pushed = true;
        model->setSceneFlag(sceneBits, true);
        return model;
    }
    // True only if a record equals the whole text; part of a message is not enough.
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i)
            if (log->record(i).text == text)
                return true;
        return false;
    }

    // Declared first and so destroyed last: it still takes messages while the other members go.
    ScopedLogger log;
    test::FakeSceneHost host;
    test::SceneResources lights{{"harbour"}};
    // Declared after the host and the light sets it points to, so it is destroyed before them.
    ObjectRepository objects;
    Scene* scene = nullptr;
};

// A search in list order: sail and flag both follow the boat, and sail, made first, is the answer.
TEST_F(SceneFindersTest, TheLinkedModelIsTheFirstOtherModelFollowingTheParent)
{
    Model* boat = drawnModel("boat", {0.0f, 0.0f, 0.0f}, 0);
    Model* sail = drawnModel("sail", {0.0f, 1.0f, 0.0f}, 0);
    Model* flag = drawnModel("flag", {0.0f, 2.0f, 0.0f}, 0);
    Model* buoy = drawnModel("buoy", {3.0f, 0.0f, 0.0f}, 0);
    ASSERT_TRUE(sail->link_object(boat, "boat", ""));
    ASSERT_TRUE(flag->link_object(boat, "boat", ""));
    struct Case {
        const GameObject* parent;
        Model* expected;
        const char* what;
    };
    // The sail follows the boat but has no follower itself, so links are read in one direction
    // only.
    const Case cases[] = {
        {boat, sail, "the first of two followers"},
        {sail, nullptr, "a model followed by none"},
        {buoy, nullptr, "a free model"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scene->findLinkedModel(c.parent), c.expected);
    }
    log->clear();
    // A null parent finds nothing and is reported in the log, where an object without followers is
    // an ordinary empty result.
    EXPECT_EQ(scene->findLinkedModel(nullptr), nullptr);
    EXPECT_TRUE(logged("Game object error [NULL]: Memory broken in GameObject index access"));
}

// Ghost and crate, at 0.5, are nearer than the rest, but one is not in view and the other lacks
// the skeleton bit. West and east are both 2 away, and west wins because it was made first. Far,
// at 9, loses on distance.
TEST_F(SceneFindersTest, TheNearestModelIsAnotherRootSkeletonInViewFirstOfEqualDistances)
{
    Model* hero = drawnModel("hero", {0.0f, 0.0f, 0.0f}, Model::FLAG_ROOT_SKELETON);
    // Asked while the hero is alone: a model at distance 0 from itself must not be its own
    // nearest.
    EXPECT_EQ(scene->findNearestModel(*hero), nullptr) << "only itself";
    Model* hidden = drawnModel("ghost", {0.5f, 0.0f, 0.0f}, Model::FLAG_ROOT_SKELETON);
    hidden->pushed = false; // not in view
    drawnModel("crate", {0.5f, 0.0f, 0.0f}, 0); // no skeleton
    Model* west = drawnModel("west", {-2.0f, 0.0f, 0.0f}, Model::FLAG_ROOT_SKELETON);
    drawnModel("east", {2.0f, 0.0f, 0.0f}, Model::FLAG_ROOT_SKELETON);
    drawnModel("far", {0.0f, 9.0f, 0.0f}, Model::FLAG_ROOT_SKELETON);
    EXPECT_EQ(scene->findNearestModel(*hero), west);
}

// Each model here is ruled out for a reason of its own: behind the camera, beyond the default
// range of 20, too far to the side, without the target bit, or not in view.
TEST_F(SceneFindersTest, WithoutAHeadInRangeThereIsNoLookTargetAndOutStaysAsItWas)
{
    // The camera at the origin looks along minus z.
    drawnModel("behind", {0.0f, 0.0f, 5.0f}, Model::FLAG_LOOK_TARGET);
    drawnModel("too far", {0.0f, 0.0f, -25.0f}, Model::FLAG_LOOK_TARGET);
    // It is only about 5.1 away, well within range; the angle atan2(1, 5), about 0.197, is what
    // rules it out.
    drawnModel("aside", {5.0f, 0.0f, -1.0f}, Model::FLAG_LOOK_TARGET); // atan2(1, 5) < 0.35
    drawnModel("no target", {0.0f, 0.0f, -3.0f}, 0);
    drawnModel("hidden", {0.0f, 0.0f, -4.0f}, Model::FLAG_LOOK_TARGET)->pushed = false;
    // A position no model has, so any write to the result shows. A search that fails must leave
    // the caller's pose alone.
    const PoseMatrix before = PoseMatrix::translation({7.0f, 8.0f, 9.0f});
    PoseMatrix out = before;
    EXPECT_FALSE(scene->findLookTarget(out, nullptr));
    EXPECT_EQ(out.origin, before.origin);
}

// A head's angle is atan2 of its depth and its distance to the side, so straight ahead is about
// 1.571 and smaller values lie further aside. Heads of at least 0.75 go first, the deepest of them
// winning; the others count only when there is no such head.
TEST_F(SceneFindersTest, TheLookTargetIsTheDeepestSteepHeadElseTheDeepestOfAll)
{
    struct Case {
        std::vector<Vector3> heads;
        std::optional<Vector3> expected;
        const char* what;
    };
    // Angles: (0, 0, -4) straight ahead; (2, 0, -2) is 0.785 steep; (3, 0,
    // -2) 0.588 and (4, 0, -3) 0.644, both below 0.75.
    const Case cases[] = {
        {{{0.0f, 0.0f, -4.0f}, {0.0f, 0.0f, -6.0f}}, Vector3{0.0f, 0.0f, -6.0f}, "the deeper of two steep heads"},
        {{{0.0f, 0.0f, -3.0f}, {0.0f, 1.0f, -3.0f}}, Vector3{0.0f, 0.0f, -3.0f}, "the first of equal depths"},
        {{{2.0f, 0.0f, -2.0f}, {4.0f, 0.0f, -3.0f}}, Vector3{2.0f, 0.0f, -2.0f}, "a steep head before a deeper flat one"},
        {{{3.0f, 0.0f, -2.0f}, {4.0f, 0.0f, -3.0f}}, Vector3{4.0f, 0.0f, -3.0f}, "no steep head: the deepest of all"},
    };
    // Third case: (2, 0, -2) is only 2 deep but has the angle 0.785, so it beats (4, 0, -3), 3
    // deep with 0.644. Fourth case: 0.588 and 0.644 both fall short, so depth alone decides and 3
    // beats 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Model*> made;
        for (size_t i = 0; i < c.heads.size(); ++i)
            made.push_back(drawnModel("head" + std::to_string(i), c.heads[i], Model::FLAG_LOOK_TARGET));
        // A fresh pose for each case, so a target left from the case before cannot pass for a new
        // one.
        PoseMatrix out;
        EXPECT_EQ(scene->findLookTarget(out, nullptr), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(out.origin, *c.expected);
        }
        // The heads must go before the next case, which would otherwise choose among these as
        // well.
        for (Model* model : made)
            EXPECT_TRUE(scene->deleteModel(model));
    }
}

// The bone's offset (0, 1.5, 0) is added to the model at (0, 0, -6), giving (0, 1.5, -6). The
// models of the other tests have no such bone and are aimed at by their own position.
TEST_F(SceneFindersTest, TheLookTargetIsTheHeadBoneWhereTheModelHasOne)
{
    Model* captain = drawnModel("captain", {0.0f, 0.0f, -6.0f}, Model::FLAG_LOOK_TARGET);
    captain->addBone("bip01 head", PoseMatrix::translation({0.0f, 1.5f, 0.0f}));
    PoseMatrix out;
    EXPECT_TRUE(scene->findLookTarget(out, nullptr));
    EXPECT_EQ(out.origin, (Vector3{0.0f, 1.5f, -6.0f}));
}

// Shows that the search reads the range from the settings at each call: the same two models give
// three answers.
TEST_F(SceneFindersTest, TheFocusSettingsBoundTheLookTarget)
{
    drawnModel("near", {3.0f, 0.0f, -2.0f}, Model::FLAG_LOOK_TARGET); // 3.6 away, 0.588 steep
    drawnModel("deep", {0.0f, 0.0f, -12.0f}, Model::FLAG_LOOK_TARGET);
    struct Case {
        const char* settings;
        Vector3 expected;
    };
    // With the default range of 20 the deep model wins, being straight ahead. A range of 10 drops
    // it at 12, and the near one at 3.6 is taken although it is not steep. A range of 3 drops
    // both, and the new pose keeps its origin of zero.
    const Case cases[] = {
        {"", {0.0f, 0.0f, -12.0f}},
        {"[camera]\ndof_maximum_focus_aim_distance = 10\n", {3.0f, 0.0f, -2.0f}},
        {"[camera]\ndof_maximum_focus_aim_distance = 3\n", {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        IniConfig settings;
        MemoryStream text;
        ASSERT_EQ(text.write(c.settings, static_cast<int32_t>(std::strlen(c.settings))),
            static_cast<int32_t>(std::strlen(c.settings)));
        // Writing leaves the position behind the text; the parser has to start at its beginning.
        text.setPosition(0);
        ASSERT_GE(settings.parse(text, false), 0);
        // Replaces the settings of the case before. A key that is not given falls back to its
        // default, as the empty first text shows.
        readCameraSettings(settings);
        PoseMatrix out;
        // Both targets have a z other than 0, so an expected z of 0 stands for finding none.
        EXPECT_EQ(scene->findLookTarget(out, nullptr), c.expected.z != 0.0f);
        EXPECT_EQ(out.origin, c.expected);
    }
    // An empty configuration brings the defaults back, 20 for the range and 0.75 for the angle.
    // Without this the tests run afterwards would search with a range of 3.
    IniConfig none;
    readCameraSettings(none);
    EXPECT_EQ(dofMaximumFocusAimDistance(), 20.0f);
    EXPECT_EQ(dofMaximumFocusAngle(), 0.75f);
}

// With a looker given and a main dialog present, the dialog's answer is final. Without a looker
// the dialog is not asked and the heads are searched as usual.
TEST_F(SceneFindersTest, TheMainDialogChoosesForALookerAndThe3dModeChoosesNothing)
{
    Model* hero = drawnModel("hero", {0.0f, 0.0f, -6.0f}, Model::FLAG_LOOK_TARGET);
    auto* dialog = static_cast<test::FakeDialog*>(scene->createDialog("captain.start", true));
    ASSERT_NE(dialog, nullptr);
    // What the fake answers when asked where to look. No model stands there, so this position can
    // only come from the dialog.
    dialog->lookAt = PoseMatrix::translation({1.0f, 2.0f, 3.0f});
    PoseMatrix out;
    EXPECT_TRUE(scene->findLookTarget(out, hero));
    EXPECT_EQ(out.origin, (Vector3{1.0f, 2.0f, 3.0f}));
    dialog->lookAt.reset();
    // The hero is a valid target in range, so a fall back to the heads would return true here.
    EXPECT_FALSE(scene->findLookTarget(out, hero)) << "the dialog decides, even on nothing";
    EXPECT_TRUE(scene->findLookTarget(out, nullptr)) << "without a looker the heads decide";
    EXPECT_EQ(out.origin, (Vector3{0.0f, 0.0f, -6.0f}));
    // The same call has just found the hero; only the host's camera mode is different now.
    host.cameraMode = 10;
    EXPECT_FALSE(scene->findLookTarget(out, nullptr));
}

// A request is the data name and the start, joined by a dot. The two parts reach the dialog in
// lower case, while the dialog's own name keeps the request's spelling.
TEST_F(SceneFindersTest, OneMainDialogAtATimeAndNoRequestTwice)
{
    GameObject* main = scene->createDialog("Captain.Start", true);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(scene->mainDialog(), main);
    const auto& made = static_cast<test::FakeDialog&>(*main);
    EXPECT_EQ(made.data, "captain");
    EXPECT_EQ(made.start, "start");
    EXPECT_EQ(made.sceneLink, scene->selfLink());
    EXPECT_TRUE(host.dialogCalls.empty()) << "not pushed while the scene is not";

    struct Refusal {
        const char* request;
        bool main;
        const char* message;
    };
    // Each request fails at a different check. The first has a new name but asks for a second main
    // dialog; the second is not main, so it gets as far as the duplicate name; the third has no
    // dot; the fourth is well formed, but no dialog comes of it.
    const Refusal refusals[] = {
        {"mate.start", true, "Can't create new main scene dialog: Delete old main scene dialog first"},
        {"Captain.Start", false, "Dialog with name [Captain.Start] already exist in scene [harbour]"},
        {"captain", false, "Can't validate dialog name"},
        {"broken.start", false, "Cannot create dialog instance [broken.start] (in scene [harbour]"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.request);
        log->clear();
        EXPECT_EQ(scene->createDialog(r.request, r.main), nullptr);
        EXPECT_TRUE(logged(r.message));
        // A refused request must not leave a half-made entry in the list.
        EXPECT_EQ(scene->dialogCount(), 1);
    }
    EXPECT_TRUE(logged("Cannot create dialog instance [broken.start] (in scene [harbour]"));

    // Set by hand in place of a real push. From here on a new dialog is pushed as soon as it is
    // made, which the recorded calls show.
    scene->sceneFlags |= Scene::SCENE_PUSHED;
    GameObject* side = scene->createDialog("mate.start", false);
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(host.dialogCalls, (std::vector<std::string>{"push mate.start"}));
    // Taken before the deletion, because the pointer must not be used after it.
    const int32_t mainLink = main->selfLink();
    EXPECT_TRUE(scene->delDialog("Captain.Start"));
    EXPECT_FALSE(objects.alive(mainLink));
    EXPECT_EQ(scene->mainDialog(), nullptr);
    EXPECT_EQ(scene->dialogAt(0), side) << "the last entry took the freed place";
    EXPECT_EQ(scene->dialogCount(), 1);
    EXPECT_TRUE(scene->delDialog("mate.start"));
    // Only a pushed dialog is popped.
    EXPECT_EQ(host.dialogCalls, (std::vector<std::string>{"push mate.start", "release Captain.Start",
                                    "pop mate.start", "release mate.start"}));
    // This dialog is left for TearDown to delete.
    EXPECT_NE(scene->createDialog("bosun.start", true), nullptr) << "a new main dialog once the old one went";
    log->clear();
    EXPECT_FALSE(scene->delDialog("Captain.Start"));
    EXPECT_TRUE(logged("delDialog(): Can't find dialog object [Captain.Start] in scene [harbour]"));
    // Takes the hand-set bit back, since the scene itself was never pushed.
    scene->sceneFlags &= ~Scene::SCENE_PUSHED;
}

// Two of the three models ask to go, with the one that stays between them, so a sweep that loses
// its place after a deletion would show.
TEST_F(SceneFindersTest, TheUpdateDeletesModelsThatAskToGoAndFinishedParticles)
{
    Model* sunk = drawnModel("sunk", {0.0f, 0.0f, 0.0f}, Model::FLAG_DELETE_REQUEST);
    Model* afloat = drawnModel("afloat", {0.0f, 0.0f, 0.0f}, 0);
    Model* wreck = drawnModel("wreck", {0.0f, 0.0f, 0.0f}, Model::FLAG_DELETE_REQUEST);
    Particle* spent = scene->createParticle("smoke", "spent", 1.0f, PoseMatrix::identity());
    Particle* burning = scene->createParticle("smoke", "burning", 1.0f, PoseMatrix::identity());
    ASSERT_TRUE(spent && burning);
    spent->ownerFlags |= PARTICLE_FINISHED;
    // Links, not pointers: the objects are destroyed by the update, and the repository can still
    // be asked whether a link is alive.
    const std::vector<int32_t> gone = {sunk->selfLink(), wreck->selfLink(), spent->selfLink()};
    const int32_t models = scene->modelCount();
    EXPECT_TRUE(scene->update(CurrentTime(), 0));
    for (const int32_t link : gone)
        EXPECT_FALSE(objects.alive(link));
    // Exactly the two that asked are gone; the checks below make sure that the right ones stayed.
    EXPECT_EQ(scene->modelCount(), models - 2);
    EXPECT_EQ(scene->findModel("afloat"), afloat);
    EXPECT_EQ(scene->particleCount(), 1);
    EXPECT_EQ(scene->findParticle("burning"), burning);
}

// The flag in the scene's flags works once: the next request for the grid data drops what is
// loaded and clears the flag, and later requests leave the data alone.
TEST_F(SceneFindersTest, AfterASavedGameIsReadThePathGridDataIsLoadedAgainOnce)
{
    EXPECT_EQ(scene->pathGridData(), nullptr) << "no path-grid data manager";
    test::PathGridGame grid;
    ASSERT_TRUE(grid.start());
    // From here on the scene finds a manager and asks it for its grid, named "grid_" and the
    // scene's name.
    host.grids = grid.grids.get();
    ResourceEntry* entry = scene->pathGridData();
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name(), "grid_harbour");
    // There must be data in the slot first, or letting go of it could not be seen.
    ASSERT_TRUE(entry->slot().loadHeader(nullptr));
    scene->sceneFlags |= SceneRecord::FLAG_RELOAD_PATH_GRID;
    // The entry stays the same one; only its contents are dropped.
    EXPECT_EQ(scene->pathGridData(), entry);
    EXPECT_EQ(entry->slot().data(), nullptr) << "let go of once";
    EXPECT_EQ(scene->sceneFlags & SceneRecord::FLAG_RELOAD_PATH_GRID, 0u);
    ASSERT_TRUE(entry->slot().loadHeader(nullptr));
    EXPECT_EQ(scene->pathGridData(), entry);
    EXPECT_NE(entry->slot().data(), nullptr) << "kept the next time";
    // Emptied again, so that data found below can only have been loaded by the refresh.
    entry->slot().release();

    // The refresh loads the data one period (1 s of world time) after the
    // first call.
    CurrentTime time;
    // The call at 5.0 only starts the period, and 5.5 is half a second into it, so neither loads
    // anything.
    for (const double at : {5.0, 5.5}) {
        time.world.time = at;
        EXPECT_TRUE(scene->updateGridBlocking(time));
        EXPECT_EQ(entry->slot().data(), nullptr) << at;
    }
    // 6.0 - 5.0 is the full period of 1, so this call loads the data and notes its own time as the
    // last update.
    time.world.time = 6.0;
    EXPECT_TRUE(scene->updateGridBlocking(time));
    EXPECT_NE(entry->slot().data(), nullptr);
    EXPECT_EQ(scene->gridBlocking().lastUpdate, 6.0);
    entry->slot().release();
}

// The object names this scene as its own but was never put in the scene's list, and the list is
// what counts for a deletion.
TEST_F(SceneFindersTest, AGridNotInTheSceneIsNotDeleted)
{
    std::unique_ptr<GameObject> made = std::make_unique<StandInObject>(OBJECT_GRID, "paths", 0, scene->selfLink());
    // The plain pointer is taken first, because the repository takes the object over from the
    // owning one.
    GameObject* grid = made.get();
    const int32_t link = objects.allocate(made);
    ASSERT_GT(link, 0);
    EXPECT_FALSE(scene->deleteGrid(grid));
    EXPECT_TRUE(logged("Can't find grid object [paths] in scene [harbour]"));
    // The refusal must leave the object alive, since the scene does not hold it.
    EXPECT_TRUE(objects.alive(link));
    log->clear();
    EXPECT_FALSE(scene->deleteGrid(nullptr));
    EXPECT_TRUE(logged("Game object error [NULL]: Memory broken in GameObject index access"));
    // The scene will not delete this object, so the test does it.
    objects.destroy(link);
}

// Blocking works in rounds: the cells blocked in the last round are compared with those found now,
// and each resulting mark is handed to a callback.
TEST(PathGridBlockingTest, CellsNoLongerFoundAreReleasedAndFoundOnesBlocked)
{
    const int32_t a = PathGridBlocking::cell(0, 0);
    const int32_t b = PathGridBlocking::cell(2, 5);
    const int32_t c = PathGridBlocking::cell(7, 1);
    // Cell (0, 0) is not the number 0: its value has a one in each 16-bit half.
    EXPECT_EQ(a, 0x10001);
    EXPECT_EQ(PathGridBlocking::cellRow(b), 2);
    EXPECT_EQ(PathGridBlocking::cellColumn(b), 5);
    struct Case {
        // The cells blocked before, the cells found now, and the marks expected from the two, in
        // order.
        std::vector<int32_t> blocked;
        std::vector<int32_t> found;
        std::vector<std::pair<int32_t, bool>> marks;
        const char* what;
    };
    // In the last case a was blocked and is not found, so it is released. Then b, blocked already,
    // is marked again, and c is marked for the first time.
    const Case cases[] = {
        {{}, {}, {}, "nothing blocked, nothing found"},
        {{a, b}, {}, {{a, false}, {b, false}}, "nothing found: every blocked cell released"},
        {{a, b}, {b, c}, {{a, false}, {b, true}, {c, true}}, "found cells stay or become blocked"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        PathGridBlocking blocking;
        blocking.blockedCells = k.blocked;
        blocking.foundCells = k.found;
        std::vector<std::pair<int32_t, bool>> marks;
        blocking.apply([&marks](int32_t cell, bool blocked) { marks.emplace_back(cell, blocked); });
        // Compared as a sequence, so the releases have to come before the new marks.
        EXPECT_EQ(marks, k.marks);
        // The found cells become the blocked ones, which is what the next round starts from.
        EXPECT_EQ(blocking.blockedCells, k.found);
    }
}

} // namespace
} // namespace kv
