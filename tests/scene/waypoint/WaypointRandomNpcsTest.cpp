// The random background characters of a scene's waypoint set drawn again:
// which characters wait (new, in view, inactive), that a re-drawn one keeps
// its predecessor's link and action ranges, and that each is made under the
// engine lock.
#include "WaypointSets.h"

#include "core/resource/ResourceGame.h"
#include "model/anim/AnimationLibraryFake.h"
#include "model/anim/ChannelNames.h"
#include "scene/FakeSceneHost.h"
#include "scene/pose/ScenePoseHost.h"
#include "scene/pose/KvPoseModel.h"
#include "scene/waypoint/WaypointDataManager.h"
#include "scene/waypoint/WaypointDataRef.h"
#include "support/SceneResources.h"

namespace kv {
namespace {

// Two characters and a plain point. Only the Model poses cause draws, so a full round raises
// draws() by 2.
const std::vector<test::PlacedPose> VILLAGE = {
    {KVPOSE_MODEL, "villager#1", {2.0f, 0.0f, 0.0f}},
    {KVPOSE_MODEL, "villager#2", {4.0f, 0.0f, 0.0f}},
    {KVPOSE_POINT, "well", {0.0f, 0.0f, 8.0f}},
};

class RandomNpcs : public testing::Test {
protected:
    void SetUp() override
    {
        game.file("village.wp", test::waypointFileOf(VILLAGE));
        ASSERT_TRUE(game.start()) << game.log->lastText();
        waypoints = std::make_unique<WaypointDataManager>(*game.context);
        set = waypoints->createReference(*waypoints->findOrCreate("village", false), 1);
        ASSERT_NE(set->data(), nullptr);
        // The poses are changed before the allocate() at the end, since allocating is what makes
        // the first two draws from host.candidates.
        for (KvPose_Model* pose : villagers()) {
            pose->modelName = "$villager";
            pose->trajectory.points.clear();
        }
        // No first draw uses run; the re-draw test picks it to tell a new character from the old
        // one.
        for (const char* name : {"walk", "stand", "run"})
            animations.add(name, 30, true);
        sceneHost.animationManager = &animations.animations;
        objects.setHost(&sceneHost);
        objects.setLightSets(lights.get());
        scene = objects.scene(objects.createScene("village"));
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->initialize());
        host.scene = scene;
        host.candidates = {{"cube", "walk", "", 1.0f}, {"lamp", "stand", "", 2.0f}};
        ASSERT_TRUE(set->allocate());
    }
    void TearDown() override
    {
        // Undone in the reverse of SetUp: the characters are released while their scene still
        // exists, and the reference goes before the manager's sets.
        if (set->data() && set->data()->allocated)
            (void)set->deallocate();
        set.reset();
        waypoints->releaseAll();
        (void)scene->release();
    }

    std::vector<KvPose_Model*> villagers()
    {
        return {static_cast<KvPose_Model*>(set->find(KVPOSE_MODEL, "villager#1", false)),
                static_cast<KvPose_Model*>(set->find(KVPOSE_MODEL, "villager#2", false))};
    }
    // Looked up through the pose's link each time, because a re-draw replaces the object and a
    // kept pointer would go stale. The result is null when the index gives no Model.
    Model* modelOf(const KvPose_Model& pose) { return dynamic_cast<Model*>(objects.object(pose.instance.index())); }
    // Every character shown in its pushed scene, seen or not by the last view.
    void show(bool seen)
    {
        for (KvPose_Model* pose : villagers()) {
            Model* model = modelOf(*pose);
            ASSERT_NE(model, nullptr);
            model->pushed = true;
            // evaluateView() also ends a character's newness: after show(true) a re-draw goes
            // ahead without the flag that asks for all.
            model->evaluateView(seen);
        }
    }
    size_t draws() const { return host.drawnGroups.size(); }

