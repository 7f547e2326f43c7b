// The scene's life: set up with its one camera "default", pushed once,
// popped once, its sounds and dialogs on and off the stack with it, a list
// entry whose object is gone reported by push and pop while the rest are
// still handled, released into empty lists without a current camera or main
// dialog (a sound left on the stack reported and cut off), and a destructor
// that names what release should have emptied.
#include "core/log/Logger.h"
#include "core/timer/TimerCore.h"
#include "model/Model.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Particle.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"
#include "scene/Sprite.h"
#include "scene/FakeSceneHost.h"
#include "scene/StandInSounds.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kv {
namespace {

class SceneLifecycleTest : public testing::Test {
protected:
    void SetUp() override
    {
        host.soundHost = &sounds;
        objects.setHost(&host);
        objects.setLightSets(lights.get());
        objects.setSceneData(lights.scenes(), lights.skies(), nullptr);
        link = objects.createScene("harbour");
        scene = objects.scene(link);
        ASSERT_NE(scene, nullptr);
        // Tests that check the number of records or the first record must not see what creating
        // the scene may have logged.
        log->clear();
    }
    void TearDown() override
    {
        // The scene pointer dangles once a test has destroyed the link, so the link is asked
        // first.
        if (objects.alive(link))
            (void)scene->release();
    }
    bool logged(const std::string& text) { return count(text) > 0; }
    // Compares whole texts, so the leading space that some of the scene's reports carry has to be
    // in the expected string too.
    int32_t count(const std::string& text)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < log->recordCount(); ++i)
            n += log->record(i).text == text ? 1 : 0;
        return n;
    }

    GameObject* addSound(const char* name, int32_t channel = AMBIENT)
    {
        return scene->addSound(name, channel, 0, "surf");
    }
    // Returns a reference, so a test can write the flags and put a sound in a given state without
    // playing it.
    static uint32_t& flagsOf(GameObject& sound) { return test::StandInSoundHost::of(sound).flags; }

    // The scene's reports call channel 2 "ambient"; in the destructor test channel 1 shows up as
    // "voice".
    static constexpr int32_t AMBIENT = 2;
    ScopedLogger log;
    test::StandInSoundHost sounds;
    test::FakeSceneHost host;
    // "harbour" places the cube, the lamp and the sprite "screen".
    test::SceneResources lights{{"harbour"}, {}, {{"harbour", test::HARBOUR_SCENE_SOURCE}}};
    // Declared after the hosts and resources it is given pointers to, so it is destroyed before
    // them.
    ObjectRepository objects;
    // The link can be asked at any time whether the scene still lives; the pointer below is good
    // only as long as it does.
    int32_t link = 0;
    Scene* scene = nullptr;
};

TEST_F(SceneLifecycleTest, SetUpTheSceneHasOneCameraDefaultAndItIsCurrent)
{
    // Creating a scene gives it no camera, and index -1 means that none is current. The default
    // camera comes with initialize.
    EXPECT_EQ(scene->cameraCount(), 0);
    EXPECT_EQ(scene->currentCameraIndex(), -1);
    const PoseMatrix placement = PoseMatrix::translation({0.0f, 2.0f, 0.0f});
    ASSERT_TRUE(scene->initialize(placement));
    EXPECT_EQ(scene->cameraCount(), 1);
    EXPECT_EQ(scene->currentCameraIndex(), 0);
    ASSERT_NE(scene->currentSceneCamera(), nullptr);
    EXPECT_EQ(scene->currentSceneCamera()->name(), "default");
    EXPECT_EQ(scene->pose().origin, placement.origin);
    // The set-up relit what it made; the next render update is pending.
    EXPECT_EQ(scene->sceneFlags & Scene::SCENE_LIGHTING_CHANGED, 0u);
    EXPECT_NE(scene->sceneFlags & Scene::SCENE_RENDER_UPDATE_PENDING, 0u);
    // A pop leaves the lighting to be worked out again.
    ASSERT_TRUE(scene->push());
    ASSERT_TRUE(scene->pop());
    EXPECT_EQ(scene->sceneFlags & Scene::SCENE_LIGHTING_CHANGED, Scene::SCENE_LIGHTING_CHANGED);
}

