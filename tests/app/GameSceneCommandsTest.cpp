// The game core's commands on a loaded debug scene, called in-process once
// a script has loaded it: the main character and its controller, the sky
// and light sets, aims, linked models, the cursor record, screen actions,
// the physics elements, the fixed camera and the dialog's aliases; and the
// object commands by link.
#include "app/GameCommands.h"
#include "app/GameNpcRandomizer.h"
#include "app/GameSceneNames.h"
#include "app/GameCore.h"
#include "input/InputCore.h"
#include "kvanim/MorphTrackWriter.h"
#include "kvscene/PlainEffectSource.h"
#include "app/GameCoreFixture.h"
#include "character/ControllerHost.h"
#include "character/PositionController.h"
#include "character/RecordingController.h"
#include "input/InputModelController.h"
#include "character/PhysicsModel.h"
#include "character/PhysicsObjectFakes.h"
#include "core/debug/StandInTrace.h"
#include "core/math/PoseMatrix.h"
#include "core/script/ScriptEngine.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "core/script/ScriptEvent.h"
#include "core/time/CurrentTime.h"
#include "core/variables/ScriptGlobals.h"
#include "core/variables/ScriptVariable.h"
#include "core/variables/VariablesCore.h"
#include "core/timer/TimerCore.h"
#include "model/Model.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/Particle.h"
#include "scene/SceneSettings.h"
#include "scene/Sprite.h"
#include "story/Dialog.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace kv {
namespace {

// The engine is up but no scene is loaded: make() is used without entering the game, so the
// script's load has not run. Commands must then refuse with a log line or an empty answer.
TEST(SceneCommandsWithoutAScene, ScreenActionsFindersAndCreatorsRefuse)
{
    test::GameCoreFixture game;
    game.folder.script("main.lua", test::HARBOUR_ON_ENTER);
    ASSERT_TRUE(game.folder.build());
    test::TestGame& app = game.make();
    ASSERT_TRUE(app.initSystem());
    ASSERT_TRUE(app.initEngine());
    // The five commands run while this list is built, so the loop only looks at stored results and
    // searches the finished log for each message.
    const std::pair<bool, const char*> cases[] = {
        {app.commands().beginActionDraw(true), "Can't begin action draw: load scene first"},
        {app.commands().finishActionDraw(), "Can't finish action draw: load scene first"},
        {app.commands().setScreenCursor(1), "Can't set screen cursor: load scene first"},
        {app.commands().showActionsScreen(true), "Can't show actions screen: load scene first"},
        {app.commands().selectActionsScreen("main"), "Can't select actions screen: load scene first"},
    };
    for (const auto& [result, message] : cases) {
        EXPECT_FALSE(result) << message;
        EXPECT_TRUE(game.logged(message)) << message;
    }
    EXPECT_EQ(app.commands().currentActionLayer(), nullptr);
    EXPECT_EQ(app.commands().testActionAtCursor(), -1);
    EXPECT_FALSE(app.commands().switchScreen());
    EXPECT_TRUE(game.logged("Invalid screen switch signal"));
    EXPECT_FALSE(app.commands().play3dParticle("spark", "sparks"));
    EXPECT_TRUE(game.logged("Can't play 3d particle [spark]: scene not loaded"));
    // A null name normally means the sprite of the current screen; without a scene there is none
    // to fall back on, and the answer is null.
    EXPECT_EQ(app.commands().scene_findSprite(nullptr, true), nullptr);
    EXPECT_EQ(app.commands().scene_screenName(), "");
    EXPECT_EQ(app.commands().scene_triggerName("hero"), "");
    EXPECT_EQ(app.commands().scene_getMainController(), nullptr);
    EXPECT_TRUE(game.logged("Can't get main character: load scene first"));
    // The dialog name getter reports trouble as text in place of a name. This one means no scene;
    // a bad index and a destroyed dialog have texts of their own.
    EXPECT_EQ(app.commands().scene_dialogName(0), "NULL SCENE PTR");
    PoseMatrix target;
    EXPECT_FALSE(app.commands().scene_chooseLookTarget(target, nullptr));
    // The list starts with an entry so that the empty result proves it was cleared. Having no
    // scene still counts as success here; false is kept for a kind that cannot be listed.
    std::vector<std::string> names{"x"};
    EXPECT_TRUE(app.sceneNames().listResourceNames(3, names));
    EXPECT_TRUE(names.empty());
}

// Loads the harbour scene with extra dialog, voice and particle data before each test. The app and
// scene pointers are borrowed from the core inside game, so a test must not use them once it has
// destroyed what they point to.
struct SceneCommands : ::testing::Test {
    test::GameCoreFixture game;
    // Collects calls such as "scene: relight" while it is in scope. SetUp clears it as its last
    // step, so a test sees only the calls it caused itself.
    StandInTraceScope trace;
    test::TestGame* app = nullptr;
    Scene* scene = nullptr;