    test::ResourceGame game;
    std::unique_ptr<WaypointDataManager> waypoints;
    std::unique_ptr<WaypointDataRef> set;
    test::AnimationLibraryFake animations;
    test::FakeSceneHost sceneHost;
    test::SceneResources lights{{"village"}};
    ObjectRepository objects;
    Scene* scene = nullptr;
    test::ScenePoseHost host{objects};
    // Declared last, so it is taken down before the host and before the objects the host refers
    // to.
    ScopedPoseInstanceHost installed{host};
};

TEST_F(RandomNpcs, ACharacterStillNewWaitsUnlessAllAreAsked)
{
    ASSERT_EQ(draws(), 2u);
    for (KvPose_Model* pose : villagers()) {
        ASSERT_NE(modelOf(*pose), nullptr);
        modelOf(*pose)->pushed = true;
    }
    // The second argument takes in characters in view, the third also those still new. Newness is
    // what holds the villagers back here, as they are pushed but have never been viewed.
    WaypointDataInstance::recreateRandomNpcs(*set, true, false);
    EXPECT_EQ(draws(), 2u);
    EXPECT_EQ(host.locks, 0);
    WaypointDataInstance::recreateRandomNpcs(*set, true, true);
    EXPECT_EQ(draws(), 4u);
    // One lock for each character drawn again; the first two draws in allocate() took none, as the
    // zero above shows.
    EXPECT_EQ(host.locks, 2);
}

TEST_F(RandomNpcs, AReDrawnCharacterKeepsItsLinkAndActionRanges)
{
    show(false);
    KvPose_Model& first = *villagers()[0];
    const uint32_t link = first.instance.word();
    ASSERT_EQ(modelOf(first)->dataName, "cube");
    // Five different values, so a range lost or swapped in the hand-over would show.
    const Model::ActionRanges kept{1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    ASSERT_TRUE(modelOf(first)->setFirstActionRanges(kept));
    // The next draws give the first villager a cube again, the second a lamp.
    host.candidates = {{"cube", "run", "", 1.0f}, {"lamp", "stand", "", 2.0f}};
    host.drawnGroups.clear();
    host.madeUnderLock.clear();

    WaypointDataInstance::recreateRandomNpcs(*set, false, false);

    EXPECT_EQ(draws(), 2u);
    EXPECT_EQ(host.madeUnderLock, (std::vector<bool>{true, true}));
    EXPECT_EQ(host.lockDepth, 0);
    EXPECT_EQ(first.instance.word(), link);
    Model* redrawn = modelOf(first);
    ASSERT_NE(redrawn, nullptr);
    EXPECT_EQ(GameObjectLink::fromObject(redrawn).word(), link);
    // The old and the new character are both made from cube, so the animation, run in place of
    // walk, is what proves that the re-draw took place.
    EXPECT_EQ(test::channelAnimations(redrawn->animation.channels[0]), std::vector<std::string>{"run"});
    // The replacement counts as new again, so it waits in its turn until it is viewed or all are
    // asked for.
    EXPECT_EQ(redrawn->flagsEx & (Model::FLAG2_NEW_RANDOM | Model::FLAG2_RANDOM), Model::FLAG2_NEW_RANDOM | Model::FLAG2_RANDOM);
    EXPECT_EQ(redrawn->firstActionRanges(), kept);
    // Still two: the old models left the scene as the new ones came.
    EXPECT_EQ(scene->modelCount(), 2);
}

TEST_F(RandomNpcs, ACharacterInViewWaitsUnlessVisibleOnesAreIncluded)
{
    show(true);
    WaypointDataInstance::recreateRandomNpcs(*set, false, false);
    EXPECT_EQ(draws(), 2u);
    WaypointDataInstance::recreateRandomNpcs(*set, true, false);
    EXPECT_EQ(draws(), 4u);
}

TEST_F(RandomNpcs, AnInactiveCharacterIsNeverDrawnAgain)
{
    show(false);
    // Takes back the pushed state that show() set, so with both flags on, being inactive is the
    // only thing left to hold them back.
    for (KvPose_Model* pose : villagers())
        modelOf(*pose)->pushed = false;
    WaypointDataInstance::recreateRandomNpcs(*set, true, true);
    EXPECT_EQ(draws(), 2u);
}

} // namespace
} // namespace kv