TEST_F(SceneLifecycleTest, ASecondPushAndAPopWithoutPushAreRefused)
{
    EXPECT_FALSE(scene->pop());
    EXPECT_TRUE(logged("Can't pop scene [harbour]: push first"));
    ASSERT_TRUE(scene->push());
    EXPECT_TRUE(scene->pushed());
    EXPECT_FALSE(scene->push());
    EXPECT_TRUE(logged("Can't push scene [harbour]: Already on stack"));
    // The refused second push changes nothing: the scene is still on the stack, and the single pop
    // below takes it off.
    EXPECT_TRUE(scene->pushed());
    ASSERT_TRUE(scene->pop());
    EXPECT_FALSE(scene->pushed());
}

// One list whose entry can be made dead behind the scene's back.
struct DeadEntryCase {
    const char* kind;
    std::function<GameObject*(Scene&, const std::string&)> create;
    // Casts to the type that the same row's create makes, so it must be given objects of its own
    // row only.
    std::function<bool(const GameObject&)> pushed;
    // An entry's own line comes first and a summary for its list goes with it. Models and sprites
    // word the push and pop reports differently; the other kinds use one text for both.
    const char* pushReport;
    const char* pushSummary;
    const char* popReport;
};

TEST_F(SceneLifecycleTest, AnEntryWhoseObjectIsGoneIsReportedAndTheOthersAreStillHandled)
{
    const DeadEntryCase cases[] = {
        {"model", [](Scene& s, const std::string& n) -> GameObject* { return s.createModel("lamp", n, PoseMatrix::identity()); },
            [](const GameObject& o) { return static_cast<const Model&>(o).pushed; },
            " Model 1 in scene [harbour] has NULL ptr", "Can't push scene models",
            "POP: Model [1] in scene [harbour] has NULL ptr"},
        // Shown, so that it is pushed and popped with the scene.
        {"sprite",
            [](Scene& s, const std::string& n) -> GameObject* {
                Sprite* sprite = s.createSprite("panel", n, PoseMatrix::identity());
                // A sprite that could not be made is passed on as null, so that the assertion in
                // the loop reports it instead of a crash here.
                if (sprite)
                    (void)sprite->setVisible(true);
                return sprite;
            },
            [](const GameObject& o) { return static_cast<const Sprite&>(o).pushed(); },
            "Sprite 1 in scene [harbour] has NULL ptr", "Can't push scene sprites",
            "POP: Sprite [1] in scene [harbour] has NULL ptr"},
        {"particle",
            [](Scene& s, const std::string& n) -> GameObject* {
                return s.createParticle("smoke", n.c_str(), 1.0f, PoseMatrix::identity());
            },
            [](const GameObject& o) { return static_cast<const Particle&>(o).pushed(); },
            " Particle [1] in scene [harbour] has NULL ptr", "Can't push scene particles",
            " Particle [1] in scene [harbour] has NULL ptr"},
        {"sound",
            [](Scene& s, const std::string& n) -> GameObject* { return s.addSound(n.c_str(), AMBIENT, 0, "surf"); },
            [](const GameObject& o) {
                return (test::StandInSoundHost::of(o).flags & SceneSoundHost::SOUND_REGISTERED) != 0;
            },
            "The [ambient] sound 1 in scene [harbour] has NULL ptr", "Can't push scene sounds",
            "The [ambient] sound 1 in scene [harbour] has NULL ptr"},
        {"dialog", [](Scene& s, const std::string& n) -> GameObject* { return s.createDialog(n + ".start", false); },
            [](const GameObject& o) { return static_cast<const test::FakeDialog&>(o).pushed; },
            " Dialog [1] in scene [harbour] has NULL ptr", "Can't push scene dialogs",
            " Dialog [1] in scene [harbour] has NULL ptr"},
    };
    for (const DeadEntryCase& each : cases) {
        SCOPED_TRACE(each.kind);
        (void)scene->release();
        // The release above emptied the lists, so the three get the indices 0, 1 and 2 and the
        // destroyed one is the "1" in the reports. Its living neighbours show that the scene
        // handles entries both before and after a dead one. Without that release the dead entry of
        // the kind before would fail this push as well.
        GameObject* first = each.create(*scene, "first");
        GameObject* gone = each.create(*scene, "gone");
        GameObject* last = each.create(*scene, "last");
        ASSERT_TRUE(first && gone && last);
        // Deleted past the scene: its entry no longer resolves.
        objects.destroy(gone->selfLink());
        log->clear();
        // False here means that something was reported, not that the push was undone: both living
        // objects are on the stack afterwards.
        EXPECT_FALSE(scene->push());
        EXPECT_TRUE(logged(each.pushReport));
        EXPECT_TRUE(logged(each.pushSummary));
        EXPECT_TRUE(each.pushed(*first));
        EXPECT_TRUE(each.pushed(*last));
        // Particles, sounds and dialogs report a dead entry with the same text on push and pop.
        // Without this the pop's report would be found even if only the push had logged it.
        log->clear();
        // The pop is not turned away for want of a push, so the failed push did put the scene on
        // the stack. It returns false because of the dead entry, yet still takes the scene and the
        // two others off.
        EXPECT_FALSE(scene->pop());
        EXPECT_TRUE(logged(each.popReport));
        EXPECT_FALSE(scene->pushed());
        EXPECT_FALSE(each.pushed(*first));
        EXPECT_FALSE(each.pushed(*last));
    }
}