    // An ASSERT that fails in here makes gtest skip the test body, so the tests can use app and
    // scene without checking them again.
    void SetUp() override
    {
        game.folder.script("main.lua", test::HARBOUR_ON_ENTER);
        game.folder.gameIni("[debug]\ncamera_log = yes\n");
        // The dialog data "captain".
        game.folder.dir.write("src/data.txt", "[game#.pak]\nscripts.lua >> scripts\nvar.ptxt4 >> variables\n"
                                              "loc.ptxt4 >> locale\nlight.ls >> lighting\nscene.ms4 >> scenes\n"
                                              "sky.sky >> sky\ndialog.dlg >> dialogs\nwaypoints.wp >> waypoints\n"
                                              "sprite.sprite >> sprites\nparticle.effect >> particles\n"
                                              "morph.lip >> anims\n");
        game.folder.dir.write("src/dialogs/captain.dlg", "talk");
        // The lip-sync track the models speak "hello" with: a second of two
        // frames.
        MorphFrameTable hello;
        // Two frames a second, given as 2 over 1, with the two rows below make a track of 2 / 2 =
        // 1 second.
        hello.numerator = 2;
        hello.denominator = 1;
        hello.columns = {"A"};
        hello.rows = {{0.0f}, {1.0f}};
        MemoryStream lip;
        ASSERT_GT(writeLipFile(lip, hello), 0);
        game.folder.dir.write("src/anims/hello.lip", test::contentsOf(lip));
        // The particle effects the commands place: one empty layer each.
        for (const char* effect : {"chimney", "sparks"}) {
            SceneSourceResult made =
                compilePlainEffect(std::string("effect ") + effect + "\ntype system\nlayer puff\n");
            ASSERT_TRUE(made.written);
            game.folder.dir.write(std::string("src/particles/") + effect + ".effect", test::contentsOf(made.bytes));
        }
        // The packages are built from the files under src, so everything written above has to be
        // in place before this call.
        ASSERT_TRUE(game.folder.build());
        // Scenes load from queued events.
        scene = game.makeAndEnter();
        app = game.core.get();
        ASSERT_NE(scene, nullptr) << game.logTexts().back();
        trace.clear();
    }
    bool traced(const std::string& call) const
    {
        for (const std::string& each : trace.calls())
            if (each == call)
                return true;
        return false;
    }
    // Reads the clocks anew at each call. A test that needs time to pass changes the fields of its
    // own copy instead, which leaves the app's clocks alone.
    CurrentTime now() const { return CurrentTime(app->clocks(), -1.0); }
};

// The controller is a recorder put into the cube's slot by hand, so the test can compare the exact
// calls that taking the role and changing the camera cause.
TEST_F(SceneCommands, TheMainCharactersControllerTakesTheRoleAndDropsMovementOnCameraChanges)
{
    EXPECT_EQ(app->commands().scene_getMainController(), nullptr);
    EXPECT_FALSE(app->commands().setMainCharacter("cube"));
    EXPECT_TRUE(game.logged("Main character without controller: Attach conroller first"));
    EXPECT_EQ(app->commands().scene_getMainController(), nullptr) << "a model without controller";

    // Lives on the test's stack while the scene only holds a pointer to it, so the slot has to be
    // emptied before the test ends.
    RecordingController controller(*scene->findModel("cube"), nullptr, now());
    scene->findModel("cube")->controller = &controller;
    EXPECT_TRUE(app->commands().setMainCharacter("cube"));
    // The role passes from the previous main character (the cube again):
    // the selection starts its controller afresh where the model stands,
    // then the controls follow it and the alignment resets it once more.
    // The input core's camera reset resets it too, before the alignment
    // does. (The camera rig asks it for the eyes' height in between.)
    std::vector<std::string> roles;
    // The height queries come from the camera rig, and their number does not matter here; leaving
    // them out keeps the comparison to the calls that change the controller.
    for (const std::string& call : controller.calls)
        if (call.rfind("eyeHeight", 0) != 0)
            roles.push_back(call);
    EXPECT_EQ(roles, (std::vector<std::string> {"reset", "stay", "reset", "reset"}));
    EXPECT_GE(controller.count("eyeHeight"), 1) << "the first-person rig follows the main character's eyes";
    EXPECT_EQ(app->commands().scene_getMainController(), &controller);
    // The first-person rig looks the way the character faces.
    PoseMatrix eyes;
    app->input().characterRig().computePose(eyes, now());
    EXPECT_NEAR(eyes.rotation.row[2].z, 1.0f, 1e-4f);
    EXPECT_TRUE(app->commands().setCameraMode(CAMERA_EDITOR, now()));
    // A count of one covers the whole test: taking the role left the direct input alone, as the
    // four calls above show, and the change of camera mode cleared it once.
    EXPECT_EQ(controller.count("clearDirectInput"), 1);
    // Takes the recorder out of the scene before it goes out of scope; otherwise the scene would
    // be left with a dangling pointer during the teardown.
    scene->findModel("cube")->controller = nullptr;
}

// Follows one held button through the real position controller: it moves the raw offset, the model
// glides after it, and applying the camera mode releases the button. Time is passed by hand
// through a copied frame.
TEST_F(SceneCommands, AMainCharacterWithAPositionControllerIsDrivenByInput)
{
    Model* cube = scene->findModel("cube");
    cube->setController(ModelControllerType::Position);
    auto* position = dynamic_cast<PositionController*>(cube->controller);
    ASSERT_NE(position, nullptr) << "the game's position kind, held in the model's slot";
    EXPECT_TRUE(app->commands().setMainCharacter("cube"));
    ModelController* main = app->commands().scene_getMainController();
    ASSERT_EQ(main, position);
    EXPECT_EQ(main->getType(), InputModelController::TYPE_POSITION);

    // Input reaches it: a held button pushes the cube while the camera mode
    // is kept, and applying the camera mode lets go of every button.
    const Vector3 start = cube->ownPose().origin;
    position->setMoveRight(true);
    CurrentTime frame = now();
    // Each update covers half a second. With the loop's three steps the button is held for 1.5
    // seconds of game time, enough to carry the raw offset past 0.3.
    frame.game.delta = 0.5;
    frame.game.time += 1.0;
    for (int32_t step = 0; step < 3; ++step) {
        frame.game.time += 0.5;
        EXPECT_TRUE(cube->update(frame, 0));
    }
    EXPECT_GT(position->rawOffset().x, 0.3f);
    // The offset is where the controls want the model and the pose is where it is now. The pose
    // glides after the offset, so only a small movement is asked of it.
    EXPECT_GT(length(cube->ownPose().origin - start), 0.01f) << "the model glides off its base pose";
    app->input().applyCameraMode();
    // Read after the buttons were let go. The update a second later must leave exactly this value,
    // which a button still held would have pushed further.
    const float held = position->rawOffset().x;
    frame.game.time += 1.0;
    EXPECT_TRUE(cube->update(frame, 0));
    EXPECT_EQ(position->rawOffset().x, held);

    cube->releaseController();
    EXPECT_EQ(cube->controller, nullptr);
    // The cube was not replaced as the main character, but the getter reads the controller in the
    // model's slot, and releasing it emptied that slot.
    EXPECT_EQ(app->commands().scene_getMainController(), nullptr);
}

// Direct steering needs two things at once: the boat's model must be the main character and the
// camera mode must be CAMERA_GAME. The first check has the mode without the role, the table has
// the role under four modes.
TEST_F(SceneCommands, AMainCharacterBoatIsSteeredDirectlyThroughTheFirstPersonRigOnly)
{
    Model* cube = scene->findModel("cube");
    cube->setController(ModelControllerType::Boat);
    ModelController* boat = cube->controller;
    ASSERT_NE(boat, nullptr);
    ASSERT_EQ(boat->getType(), static_cast<int32_t>(ModelControllerType::Boat));
    ControllerHost* host = boat->host();
    ASSERT_NE(host, nullptr) << "the game's controller host";
    ASSERT_TRUE(app->commands().setCameraMode(CAMERA_GAME, now()));
    // The mode is already the right one, so this refusal can only come from the missing role.
    EXPECT_FALSE(host->directlyControlled(*cube)) << "not the main character yet";
    EXPECT_TRUE(app->commands().setMainCharacter("cube"));

    const struct {
        GameCameraMode mode;
        bool steered;
    } cases[] = {{CAMERA_GAME, true}, {CAMERA_GTA, false}, {CAMERA_EDITOR, false}, {CAMERA_OBSERVER, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(app->commands().setCameraMode(c.mode, now())) << c.mode;
        EXPECT_EQ(host->directlyControlled(*cube), c.steered) << c.mode;
    }

    // The heading is where the first-person rig looks, level.
    const Matrix3& rig = app->input().characterRig().smoother.matrix;
    Vector3 heading;
    ASSERT_TRUE(host->cameraHeading(now(), heading));
    // The rig looks against its third row; dropping the height and scaling to length one gives the
    // level heading. A third row of (0.48, 0.6, 0.64) gives (-0.48, 0, -0.64), of length 0.8, and
    // so the heading (-0.6, 0, -0.8).
    const Vector3 view {-rig.row[2].x, 0.0f, -rig.row[2].z};
    const Vector3 expected = view * (1.0f / length(view));
    EXPECT_NEAR(heading.x, expected.x, 1e-5f);
    EXPECT_EQ(heading.y, 0.0f);
    EXPECT_NEAR(heading.z, expected.z, 1e-5f);
    cube->releaseController();
}

// Walks the sky through hiding, weather and time of day in one sequence. The later steps build on
// the earlier ones: the lightmap name depends on the weather set to 2 before the time of day
// becomes 3.
TEST_F(SceneCommands, TheSkyRecordAndItsTimeOfDay)
{
    EXPECT_TRUE(app->commands().isSkyVisible());
    EXPECT_EQ(app->commands().scene_skyValue(), 1);
    EXPECT_EQ(app->commands().skyWeather(), 0);
    EXPECT_EQ(scene->sky().flags, SceneSky::FLAG_REGISTERED | SceneSky::FLAG_PUSHED);
    app->commands().setSkyVisible(false);
    EXPECT_FALSE(app->commands().isSkyVisible());
    // The flags are compared as a whole: besides the pushed flag, the registered one is gone as
    // well.
    EXPECT_EQ(scene->sky().flags, SceneSky::FLAG_HIDDEN) << "hiding pops the sky";
    EXPECT_TRUE(app->commands().setSkyWeather(2));
    EXPECT_EQ(app->commands().skyWeather(), 2);
    // Only the sky data's four weathers and times of day.
    EXPECT_FALSE(app->commands().setSkyWeather(4));
    EXPECT_TRUE(game.logged("Can't set sky weather [4]: expected 0 (clear) to 3 (fog)"));
    EXPECT_FALSE(app->commands().setSkyLightMode(-1));
    EXPECT_TRUE(game.logged("Can't set sky light mode [-1]: expected 0 (morning) to 3 (night)"));
    // Refused values change nothing: the weather stays at the 2 set before, and the time of day at
    // the 1 the scene was loaded with.
    EXPECT_EQ(app->commands().skyWeather(), 2);
    EXPECT_EQ(app->commands().scene_skyValue(), 1);
    // Cleared so that the dirty flag found below can only have been set by the change of the time
    // of day.
    scene->flagByte = 0;
    // The lightmaps of the night's rain reach the cube with the new time of
    // day.
    ScriptVariable* globals = app->variables().globals().root();
    ASSERT_NE(globals, nullptr);
    // The name is built from scene, time of day, weather and model, here
    // lightmap.lm_harbour.nighttime.rain.cube. The number stored there, 2, is the texture set the
    // cube must show afterwards.
    const std::string lightmap = "lightmap.lm_" + scene->name() + ".nighttime.rain.cube";
    ASSERT_TRUE(globals->create(lightmap));
    globals->get(lightmap)->setNumber(2.0f);
    EXPECT_TRUE(app->commands().setSkyLightMode(3));
    EXPECT_EQ(app->commands().scene_skyValue(), 3);
    EXPECT_EQ(scene->flagByte & Scene::FLAG_LIGHT_STATE_DIRTY, Scene::FLAG_LIGHT_STATE_DIRTY);
    ASSERT_NE(scene->findModel("cube"), nullptr);
    EXPECT_EQ(scene->findModel("cube")->textureSet(), 2);
    // The list holds the calls since SetUp, so all the sky changes above, refused ones included,
    // have led to a single relight.
    const std::vector<std::string> expected = {"scene: relight"};
    EXPECT_EQ(trace.calls(), expected);
    // The random characters were drawn for the new time of day just now.
    EXPECT_EQ(scene->lastNpcRandomization, now().world.time);
    // Mode 5 is the sky's own time of day, now night.
    EXPECT_TRUE(app->commands().setTriggerLightSet(nullptr, "lighthouse_default", Scene::LIGHT_MODE_OF_SKY));
    EXPECT_EQ(scene->lightSet(3), "lighthouse_default");
}

// One command serves three kinds of area: "gate" is a trigger, "main" a camera, and an empty or
// null name the scene's default. The wording of the refusal shows which kind was found.
TEST_F(SceneCommands, LightSetsOfTriggersScreensAndTheScene)
{
    struct Case {
        const char* area;
        const char* lightSet;
        int32_t mode;
        bool result;
        const char* message;
    };
    // Modes 0 to 3 are valid slots; -1, 4 and 7 fall outside. A light set that does not exist and
    // a mode out of bounds have different messages, and an accepted row expects none.
    const Case cases[] = {
        {"gate", "harbour_default", 2, true, nullptr},
        {"main", "harbour_default", 0, true, nullptr},
        {"", "harbour_default", 1, true, nullptr},
        {"gate", "dusk", 2, false, "Can't set area scene lightset to [dusk]: LightSet not found"},
        {"main", "dusk", 3, false, "Can't set camera [main] scene lightset to [dusk]: LightSet not found"},
        {nullptr, "dusk", 0, false, "Can't set default scene lightset to [dusk]: LightSet not found"},
        {"gate", "harbour_default", 4, false, "Can't set lightset [harbour_default] on trigger [gate]: mode out of bounds"},
        {"main", "harbour_default", -1, false, "Can't set lightset [harbour_default] on camera [main]: mode out of bounds"},
        {nullptr, "harbour_default", 7, false, "Can't set default lightset [harbour_default]: mode out of bounds"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app->commands().setTriggerLightSet(c.area, c.lightSet, c.mode), c.result) << c.lightSet << " " << c.mode;
        if (c.message) {
            EXPECT_TRUE(game.logged(c.message)) << c.message;
        }
    }
    // An unknown light set keeps its name in the slot.
    EXPECT_EQ(scene->areaLightSet("gate", 2), "dusk");
    EXPECT_EQ(scene->areaLightSet("main", 0), "harbour_default");
    EXPECT_EQ(scene->areaLightSet("main", 3), "dusk");
}

// The signs before the target name steer the aim: '+' steps half a unit towards the target, '-'
// half a unit away from it, and '~' turns the aim round without changing the step.
TEST_F(SceneCommands, AimsAreDynamicWaypointsFacingTheirTarget)
{
    PoseMatrix pose;
    // From the trigger "gate" (2, 0, 0) towards the cube: half a unit on.
    EXPECT_TRUE(app->commands().moveAim("aim", "+cube", "gate"));
    ASSERT_TRUE(app->commands().get_pose(pose, "aim", nullptr, 0));
    EXPECT_EQ(pose.origin, (Vector3{1.5f, 0.0f, 0.0f}));
    EXPECT_EQ(pose.rotation.row[0], (Vector3{-1.0f, 0.0f, 0.0f}));
    // Turned round, a '+' still steps towards the target.
    EXPECT_TRUE(app->commands().moveAim("aim", "+~cube", "gate"));
    ASSERT_TRUE(app->commands().get_pose(pose, "aim", nullptr, 0));
    EXPECT_EQ(pose.origin, (Vector3{1.5f, 0.0f, 0.0f}));
    EXPECT_EQ(pose.rotation.row[0], (Vector3{1.0f, 0.0f, 0.0f}));
    // Without a source, from the origin (no main character) to "start".
    EXPECT_TRUE(app->commands().alignAim("aim_lamp", "-start"));
    ASSERT_TRUE(app->commands().get_pose(pose, "aim_lamp", nullptr, 0));
    EXPECT_EQ(pose.origin, (Vector3{0.0f, 0.0f, 0.5f}));
    // The object's name is looked up behind the prefix "aim_" and without regard to case, so
    // "LAMP" finds the aim made just above.
    EXPECT_TRUE(app->commands().testObjectAim("LAMP"));

    EXPECT_FALSE(app->commands().alignAim("start", "cube"));
    EXPECT_TRUE(game.logged("Can't create dynamic waypoint [start]: Already used in static waypoints"));
    // The lamp and the cube differ only in height, so there is no level direction for the aim to
    // face.
    EXPECT_FALSE(app->commands().moveAim("aim", "cube", "lamp")) << "the same place, seen from above";
    EXPECT_FALSE(app->commands().moveAim("aim", "nowhere", "gate"));
    // A pick finds nothing, but the aim exists at the identity.
    EXPECT_FALSE(app->commands().catchAim("picked"));
    ASSERT_TRUE(app->commands().get_pose(pose, "picked", nullptr, 0));
    EXPECT_EQ(pose, PoseMatrix::identity());
}

// Distances show where the link puts the lamp. Failures come in two wordings: one for a model that
// does not exist, another for two models that cannot be linked in the way asked.
TEST_F(SceneCommands, ALinkedModelFollowsItsMastersBone)
{
    EXPECT_FLOAT_EQ(app->commands().distance2object("lamp", "cube"), 0.25f);
    EXPECT_TRUE(app->commands().link_objects("lamp", "cube", "top"));
    // The lamp's own 0.25 now counts from the bone "top", half a unit above the cube's origin: 0.5
    // + 0.25 = 0.75.
    EXPECT_FLOAT_EQ(app->commands().distance2object("lamp", "cube"), 0.75f);
    // The lamp already follows the cube, so linking the cube to the lamp would make each the
    // other's master.
    EXPECT_FALSE(app->commands().link_objects("cube", "lamp", nullptr)) << "a loop";
    EXPECT_TRUE(game.logged("Object [cube] link: Fail link to [lamp] bone []"));
    EXPECT_FALSE(app->commands().link_objects("lamp", "cube", "tail"));
    EXPECT_TRUE(game.logged("Object [lamp] link: Fail link to [cube] bone [tail]"));
    EXPECT_FALSE(app->commands().link_objects("ghost", "cube", "top"));
    EXPECT_TRUE(game.logged("Failed attach model [ghost] to [cube->top]"));
    EXPECT_TRUE(app->commands().unlink_object("lamp"));
    EXPECT_FLOAT_EQ(app->commands().distance2object("lamp", "cube"), 0.25f);
    EXPECT_FALSE(app->commands().unlink_object("ghost"));
    EXPECT_TRUE(game.logged("Failed deattach model [ghost]"));
}

TEST_F(SceneCommands, TheCameraNamesTheActionAndTheLayerItAnnounced)
{
    // A cursor mode: the camera also announces the screen action under the
    // pointer.
    ASSERT_TRUE(app->commands().setCameraMode(CAMERA_EDITOR, now()));
    // Nothing has been announced before the first update: the action's name is then empty, while
    // the layer answers with the word "none".
    EXPECT_EQ(app->commands().actionName(), "");
    EXPECT_FALSE(app->commands().cursorInCurrentArea());
    EXPECT_EQ(app->commands().actionLayer(), "none");
    // The pointer rests on the cube, a little off its action point (which
    // the camera looks at, so that it lies on the diagonals of the cube's
    // outline: on an edge, not inside); the first update finds the cube's
    // action item, the second announces it. No frame is drawn here: the
    // cube is taken as found in view by its render preparation.
    Model* cube = scene->findModel("cube");
    ASSERT_NE(cube, nullptr);
    // Without this flag the update would pass over the cube, as no drawn frame has marked it as
    // visible.
    cube->flags |= ModelFlag::IN_VIEW;
    (void)scene->update(now(), 0);
    float x = 0.0f, y = 0.0f;
    // Gives the screen position of the cube's first action item, which is the system the cursor
    // uses, so the point can be passed on with a small shift.
    ASSERT_TRUE(cube->actionItemPoint(0, x, y));
    app->input().virtualDevices().cursor().set(x + 5.0f, y + 3.0f);
    (void)scene->update(now(), 0);
    (void)scene->update(now(), 0);
    EXPECT_EQ(app->commands().actionModel(), "cube");
    EXPECT_EQ(app->commands().actionName(), "look");
    EXPECT_TRUE(app->commands().cursorInCurrentArea());
}

// Goes through the command without a physics model and then with a fake one of two actors. A name
// changes that actor alone, a null name changes them all, and an unknown name is refused.
TEST_F(SceneCommands, PhysicsElementsNeedTheScenesPhysicsModel)
{
    EXPECT_FALSE(app->commands().setCollisionVisible(nullptr, true));
    EXPECT_TRUE(game.logged("Can't change scene physics elements visibility: Create scene physics model first"));
    EXPECT_EQ(app->commands().scene_physicsScene(), nullptr) << "no physics engine makes a physics scene";
    test::FakePhysicsEntryState entry;
    entry.name = "harbour";
    entry.actors = {"floor", "wall"};
    test::PhysicsModelRecord record;
    // Both actors start with no flags set, so an enabled flag seen later was put there by the
    // command.
    record.actorFlags = {0, 0};
    std::unique_ptr<PhysicsModel> physics = test::loadedPhysicsModel(entry, record);
    ASSERT_NE(physics, nullptr);
    // The scene gets a plain pointer while the test keeps the ownership. It must be set back to
    // null before the model is released below.
    scene->physicsModel = physics.get();
    const auto shown = [&](size_t actor) { return (physics->actors()[actor].flags & PhysicsActor::FLAG_ENABLED) != 0; };
    EXPECT_TRUE(app->commands().setCollisionVisible("floor", true));
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(app->commands().setCollisionVisible(nullptr, true));
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(app->commands().setCollisionVisible("roof", false));
    scene->physicsModel = nullptr;
    (void)physics->release();
}

TEST_F(SceneCommands, TheFixedCameraGoesOnTheNamedWaypoint)
{
    EXPECT_TRUE(app->commands().setCameraPose("default", 2.5f));
    // The camera takes over the waypoint's position, and the second argument of the command goes
    // into the rig's scale unchanged.
    EXPECT_EQ(app->input().freeRig().position, (Vector3{0.0f, 0.0f, -3.0f}));
    EXPECT_EQ(app->input().freeRig().scale, 2.5f);
    // The waypoint set finds a name whatever its kind: the point "start" too.
    EXPECT_TRUE(app->commands().setCameraPose("start", 1.0f));
    EXPECT_EQ(app->input().freeRig().position, (Vector3{0.0f, 0.0f, -1.0f}));
    EXPECT_FALSE(app->commands().setCameraPose("tower", 1.0f));
    EXPECT_TRUE(game.logged("Can't setup fixed camera position to camera waypoint [tower]: Waypoint not found"));
}

// The settings are read by a free function that is not given the app, yet the app's answer follows
// them: the value is shared beyond this fixture.
TEST_F(SceneCommands, ATwoDimensionalGameShootsItsSavePictureInMode2d)
{
    const char* text = "[game]\nis2d = yes\n";
    IniConfig settings;
    MemoryStream stream;
    ASSERT_EQ(stream.write(text, static_cast<int32_t>(std::strlen(text))), static_cast<int32_t>(std::strlen(text)));
    // Parsing reads from the current position, which the write left at the end of the text.
    stream.setPosition(0);
    ASSERT_GE(settings.parse(stream, false), 0);
    readGridSettings(settings);
    EXPECT_EQ(app->commands().screenshotCameraMode(), CAMERA_2D);
    IniConfig none;
    // Besides checking the default, reading empty settings puts the shared value back, so later
    // tests in the same process do not stay in the 2d mode.
    readGridSettings(none);
    EXPECT_EQ(app->commands().screenshotCameraMode(), CAMERA_3D);
}

// Dialogs are asked for by their index in the scene. The test goes from no dialog through a live
// one to a destroyed one, and the index getter has a different answer for each.
TEST_F(SceneCommands, TheScenesDialogsAnswerByIndexAndTheMainOneChoosesTheLookTarget)
{
    EXPECT_EQ(app->commands().scene_dialogName(0), "INVALID DIALOG INDEX");
    // The name is made of the dialog data and a label, split at the dot, and is kept in small
    // letters: "Captain.Start" is listed as "captain.start".
    auto* dialog = static_cast<Dialog*>(scene->createDialog("Captain.Start", true));
    ASSERT_NE(dialog, nullptr) << game.logTexts().back();
    EXPECT_EQ(dialog->labelName(), "start");
    EXPECT_EQ(scene->createDialog("ghost.start", false), nullptr) << "no dialog data of that name";
    EXPECT_TRUE(game.logged("Cannot create dialog instance [ghost.start] (in scene [harbour]"));
    EXPECT_EQ(app->commands().scene_dialogName(0), "captain.start");
    EXPECT_EQ(app->commands().scene_dialogName(1), "INVALID DIALOG INDEX");
    EXPECT_EQ(app->commands().scene_dialogName(-1), "INVALID DIALOG INDEX");

    PoseMatrix target;
    const Model* cube = scene->findModel("cube");
    EXPECT_FALSE(app->commands().scene_chooseLookTarget(target, cube)) << "the dialog names nothing";
    // The cube looks at the lamp's head, which the lamp has none of.
    EXPECT_TRUE(dialog->addAlias("cube", "actor", "Lamp"));
    // Emptied so that the bone message below must come from the next call.
    app->log().clear();
    EXPECT_FALSE(app->commands().scene_chooseLookTarget(target, cube));
    EXPECT_TRUE(game.logged("get_pose: Can't find bone [bip01 head] in model [lamp]"));

    // The dialog went without its scene knowing.
    app->objects().destroy(dialog->selfLink());
    EXPECT_EQ(app->commands().scene_dialogName(0), "NULL DIALOG PTR");
    EXPECT_FALSE(app->commands().scene_isDialogActive());
}

TEST_F(SceneCommands, ModelsAreMadeOfTheDataNamed)
{
    // The data name comes first and the name of the new object second; the checks on name and
    // dataName would catch the two being swapped.
    const Model* dinghy = app->commands().scene_createModel("boat", "dinghy", PoseMatrix::identity());
    ASSERT_NE(dinghy, nullptr);
    EXPECT_EQ(dinghy->name(), "dinghy");
    EXPECT_EQ(dinghy->dataName, "boat");
}

// The value 2 is the bit that hides the new model: 1 leaves it visible, and 3, which is 1 and 2
// together, hides it too. Each case has its own name because a scene refuses a second model of the
// same name.
TEST_F(SceneCommands, TheCreateOptionsReachTheModelUnchanged)
{
    const struct {
        const char* name;
        int32_t options;
        bool visible;
    } cases[] = {
        {"plain", 0, true},
        {"ruleless", 1, true},
        {"hidden", 2, false},
        {"both", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Model* model = app->commands().scene_createModel("boat", c.name, PoseMatrix::identity(), c.options);
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->visible(), c.visible);
    }
}

TEST_F(SceneCommands, WhileTheMainDialogRunsNamesAreItsAliases)
{
    auto* made = static_cast<Dialog*>(scene->createDialog("captain.start", true));
    ASSERT_NE(made, nullptr);
    Dialog& dialog = *made;
    // The alias is recorded at once but takes effect only while the dialog plays, so the same name
    // is looked up before and after play().
    EXPECT_TRUE(dialog.addAlias("cube", "hero", "none"));
    EXPECT_FALSE(app->commands().scene_isDialogActive());
    // "start" is one unit before the origin, the cube's top half a unit above it.
    EXPECT_FLOAT_EQ(app->commands().distance2object("start", "hero:top"), 1.0f) << "hero is nobody yet";
    EXPECT_TRUE(game.logged("Can't find object or waypoint position with name [hero]"));
    EXPECT_TRUE(dialog.play(1));
    EXPECT_TRUE(app->commands().scene_isDialogActive());
    // Now the alias leads to the cube's top at (0, 0.5, 0). From (0, 0, -1) that is the root of
    // 0.25 + 1, about 1.118. Capital letters make no difference.
    EXPECT_FLOAT_EQ(app->commands().distance2object("start", "HERO:top"), std::sqrt(1.25f));
    const Model* lamp = scene->findModel("lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(app->commands().scene_lookObject("lamp"), lamp->selfLink()) << "a new name stands for itself";
    EXPECT_EQ(app->commands().scene_lookObject("nobody"), 0);
    EXPECT_TRUE(scene->delDialog("captain.start"));
    EXPECT_FALSE(app->commands().scene_isDialogActive());
}

TEST_F(SceneCommands, ResourceNamesOfTheCurrentScene)
{
    std::vector<std::string> names;
    EXPECT_TRUE(app->sceneNames().listResourceNames(3, names));
    EXPECT_EQ(names, (std::vector<std::string>{"cube", "lamp"}));
    // The list still holds the cube and the lamp from the call before, so finding it empty shows
    // that it is cleared first. Kind 4 is known but has nothing to list; kind 5 is not known.
    EXPECT_TRUE(app->sceneNames().listResourceNames(4, names));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(app->sceneNames().listResourceNames(5, names));
}

// Builds a random character table by hand and draws from it. With a single row the draw has one
// possible outcome, so the result can be compared exactly.
TEST_F(SceneCommands, RandomCharactersDrawFromTheGlobalTablesOfTheCurrentScene)
{
    ScriptVariable* globals = app->variables().globals().root();
    ASSERT_NE(globals, nullptr);
    // The last part is the time of day; the scene is loaded with sky value 1, for which the table
    // named "day" is used.
    const std::string path = "npcrandomization." + scene->name() + ".villager.day";
    ASSERT_TRUE(globals->create(path));
    ScriptVariable& table = *globals->get(path);
    ASSERT_TRUE(table.setType(VARIABLE_2D_ARRAY));
    // Each column is an array, and the children at the same index form one row. In this column the
    // child's name gives the model, "fisher", and its text gives the animation.
    table.appendChild("anim", VARIABLE_ARRAY).appendChild("fisher").setText("fisher.stay");
    table.appendChild("texture", VARIABLE_ARRAY).appendChild("").setNumber(0.0f);
    table.appendChild("face-anim", VARIABLE_ARRAY).appendChild("").setText("fisher.face");
    table.appendChild("frequency", VARIABLE_ARRAY).appendChild("").setNumber(1.0f);

    const NpcCandidate* drawn = app->npcs().chooseNpcRandomization("villager", PoseMatrix::identity());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->modelName, "fisher");
    EXPECT_EQ(drawn->animation, "fisher.stay");
    // There is no table for "sailor", which is an ordinary null answer that a caller has to
    // expect.
    EXPECT_EQ(app->npcs().chooseNpcRandomization("sailor", PoseMatrix::identity()), nullptr);
    // The model files list the groups after them.
    std::vector<std::string> names;
    EXPECT_TRUE(app->sceneNames().listResourceNames(0, names));
    ASSERT_FALSE(names.empty());
    // Groups are told from model files by the leading dollar sign; they come last, so the only
    // group is the last name.
    EXPECT_EQ(names.back(), "$villager");
    // The packages hold no animations: no default animation is found.
    std::string animation = "kept";
    app->npcs().defaultCharacterAnimation("fisher", animation, false);
    EXPECT_EQ(animation, "kept");
}

// Adds commands that take an object's link, a number, instead of its name. Link 0 stands for no
// object.
struct ObjectCommands : SceneCommands {
    int32_t linkOf(const char* model) { return scene->findModel(model)->selfLink(); }
};

TEST_F(ObjectCommands, EmptyLinksAndKindsWithoutTheCommandAreRefused)
{
    const int32_t cube = linkOf("cube");
    const int32_t sprite = scene->findSprite("screen")->selfLink();
    // Three kinds of refusal: link 0, a number that belongs to no object, and an object whose kind
    // does not have the command. The voice messages print the link as eight hexadecimal digits, so
    // 00000004 depends on the screen sprite being given link 4 when the scene loads.
    const std::pair<bool, const char*> cases[] = {
        {app->commands().teleport(0, "start", 0.0f), "Can't teleport zero object"},
        {app->commands().customize(nullptr, 0, true), "Can't customize zero object"},
        {app->commands().resetObject(0), "Can't reset zero object"},
        {app->commands().playObject(0, true), "Can't change play for zero object"},
        {app->commands().linkObjects(nullptr, 0, cube, nullptr), "Can't link game objects: set slave model first"},
        {app->commands().teleport(99, "start", 0.0f), "OUT OF OBJECT ACCESS index [99]"},
        {app->commands().teleport(scene->selfLink(), "start", 0.0f), "Object type [scene] (harbour) not support teleport command"},
        {app->commands().teleport(sprite, "start", 0.0f), "Object type [sprite] (screen) not support teleport command"},
        {app->commands().resetObject(cube), "Object type [model] (cube) not support reset command"},
        {app->commands().playObject(cube, false), "Object type [model] (cube) not support customize command"},
        {app->commands().customize(nullptr, scene->selfLink(), false),
            "Object type [scene] (harbour) not support customize command"},
        // Only models speak: a sprite's link is no model's.
        {app->commands().object_voice(sprite, "hello"), "object_voice: Can't find model link [00000004] object"},
        {app->commands().test_voice(sprite), "test_voice: Can't find model link [00000004] object"},
        {app->commands().stop_voice(0), "stop_voice: Can't find model link [00000000] object"},
    };
    for (const auto& [result, message] : cases) {
        EXPECT_FALSE(result) << message;
        EXPECT_TRUE(game.logged(message)) << message;
    }
}

// Teleporting works for models and particles alike, but an unknown waypoint is reported in
// different words for each. Play and reset, which models refuse, are accepted for the particle.
TEST_F(ObjectCommands, ModelsAndParticlesGoToWaypointsAndParticlesPlay)
{
    PoseMatrix pose;
    // Half a unit along the point's first axis, the way the model faces.
    EXPECT_TRUE(app->commands().teleport(linkOf("cube"), "start", 0.5f));
    ASSERT_TRUE(app->commands().get_pose(pose, "cube", nullptr, 0));
    EXPECT_EQ(pose.origin, (Vector3{0.5f, 0.0f, -1.0f}));
    EXPECT_FALSE(app->commands().teleport(linkOf("cube"), "nowhere", 0.0f));
    EXPECT_TRUE(game.logged("Required waypoint with name [nowhere] to execute TELEPORT for object [cube]"));

    // The scene's own method takes the effect first and the new name second; scene_createParticle
    // of the commands takes them the other way round.
    Particle* smoke = scene->createParticle("chimney", "smoke", 1.0f, PoseMatrix::identity());
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(app->commands().enumObjName(OBJECT_PARTICLE, 0), "smoke");
    EXPECT_TRUE(app->commands().teleport(smoke->selfLink(), "gate", 0.0f));
    EXPECT_EQ(smoke->pose().origin, (Vector3{2.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(app->commands().teleport(smoke->selfLink(), "nowhere", 0.0f));
    EXPECT_TRUE(game.logged("Required waypoint with name [nowhere] to execute TELEPORT for particle object [smoke]"));
    EXPECT_TRUE(app->commands().playObject(smoke->selfLink(), false));
    // Asking for play with false pauses the particle; it stays in the scene and still accepts the
    // reset that follows.
    EXPECT_TRUE(smoke->paused());
    EXPECT_TRUE(app->commands().resetObject(smoke->selfLink()));
    EXPECT_TRUE(app->commands().customize(nullptr, smoke->selfLink(), false));
    EXPECT_TRUE(game.logged("Hide particle [smoke] (chimney)"));
}

TEST_F(ObjectCommands, ElementsChangeOnlyWhenAskedForAnotherState)
{
    Model& lamp = *scene->findModel("lamp");
    ASSERT_TRUE(lamp.drawn()) << "the loaded scene is pushed";
    // The number of log records serves as proof that nothing happened: a command for a state the
    // element already has must not add one.
    const int32_t before = game.core->log().recordCount();
    EXPECT_TRUE(app->commands().customize("GLASS", lamp.selfLink(), true));
    EXPECT_EQ(game.core->log().recordCount(), before) << "already shown: nothing logged";
    EXPECT_TRUE(app->commands().customize("glass", lamp.selfLink(), false));
    EXPECT_TRUE(game.logged("Hide object element [lamp.glass] (lamp)"));
    // A reference into the lamp, not a copy, so the checks after the later commands see the
    // current flags.
    const ModelElement& glass = lamp.element(lamp.findElement("glass"));
    EXPECT_EQ(glass.flags & (ModelElement::FLAG_SHOWN | ModelElement::FLAG_IN_VIEW), 0u);
    EXPECT_TRUE(app->commands().customize("glass", lamp.selfLink(), true));
    EXPECT_TRUE(game.logged("Show object element [lamp.glass] (lamp)"));
    EXPECT_NE(glass.flags & ModelElement::FLAG_PUSHED, 0u);
    // The lamp belongs to a scene that is already pushed, so showing the element must push its
    // three levels of detail right away, and hiding it must pop all three again.
    EXPECT_TRUE(glass.lods[0].pushed() && glass.lods[1].pushed() && glass.lods[2].pushed());
    EXPECT_TRUE(app->commands().customize("glass", lamp.selfLink(), false));
    EXPECT_FALSE(glass.lods[0].pushed() || glass.lods[1].pushed() || glass.lods[2].pushed());
    EXPECT_FALSE(app->commands().customize("roof", lamp.selfLink(), false));
    EXPECT_TRUE(game.logged("Can't find element with name [roof] in model [lamp] object [lamp]"));
}

// The pattern may match anywhere in the name: "cu" is found in "cube" but not in "lamp". The
// result tells whether the kind can be searched, not whether something matched, so the empty
// pattern still answers true.
TEST_F(ObjectCommands, GroupsByNameFragment)
{
    EXPECT_TRUE(app->commands().setGroupVisibility(OBJECT_MODEL, "cu", false));
    EXPECT_FALSE(scene->findModel("cube")->visible());
    EXPECT_TRUE(scene->findModel("lamp")->visible());
    EXPECT_TRUE(game.logged("Hide object cube"));
    EXPECT_TRUE(app->commands().setGroupVisibility(OBJECT_MODEL, "", false)) << "an empty pattern matches nothing";
    EXPECT_TRUE(scene->findModel("lamp")->visible());
    EXPECT_FALSE(app->commands().setGroupVisibility(OBJECT_LIGHT, "cu", true)) << "a kind without a list";
    EXPECT_TRUE(app->commands().setGroupVisibility(OBJECT_SPRITE, "scr", false));
    EXPECT_FALSE(scene->findSprite("screen")->visible());
    EXPECT_TRUE(app->commands().setGroupVisibility(OBJECT_MODEL, "cube", true));
    EXPECT_TRUE(scene->findModel("cube")->visible());
}

// Finders called with true log a miss. Creators return null for a name already in use and leave
// the first object in place, which keeps names unique within the scene for each kind tried here.
TEST_F(ObjectCommands, FindersAndCreatorsOfParticlesSpritesAndLights)
{
    EXPECT_EQ(app->commands().scene_findSprite(nullptr, true), scene->findSprite("screen")) << "no name: the screen's";
    EXPECT_EQ(app->commands().scene_findSprite("map", true), nullptr);
    EXPECT_TRUE(game.logged("Can't find game sprite with name [map]"));
    EXPECT_EQ(app->commands().scene_findParticle("smoke", true), nullptr);
    EXPECT_TRUE(game.logged("Can't find particle with name [smoke]"));
    EXPECT_EQ(app->commands().scene_findLight("lantern", true), nullptr);
    EXPECT_TRUE(game.logged("Can't find game light with name [lantern]"));
    // As with models, the data name comes first and the object's name second.
    const Light* bulb = app->commands().scene_addLight("bulb", "porch_light", PoseMatrix::translation({1, 2, 3}));
    ASSERT_NE(bulb, nullptr);
    EXPECT_EQ(bulb->pose().origin, (Vector3 {1, 2, 3}));
    EXPECT_EQ(app->commands().scene_findLight("porch_light", true), bulb);
    EXPECT_EQ(app->commands().scene_addLight("bulb", "porch_light", PoseMatrix::identity()), nullptr);
    EXPECT_TRUE(game.logged("Can't add light [porch_light] to scene [" + scene->name() + "]: Name already used"));
    EXPECT_EQ(app->commands().scene_screenName(), "screen");
    // A trigger belonging to an object is named by the object with a caret in front.
    EXPECT_EQ(app->commands().scene_triggerName("hero"), "^hero");
    EXPECT_TRUE(app->commands().switchScreen());
    EXPECT_TRUE(game.logged("Switch current screen to []")) << "the selected screen of actions: none";

    // Here the new object's name comes before the effect, the reverse of scene_createModel and
    // scene_addLight.
    ASSERT_NE(app->commands().scene_createParticle("smoke", "chimney", PoseMatrix::identity()), nullptr);
    EXPECT_EQ(app->commands().scene_findParticle("smoke", false), scene->findParticle("smoke"));
    EXPECT_EQ(app->commands().scene_createParticle("smoke", "chimney", PoseMatrix::identity()), nullptr);
    EXPECT_TRUE(game.logged("Particle with name [smoke] already exist: Name can't be duplicated"));
    EXPECT_TRUE(app->commands().play3dParticle("spark", "sparks"));
    // The flag marks the particle as one whose end is watched for; play3dParticle sets it on the
    // particle it makes.
    EXPECT_TRUE(scene->findParticle("spark")->has(PARTICLE_WATCH_END));
    ASSERT_NE(app->commands().scene_createModel("boat", "boat", PoseMatrix::identity()), nullptr);
    // The cube and the lamp of the loaded scene, and the boat just made.
    EXPECT_EQ(app->commands().enumObjCount(OBJECT_MODEL), 3);
    EXPECT_EQ(app->commands().scene_createModel("boat", "boat", PoseMatrix::identity()), nullptr);
    EXPECT_TRUE(game.logged("Object with name [boat] already exist in scene [harbour]"));
}

// Links are checked in the slave's own record rather than by distance. The second half follows a
// voice from start to stop and then shows that a hidden model may not begin one.
TEST_F(ObjectCommands, LinksAndVoices)
{
    GameObject& lamp = *scene->findModel("lamp");
    const PoseMatrix offset = PoseMatrix::translation({0.0f, 0.1f, 0.0f});
    EXPECT_TRUE(app->commands().linkObjects(&offset, lamp.selfLink(), linkOf("cube"), "top"));
    EXPECT_EQ(lamp.parentLink.parent, linkOf("cube"));
    EXPECT_EQ(lamp.parentLink.boneName, "top");
    EXPECT_EQ(lamp.parentLink.offset, offset);
    // A missing offset is stored as zeros and not as the identity, so code that reads the record
    // can tell the two apart by the rotation.
    EXPECT_TRUE(app->commands().linkObjects(nullptr, lamp.selfLink(), linkOf("cube"), nullptr));
    EXPECT_EQ(lamp.parentLink.offset.rotation.row[0], (Vector3{})) << "no offset: twelve zeros";
    // Master link 0 takes the object off its master. The bone name passed along is dropped, so no
    // old name stays in the record.
    EXPECT_TRUE(app->commands().linkObjects(nullptr, lamp.selfLink(), 0, "top"));
    EXPECT_EQ(lamp.parentLink.parent, 0);
    EXPECT_EQ(lamp.parentLink.boneName, "");

    const int32_t cube = linkOf("cube");
    EXPECT_FALSE(app->commands().test_voice(cube));
    EXPECT_TRUE(app->commands().object_voice(cube, "hello"));
    EXPECT_TRUE(app->commands().test_voice(cube));
    EXPECT_TRUE(app->commands().stop_voice(cube));
    EXPECT_FALSE(app->commands().test_voice(cube));
    // Hiding has to come after the voice checks: the same call that succeeded above is refused
    // once the cube cannot be seen.
    EXPECT_TRUE(app->commands().customize(nullptr, cube, false));
    EXPECT_FALSE(app->commands().object_voice(cube, "hello"));
    EXPECT_TRUE(game.logged("Can't play voice [hello] invisible object [cube]"));
}

// The sprite keeps a list of model names to hide. Setting a name to false puts it on the list,
// setting it to true takes it off, and the test command answers whether an object may be shown.
TEST_F(SceneCommands, TheScreenSpriteHidesTheModelsItLists)
{
    Sprite* screen = scene->findSprite("screen");
    ASSERT_NE(screen, nullptr);
    const int32_t cube = scene->findModel("cube")->selfLink();
    const int32_t lamp = scene->findModel("lamp")->selfLink();
    EXPECT_TRUE(app->commands().scene_screenSpriteTest(cube));
    EXPECT_TRUE(screen->objectVisible("cube", false));
    struct Case {
        int32_t link;
        bool passes;
        const char* why;
    };
    // Only a model on the list is held back; an object of another kind and link 0 both pass, so
    // the command can be asked about any link.
    for (const Case& c : {Case{cube, false, "listed"}, Case{lamp, true, "not listed"},
             Case{screen->selfLink(), true, "a sprite is no model"}, Case{0, true, "no object"}})
        EXPECT_EQ(app->commands().scene_screenSpriteTest(c.link), c.passes) << c.why;
    EXPECT_EQ(screen->objectName(0), "cube");
    EXPECT_TRUE(screen->objectVisible("cube", true));
    EXPECT_TRUE(app->commands().scene_screenSpriteTest(cube));
}

TEST_F(SceneCommands, TheScriptsSceneTimersAreTheCurrentScenesOwn)
{
    lua_State* L = app->scriptEngine().state();
    // Returns 0 on success. On an error the message lies on top of the Lua stack, and it is read
    // only then, since gtest evaluates the streamed text just for a failure.
    ASSERT_EQ(luaL_dostring(L, "timersAPI:get():create('tick', 0.5)"), 0) << lua_tostring(L, -1);
    EXPECT_NE(scene->timers().find("tick"), nullptr);
    // Releasing the scene lets its timers go.
    (void)scene->release();
    // Releasing empties the scene but does not delete the object itself, so its timer list can
    // still be asked.
    EXPECT_EQ(scene->timers().count(), 0);
}

} // namespace
} // namespace kv