// What the push does with a sound by the state it is in: one made since the
// scene was last popped is registered with its source; one registered when
// it was made (or read with a saved game) stays as it is; one that already
// plays registered is reported and left. None of them fails the push, and
// the pop takes every one off the stack.
TEST_F(SceneLifecycleTest, APushedSceneTakesItsSoundsAndDialogsOnTheStackAndThePopTakesThemOff)
{
    // The pushed field tells whether the sound host gets a push call for the sound, and reported
    // whether the scene logs that it is already on the stack.
    struct Case {
        const char* name;
        uint32_t flags;
        bool pushed;
        bool reported;
    };
    const Case cases[] = {
        {"fresh", 0, true, false},
        {"registered", SceneSoundHost::SOUND_REGISTERED, false, false},
        {"playing", SceneSoundHost::SOUND_REGISTERED | SceneSoundHost::SOUND_CONNECTED | SceneSoundHost::SOUND_PLAYING,
            false, true},
    };
    for (const Case& c : cases) {
        // Only "fresh" starts with an f, so it alone goes on channel 0 and the other two on the
        // ambient channel. The same test on the name finds the channel again after the pop.
        GameObject* made = addSound(c.name, c.name[0] == 'f' ? 0 : AMBIENT);
        ASSERT_NE(made, nullptr);
        // Overwrites whatever flags adding the sound left, so each case starts in exactly the
        // state its row gives.
        flagsOf(*made) = c.flags;
    }
    GameObject* talk = scene->createDialog("talk.start", true);
    ASSERT_NE(talk, nullptr);
    ASSERT_TRUE(host.dialogCalls.empty()) << "nothing is pushed while the scene is not";

    ASSERT_TRUE(scene->push());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string push = std::string("push ") + c.name;
        EXPECT_EQ(std::count(sounds.calls.begin(), sounds.calls.end(), push), c.pushed ? 1 : 0);
        const std::string report =
            std::string("Sound [") + c.name + "] already allocated and on stack. The sound cannot be pushed";
        EXPECT_EQ(logged(report), c.reported);
    }
    EXPECT_EQ(host.dialogCalls, (std::vector<std::string>{"push talk.start"}));

    // Emptied so that the list below holds the calls of the pop alone.
    sounds.calls.clear();
    ASSERT_TRUE(scene->pop());
    // Channel 0 comes first, then channel 2 in the order its sounds were added. All three get a
    // pop, including the two for which the push made no call.
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"pop fresh", "pop registered", "pop playing"}))
        << "channel by channel";
    for (const Case& c : cases) {
        const int32_t channel = c.name[0] == 'f' ? 0 : AMBIENT;
        EXPECT_EQ(flagsOf(*scene->sound(channel, scene->findSound(channel, c.name))) & SceneSoundHost::SOUND_REGISTERED,
            0u) << c.name;
    }
    // The dialog calls were not cleared after the push, so the list shows both halves in order.
    EXPECT_EQ(host.dialogCalls, (std::vector<std::string>{"push talk.start", "pop talk.start"}));
}

TEST_F(SceneLifecycleTest, HiddenModelsSpritesAndParticlesAreNotPushed)
{
    Model* hidden = scene->createModel("lamp", "hidden", PoseMatrix::identity());
    Model* shown = scene->createModel("lamp", "shown", PoseMatrix::identity());
    Sprite* covered = scene->createSprite("panel", "covered", PoseMatrix::identity());
    Particle* unseen = scene->createParticle("smoke", "unseen", 1.0f, PoseMatrix::identity());
    ASSERT_TRUE(hidden && shown && covered && unseen);
    (void)hidden->setVisible(false, -1.0f);
    (void)covered->setVisible(false);
    (void)unseen->setVisible(false);
    // Hidden objects are passed over and do not count as failures, so the push still succeeds.
    ASSERT_TRUE(scene->push());
    EXPECT_EQ(hidden->flags & ModelFlag::PUSHED, 0u);
    EXPECT_NE(shown->flags & ModelFlag::PUSHED, 0u);
    EXPECT_FALSE(covered->pushed());
    EXPECT_FALSE(unseen->pushed());
    ASSERT_TRUE(scene->pop());
}

TEST_F(SceneLifecycleTest, AModelHiddenWhenItsSceneIsPushedGoesInWhenShown)
{
    Model* model = scene->createModel("lamp", "hidden", PoseMatrix::identity());
    ASSERT_NE(model, nullptr);
    (void)model->setVisible(false, -1.0f);
    ASSERT_TRUE(scene->push());
    ASSERT_EQ(model->flags & ModelFlag::PUSHED, 0u);
    (void)model->setVisible(true, -1.0f);
    // Showing the model while its scene is on the stack pushes it at once, with no second push of
    // the scene. The pop below then takes it off like the models that went in with the scene.
    EXPECT_NE(model->flags & ModelFlag::PUSHED, 0u);
    ASSERT_TRUE(scene->pop());
    EXPECT_EQ(model->flags & ModelFlag::PUSHED, 0u);
}

TEST_F(SceneLifecycleTest, ThePushReportsTheModelsProgressWithinTheScenesStage)
{
    for (const char* name : {"a", "b"})
        ASSERT_NE(scene->createModel("lamp", name, PoseMatrix::identity()), nullptr);
    // Drops whatever was reported while the models were created, leaving the progress of the push.
    host.progress.clear();
    ASSERT_TRUE(scene->push());
    std::vector<float> fractions;
    // Progress comes as pairs of stage and fraction, and pairs of other stages are left out.
    for (const auto& [stage, fraction] : host.progress)
        if (stage == SceneHost::PROGRESS_SCENE)
            fractions.push_back(fraction);
    // Two models give two reports, the first at 0.5 and the second at 0.625. Both numbers are
    // exact in binary, so the floats can be compared for equality.
    EXPECT_EQ(fractions, (std::vector<float>{0.5f, 0.625f}));
    ASSERT_TRUE(scene->pop());
}

TEST_F(SceneLifecycleTest, ReleaseEmptiesEveryListAndLeavesNoCurrentCamera)
{
    ASSERT_TRUE(scene->initialize());
    ASSERT_NE(scene->createParticle("smoke", "smoke", 1.0f, PoseMatrix::identity()), nullptr);
    ASSERT_NE(scene->addLight("lantern", "lantern"), nullptr);
    ASSERT_NE(scene->timers().create("tick", 1.0, nullptr, false), nullptr);
    ASSERT_NE(scene->createDialog("talk.start", true), nullptr);
    ASSERT_NE(scene->createDialog("aside.start", false), nullptr);
    ASSERT_NE(addSound("waves"), nullptr);
    // The test creates no model or sprite itself; these come from the scene data that initialize
    // reads.
    ASSERT_GT(scene->modelCount(), 0);
    ASSERT_GT(scene->spriteCount(), 0);
    // On the stack, so that release has to pop the scene before it can empty it.
    ASSERT_TRUE(scene->push());
    // The links are gathered before the release, since afterwards the lists are empty and could no
    // longer tell which objects to ask about.
    std::vector<int32_t> links;
    for (const auto* list : {&scene->modelLinks(), &scene->spriteLinks(), &scene->particleLinks(), &scene->lightLinks()})
        for (const GameObjectLink each : *list)
            links.push_back(each.index());
    for (int32_t i = 0; i < scene->dialogCount(); ++i)
        links.push_back(scene->dialogAt(i)->selfLink());
    links.push_back(scene->sound(AMBIENT, 0)->selfLink());
    log->clear();
    EXPECT_TRUE(scene->release());
    EXPECT_EQ(log->recordCount(), 0) << "the pop took the sound off the stack";
    // The whole record of the dialogs, never cleared: both are pushed, both popped and only then
    // both released, each time in the order they were created.
    EXPECT_EQ(host.dialogCalls, (std::vector<std::string>{"push talk.start", "push aside.start", "pop talk.start",
        "pop aside.start", "release talk.start", "release aside.start"}));
    EXPECT_EQ(scene->dialogCount(), 0);
    EXPECT_EQ(scene->mainDialog(), nullptr);
    EXPECT_EQ(scene->soundCount(AMBIENT), 0);
    EXPECT_FALSE(scene->pushed()) << "popped first";
    EXPECT_EQ(scene->modelCount(), 0);
    EXPECT_EQ(scene->spriteCount(), 0);
    EXPECT_EQ(scene->particleCount(), 0);
    EXPECT_EQ(scene->lightCount(), 0);
    EXPECT_EQ(scene->cameraCount(), 0);
    EXPECT_EQ(scene->currentCameraIndex(), -1);
    EXPECT_EQ(scene->currentCamera(), nullptr);
    EXPECT_EQ(scene->timers().count(), 0);
    for (const int32_t each : links)
        EXPECT_FALSE(objects.alive(each)) << each;
    // Covers what the gathered links leave out, such as the camera: nothing but the scene itself
    // may still be alive.
    EXPECT_EQ(objects.liveCount(), 1) << "only the scene";
    EXPECT_TRUE(scene->release()) << "a second release has nothing left to do";
}

// A sound that plays on the stack of a scene that was never pushed (or was
// pushed past its scene's pop) is reported at the release and cut off
// before it goes; the scripts still hear it stop.
TEST_F(SceneLifecycleTest, ReleaseReportsASoundStillOnTheStackAndCutsItOff)
{
    GameObject* waves = addSound("waves");
    GameObject* gulls = addSound("gulls");
    ASSERT_TRUE(waves && gulls);
    // Played directly through the sound host while the scene is not pushed, so the release finds a
    // sound on the stack that no pop has taken off.
    ASSERT_TRUE(sounds.playSound(*waves));
    // Registered but not playing: this sound gets no report and no disconnect call, and goes with
    // the list all the same.
    flagsOf(*gulls) = SceneSoundHost::SOUND_REGISTERED;
    EXPECT_TRUE(scene->release());
    EXPECT_EQ(count("Scene [harbour] releasing: Sound [waves] not pop from stack at scene objects pop pass"), 1);
    EXPECT_EQ(log->recordCount(), 1) << "a sound only registered is no report";
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"disconnect waves"}));
    EXPECT_EQ(sounds.stops, (std::vector<std::string>{"waves heard", "dispatch"}));
    EXPECT_EQ(scene->soundCount(AMBIENT), 0);
    EXPECT_EQ(objects.liveCount(), 1) << "only the scene";
}

TEST_F(SceneLifecycleTest, TheDestructorNamesTheListsThatReleaseShouldHaveEmptied)
{
    ASSERT_NE(addSound("waves"), nullptr);
    ASSERT_NE(addSound("hello", 1), nullptr);
    ASSERT_NE(scene->createModel("lamp", "lamp", PoseMatrix::identity()), nullptr);
    ASSERT_NE(scene->createParticle("smoke", "smoke", 1.0f, PoseMatrix::identity()), nullptr);
    ASSERT_NE(scene->addLight("lantern", "lantern"), nullptr);
    ASSERT_NE(scene->timers().create("tick", 1.0, nullptr, false), nullptr);
    log->clear();
    // Destroys the scene without a release. From here on the scene pointer must not be used, and
    // TearDown skips its release because the link is dead.
    objects.destroy(link);
    EXPECT_TRUE(logged(" Scene [harbour] required call release() before destructor (models)"));
    EXPECT_TRUE(logged(" Scene [harbour] required call release() before destructor (particles)"));
    EXPECT_TRUE(logged(" Scene [harbour] required call release() before destructor (lights)"));
    EXPECT_TRUE(logged(" Scene [harbour] required call release() before destructor (timers)"));
    EXPECT_TRUE(logged(" Scene [harbour] required call release() before destructor (sound->voice)"));
    EXPECT_TRUE(logged(" Scene [harbour] required call release() before destructor (sound->ambient)"));
    // Only lists that still hold something are named; no sound was put on the effect channel.
    EXPECT_EQ(count(" Scene [harbour] required call release() before destructor (sound->effect)"), 0);
    // The waves were added before the voice sound, yet voice is reported first: the order follows
    // the channels, 1 before 2, and not the age of the sounds.
    EXPECT_EQ(log->record(0).text, " Scene [harbour] required call release() before destructor (sound->voice)")
        << "the sound lists first";
    // The five are two sounds, the model, the particle and the light. The scene is gone, and the
    // timer is not counted among the repository's objects.
    EXPECT_EQ(objects.liveCount(), 5) << "the objects stay with the repository";
}

TEST_F(SceneLifecycleTest, AReleasedSceneGoesWithoutAReport)
{
    ASSERT_TRUE(scene->initialize());
    EXPECT_TRUE(scene->release());
    // Emptied after the release, so that the count below judges the destructor alone.
    log->clear();
    objects.destroy(link);
    EXPECT_EQ(log->recordCount(), 0);
}

} // namespace
} // namespace kv
