/*
 * Builds the game's cores in one constructor, ties them together and takes them down in one
 * destructor. A part passed by dereference must already exist at that line; parts made later are
 * reached through lambdas that read the member when called, or through a reference to a still
 * empty holder such as mainWindow_. Script modules are handed over as functions that look up their
 * objects when run. Several hooks are process-wide, so the destructor clears them before the parts
 * they reach are gone.
 */
#include "app/GameParts.h"

#include "core/time/CurrentTime.h"
#include "character/PhysicsCore.h"
#include "app/GameCommands.h"
#include "app/GameControllerHost.h"
#include "app/GameControllers.h"
#include "app/GameInputHost.h"
#include "app/GameStillFrameHost.h"
#include "app/GameLoadingFactories.h"
#include "app/GameLoopHosts.h"
#include "app/GameMovieSounds.h"
#include "app/GameNpcRandomizer.h"
#include "app/GamePoseHost.h"
#include "app/GameProcessControl.h"
#include "app/GameRenderHost.h"
#include "app/GameSaveState.h"
#include "app/GameSceneNames.h"
#include "app/GameScriptHost.h"
#include "app/GameSessionHost.h"
#include "app/GameSetup.h"
#include "app/GameWorldHost.h"
#include "app/LoadingStandIns.h"
#include "app/GameSceneSounds.h"
#include "app/GameSetupScript.h"
#include "app/GameSoundHost.h"
#include "app/GameStillPicture.h"
#include "app/ResourceScriptSources.h"
#include "app/SceneTriggers.h"
#include "app/ScriptWorld.h"
#include "app/ThisMainLoop.h"
#include "app/ThisMainWindow.h"
#include "core/log/Logger.h"
#include "core/log/PlatformLogBridge.h"
#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "story/DialogDataManager.h"
#include "core/resource/kinds/LightSetLibrary.h"
#include "character/PathGridDataManager.h"
#include "story/QuestDataManager.h"
#include "app/GameScreenActionWorld.h"
#include "ui/SceneActionDataManager.h"
#include "ui/ScreenActionScript.h"
#include "core/resource/kinds/SkyDataManager.h"
#include "core/script/ScriptContext.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptModules.h"
#include "core/session/GameScriptClass.h"
#include "core/session/SaveGame.h"
#include "core/settings/IniConfig.h"
#include "core/time/TimeCore.h"
#include "core/util/BlenderScript.h"
#include "core/util/ColorScript.h"
#include "core/variables/VariableScriptClass.h"
#include "core/variables/VariablesCore.h"
#include "core/volume/IntersectionHelper.h"
#include "core/volume/IntersectionScript.h"
#include "core/timer/LuaTimerCaller.h"
#include "core/timer/TimerCore.h"
#include "core/timer/TimerCoreAPI.h"
#include "input/InputCore.h"
#include "input/InputButtonScript.h"
#include "input/InputScript.h"
#include "app/GameMeshRuntime.h"
#include "model/anim/AnimationCore.h"
#include "model/anim/AnimationsScript.h"
#include "character/ControllerScript.h"
#include "model/ModelScript.h"
#include "model/MorphScript.h"
#include "model/ModelSettings.h"
#include "platform/gfx/GfxSystem.h"
#include "platform/instance/InstanceLock.h"
#include "render/frame/RenderCore.h"
#include "render/frame/ViewValues.h"
#include "render/resource/movie/MovieDataManager.h"
#include "render/pass/RenderScene.h"
#include "render/device/VideoCore.h"
#include "scene/particle/ParticleScript.h"
#include "scene/sprite/SpriteScript.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "scene/SceneDataRegistry.h"
#include "scene/SceneModelScriptHost.h"
#include "scene/light/FfpLightSettings.h"
#include "scene/SceneRenderServices.h"
#include "scene/kinds/SceneDataManager.h"
#include "scene/LightScript.h"
#include "scene/kinds/SceneKindFactory.h"
#include "scene/light/SceneModelLight.h"
#include "scene/light/SceneLights.h"
#include "scene/pvs/SceneVisibilityData.h"
#include "scene/pose/ScenePoses.h"
#include "scene/waypoint/WaypointDataManager.h"
#include "sound/SoundCore.h"
#include "story/QuestLogic.h"
#include "story/QuestScript.h"
#include "app/GameQuestHost.h"
#include "ui/StillFrameCore.h"
#include "ui/StillFrameData.h"
#include "ui/StillFrameScript.h"
#include "ui/StillFrameVariableLoader.h"
#include "ui/UnicodeEditScript.h"
#include "ui/UnicodeInputBox.h"
#include "ui/XmlData.h"

namespace kv {

// The bit is defined in two headers, and the build stops if only one of them is changed.
static_assert(RENDER_DEBUG_RESOURCE_LOG == DEBUG_RESOURCE_LOG, "the renderer reads the game's resource_log flag");

// The order of the statements is the order of dependency: moving one up can dereference a holder
// that is still empty. The environment must carry a clock, which is dereferenced without a check;
// a missing graphics opener is allowed.
GameParts::GameParts(GameEnvironment environment) : environment_(std::move(environment))
{
    paths_ = std::make_unique<PathTable>();
    log_ = std::make_unique<Logger>();
    // The logger is installed process-wide before the cores are built, so that they can log during
    // their construction.
    installLogger(log_.get());
    platformLog_ = std::make_unique<PlatformLogBridge>();
    platform::installLogSink(platformLog_.get());
    resources_ = std::make_unique<ResourceDB>(*paths_);
    objects_ = std::make_unique<ObjectRepository>();
    loadingStandIns_ = std::make_unique<LoadingStandIns>();
    setup_ = std::make_unique<GameSetupPair>();
    // Made early because the progress reports, the resource context and many cores refer to it;
    // its own host needs nearly all of them and is attached much further down.
    session_ = std::make_unique<SaveGame>();
    timers_ = std::make_unique<TimerCore>();
    clocks_ = std::make_unique<TimeCore>(*environment_.clock);
    // The main loop's holder is passed while still empty, since the loop is made last. The process
    // control keeps access to the holder, not to a loop, so it must expect to find none until
    // then.
    process_ = std::make_unique<GameProcessControl>(state_, *clocks_, mainLoop_);
    // The data managers share this context, which ties them to the packages, the session's loading
    // lock and progress, the clocks and the state flags. It has to outlive them, so the destructor
    // drops it after them.
    resourceContext_ = std::make_unique<ResourceContext>(
        ResourceContext{*resources_, session_->loadingLock(), *clocks_,
                        [this](int32_t stage, float fraction) { session_->setProgress(stage, fraction); },
                        &state_.stateFlags});
    sky_ = std::make_unique<SkyDataManager>(*resourceContext_);
    lightSets_ = std::make_unique<LightSetLibrary>(*resourceContext_);
    scriptSources_ = std::make_unique<ResourceScriptSources>(*resources_);
    scriptHost_ = std::make_unique<GameScriptHost>(state_, *session_, *scriptSources_);
    script_ = std::make_unique<ScriptContext>(*scriptHost_);
    variables_ = std::make_unique<VariablesCore>();
    // The core is also reachable process-wide, so the destructor uninstalls it before deleting it.
    installVariablesCore(variables_.get());
    script_->engine().modules().set(SCRIPT_MODULE_VARIABLE, [this](lua_State* L) {
        registerVariableScript(L, *variables_, VariableServices{paths_.get(), resources_.get()});
    });
    sceneActions_ = std::make_unique<SceneActionDataManager>(*resourceContext_);
    waypoints_ = std::make_unique<WaypointDataManager>(*resourceContext_);
    questData_ = std::make_unique<QuestDataManager>(*resourceContext_);
    quests_ = std::make_unique<QuestLogic>();
    dialogs_ = std::make_unique<DialogDataManager>(*resourceContext_);
    input_ = std::make_unique<InputCore>(environment_.openInputSystem);
    sound_ = std::make_unique<SoundCore>(environment_.openAudioDevice);
    sound_->setProgressReport([this](int32_t stage, float fraction) { session_->setProgress(stage, fraction); });
    // The repository borrows a lock that lives inside the sound core, which is why the destructor
    // takes the lock away before it drops that core.
    objects_->setEngineLock(&sound_->engineLock());
    objects_->setStateFlags(&state_.stateFlags);
    objects_->setProgressReport([this](int32_t stage, float fraction) { session_->setProgress(stage, fraction); });
    // The hooks ask for the current scene, the Lua state and the event block at each call, so a
    // change of any of them needs no new wiring.
    sceneSounds_ = std::make_unique<GameSceneSounds>(
        *sound_, *objects_, [this] { return session_->currentSceneLink(); },
        LuaSoundCaller::Hooks{[this] { return script_->engine().state(); }, [this] { return script_->eventsBlocked(); }});
    commands_ = std::make_unique<GameCommands>(
        GameCommandCores{*session_, *objects_, *clocks_, *input_, *sound_, *sceneSounds_}, state_);
    // Screen actions: availability through the quests and the scene, the
    // script object `actions`.
    screenActionWorld_ = std::make_unique<GameScreenActionWorld>(*commands_, *quests_);
    // The commands keep a plain pointer here, while the world itself was built on the commands;
    // the destructor breaks this circle by setting the pointer to null first.
    commands_->setScreenActionWorld(screenActionWorld_.get());
    screenActionScript_ = std::make_unique<ScreenActionScript>(*screenActionWorld_);
    script_->engine().modules().set(SCRIPT_MODULE_SCREEN_ACTIONS,
                                    [this](lua_State* L) { screenActionScript_->registerScript(L); });
    poseHost_ = std::make_unique<GamePoseHost>(*commands_, *objects_, *sound_, *clocks_);
    // The quest runtime: its script calls, log bit and models, its compiled
    // quests, and the models placed in scenes.
    questHost_ = std::make_unique<GameQuestHost>(script_->engine(), state_, *commands_);
    // The quest logic was made without a host because the host needs the script engine and the
    // commands; host and data are joined to it here.
    quests_->setHost(questHost_.get());
    quests_->setData(questData_.get());
    poseHost_->setQuests(quests_.get(), questHost_.get());
    script_->engine().modules().set(SCRIPT_MODULE_INPUT_CORE,
                                    [this](lua_State* L) { registerInputCoreScript(L, *input_); });
    script_->engine().modules().set(SCRIPT_MODULE_INPUT_SETUP, registerInputSetupScript);
    script_->engine().modules().set(SCRIPT_MODULE_INPUT_CURSOR, registerInputCursorScript);
    // The input host does not exist yet at this line. The lambda reads the holder when the module
    // is registered, whereas a pointer taken now would stay null.
    script_->engine().modules().set(SCRIPT_MODULE_INPUT_BUTTON,
                                    [this](lua_State* L) { registerInputButtonScript(L, inputHost_.get()); });
    // The listener's camera is looked up at each call, so it follows a change of scene; without a
    // scene or a camera the answer is null.
    soundHost_ = std::make_unique<GameSoundHost>(*session_, *variables_, state_.stateFlags, [this]() -> const RenderCamera* {
        const RenderScene* scene = commands_->currentScene();
        return scene ? scene->currentCamera() : nullptr;
    });
    soundHost_->setWaypoints([this](const char* name) -> const PoseMatrix* {
        const KvPose* waypoint = commands_->scene_findWaypointIndex(name);
        return waypoint ? &waypoint->pose : nullptr;
    });
    soundHost_->setScripts(script_.get());
    sound_->setHost(soundHost_.get());
    script_->engine().modules().set(SCRIPT_MODULE_SOUND,
                                    [this](lua_State* L) { sceneSounds_->scriptManager().registerScript(L); });
    video_ = std::make_unique<VideoCore>();
    // At detail level 0 the fixed pipeline draws, with light sets of its own.
    lightSets_->setDetailLevel([this] { return video_->currentSettings().details; });
    // Point lights reach further there, and their fixed-pipeline ranges follow.
    ffpLightSettings().detailLevel = [this] { return video_->currentSettings().details; };
    // Crowd models are hidden or restored by it at their push.
    modelSettings().detailLevel = [this] { return video_->currentSettings().details; };
    // Models order their elements by the camera's distance under it.
    modelSettings().cameraModeFlag = [this] { return (state_.stateFlags & STATE_CAMERA_POINTER_CONTROL) != 0; };
    // A model resource's distance ranges are script variables.
    modelSettings().scriptVariables = [this]() -> const ScriptVariable* {
        return variables_ ? variables_->globals().root() : nullptr;
    };
    // The video core is started before the input host, the render host and the render core are
    // built on it; its window is made much later.
    startVideo();
    // The main window goes in as an empty holder too, since it is made near the end of this
    // constructor.
    inputHost_ = std::make_unique<GameInputHost>(
        GameInputCores{*session_, script_->engine(), *video_, *clocks_, *environment_.clock, mainWindow_}, *commands_,
        state_);
    input_->setHost(inputHost_.get());
    // The render core owns the 2D layer; the frame and the key routing reach it here.
    auto stillFrames = std::make_unique<StillFrameCore>();
    // A plain pointer is kept because ownership moves into the render core below. It is valid only
    // as long as that core lives.
    stillFrames_ = stillFrames.get();
    sceneServices_ = std::make_unique<SceneRenderServices>();
    sceneKinds_ = std::make_unique<SceneKindFactory>();
    // Model files carry the scene's light records.
    KvModel::setKinds(&sceneModelKinds());
    settings_ = std::make_unique<IniConfig>();
    // Host and render core need each other: the render core is built from the host, so the host
    // gets the empty render_ holder and finds the core there afterwards.
    renderHost_ = std::make_unique<GameRenderHost>(
        GameRenderCores{*settings_, *paths_, *resources_, *environment_.clock, *session_, *script_, *input_,
                        *video_, *objects_, *sceneServices_, *sceneKinds_, *sound_, render_, mainWindow_},
        *process_, *commands_, [this](int32_t state) {
            // The listener for state changes is optional; without one the change is dropped here.
            if (gameState_)
                gameState_(state);
        });
    render_ = std::make_unique<RenderCore>(*video_, *renderHost_, *resourceContext_, std::move(stillFrames));
    // Needs the finished render core, because it takes addresses of its state cache, textures and
    // queue.
    connectMeshRuntime(*render_, *clocks_);
    stillPicture_ = std::make_unique<GameStillPicture>(*render_);
    objects_->setRenderer(render_.get());
    objects_->setLightSets(lightSets_.get());
    // The registry works on the render core's queue, so it is made after that core and dropped
    // before it.
    sceneRegistry_ = std::make_unique<SceneDataRegistry>(render_->queue());
    // Scene data is read by a manager of the core's kind, below the pose family.
    installScenePoseReader();
    installSceneLightReader();
    installSceneVisibilityReader();
    objects_->setSceneData(sceneKinds_->scenes(), sky_.get(), sceneRegistry_.get());
    movieSounds_ = std::make_unique<GameMovieSounds>(*sound_, *resources_);
    // The movie manager belongs to the render core, which outlives the sounds at the end, so this
    // pointer is taken back in the destructor.
    render_->movies().setSoundHost(movieSounds_.get());
    // The 2D layer's pointer, clock and handlers.
    stillFrameHost_ = std::make_unique<GameStillFrameHost>(*commands_, *input_, *script_, *clocks_, *video_,
                                                           environment_.mouseButtons);
    stillFrames_->setHost(stillFrameHost_.get());
    // console.ini adds to the game's settings when the device is made.
    stillFrames_->setConsoleSettings(settings_.get(), paths_.get());
    // These effects are made through the render core and belong to the host, so the destructor
    // releases the items' effects before it drops the host.
    stillFrameHost_->setParticles(std::make_unique<GameStillFrameParticles>(*render_, *video_, *commands_));
    script_->engine().modules().set(SCRIPT_MODULE_STILL_FRAME,
                                    [this](lua_State* L) { registerStillFrameScript(L, *stillFrames_); });
    script_->engine().modules().set(SCRIPT_MODULE_UNICODE_EDIT, [this](lua_State* L) {
        // Without a text input box the module registers nothing.
        if (UnicodeInputBox* box = stillFrames_->textInput())
            registerUnicodeEditScript(L, *box);
    });
    // 2D screens described in variables: Variable's image_Create and image_Replace.
    installStillFrameVariableLoader(stillFrames_->data());
    // Closes the circle between the two cores: the render core was built on the video core, which
    // now learns of the render core and its host.
    video_->connect(*renderHost_, *render_);
    animation_ = std::make_unique<AnimationCore>(*resourceContext_);
    physics_ = std::make_unique<PhysicsCore>(*resourceContext_);
    pathGrids_ = std::make_unique<PathGridDataManager>(*resourceContext_);
    // The guide book, read by scripts through QGuide.
    guideBook_ = std::make_unique<XmlData>(*paths_);
    script_->engine().modules().set(SCRIPT_MODULE_XML_DATA, [this](lua_State* L) { guideBook_->registerScript(L); });
    worldHost_ = std::make_unique<GameWorldHost>(*process_, *commands_, *script_, *clocks_, *render_, mainWindow_);
    world_ = std::make_unique<ScriptWorld>(*worldHost_, *paths_);
    // The timer caller and the random characters are still null here, so they go in as lambdas
    // read at call time. The plain pointers, such as those to the dialogs, waypoints and
    // animations, name parts that already exist and must stay valid while the host is used.
    sceneHost_ = std::make_unique<GameSceneHost>(*world_,
        GameSceneHostParts{[this](int32_t stage, float fraction) { session_->setProgress(stage, fraction); },
                           [this] { return commands_->frameCameraMode(); },
                           [this]() -> const VideoSettings& { return video_->currentSettings(); },
                           [this]() -> TimerHandlerCaller* { return timerCaller_.get(); },
                           [this]() -> const IniConfig& { return *settings_; },
                           [this]() -> SceneSoundHost* { return sceneSounds_.get(); }, dialogs_.get(),
                           pathGrids_.get(), waypoints_.get(), &state_.viewParameters,
                           sceneKinds_->lights(), [this] { return commands_->testActionAtCursor(); },
                           input_.get(), [this] { return state_.cameraMask; },
                           [this](const char* eventName, const char* function) {
                               // The event's name and the function it calls are given separately
                               // here; the other event callback below posts a ready event under
                               // its own label.
                               ScriptEvent event(function);
                               (void)script_->engine().postEvent(eventName, event);
                           },
                           [this](bool on, const CurrentTime& time) { commands_->setPlayerCamera(on, time); },
                           [this](const char* object, const char* bone, PoseMatrix& pose) {
                               return commands_->cameraEntityPose(object, bone, pose);
                           },
                           stillPicture_.get(), variables_.get(), animation_.get(),
                           [this](ScriptEvent& event) {
                               const std::string label = event.label();
                               return script_->engine().postEvent(label.c_str(), event);
                           },
                           [this] { return npcs_.get(); },
                           [this] { return commands_->scene_isDialogActive(); },
                           [this] { return session_->loading(); }, sceneActions_.get()});
    objects_->setHost(sceneHost_.get());
    script_->engine().modules().set(SCRIPT_MODULE_WORLD, [this](lua_State* L) { world_->registerScript(L); });
    script_->engine().modules().set(SCRIPT_MODULE_LIGHT, [this](lua_State* L) { registerLightScript(L, *objects_); });
    // The triggers share the trigger value that the script context publishes, so the context has
    // to exist first.
    sceneTriggers_ = std::make_unique<SceneTriggers>(*commands_, script_->published().trigger);
    script_->engine().modules().set(SCRIPT_MODULE_TRIGGER,
                                    [this](lua_State* L) { sceneTriggers_->registerScript(L); });
    // The random characters and the scene names need each other. The names are built a few lines
    // below from this object's randomizer, so this callback dereferences sceneNames_ only when
    // called and must not run before that line.
    npcs_ = std::make_unique<GameNpcRandomizer>(*commands_, *variables_, [this](std::vector<std::string>& names) {
        return sceneNames_->listResourceNames(StringHelper::GROUP_ANIMATION_FILES, names);
    });
    // The pose host was made long before the random characters and gets them only now.
    poseHost_->setRandomizer(npcs_.get());
    sceneNames_ = std::make_unique<GameSceneNames>(*commands_, *resources_, npcs_->randomizer());
    loadingFactories_ = std::make_unique<GameLoadingFactories>(
        GameLoadingCores{*objects_, *render_, *dialogs_, *pathGrids_, *sceneSounds_, physics_->models(),
            *loadingStandIns_});
    saveState_ = std::make_unique<GameSaveState>(
        GameSaveCores{*session_, *quests_, script_->engine(), *input_, *clocks_, *variables_, *resources_, *objects_,
                      *render_, *loadingFactories_},
        state_);
    // The host takes most cores by reference and the main window as a holder. The callback at its
    // end runs later, when the settings are to be read again, and by then uses the render host and
    // the setup parts.
    sessionHost_ = std::make_unique<GameSessionHost>(
        GameSessionCores{*script_, *clocks_, *paths_, *variables_, *resources_, *objects_, *sound_,
                         *timers_, *physics_, *animation_, *quests_, *input_, *render_, *stillFrames_, *saveState_,
                         environment_.webLauncher, mainWindow_},
        *process_, [this] {
            // The user's settings again from setup.ini, as at start, into both
            // records and the cores; then the display follows them. A device
            // that cannot be reset in place is made again by the device
            // machine; the switch has logged why.
            GameSetup::loadSettings(*setup_, setupParts(), true);
            (void)renderHost_->switchDisplayMode();
        });
    // From here on the session can reach the game through its host; until now it only served as a
    // target for progress reports and loading checks.
    session_->attach(*sessionHost_);
    // The Lua state is asked for at each timer call instead of being stored, and the block on
    // script events is asked for in the same way.
    timerCaller_ = std::make_unique<LuaTimerCaller>(LuaTimerCaller::Hooks{
        [this] { return script_->engine().state(); }, [this] { return script_->eventsBlocked(); },
        [this] { script_->engine().printCallInfo(); }});
    // The scene host was given a lambda for this caller and finds it from now on.
    timers_->setCaller(timerCaller_.get());
    // No scene owns timers yet: scene timers answer none.
    timersAPI_ = std::make_unique<TimerCoreAPI>(*timers_, [this] { return commands_->scene_timers(); });
    script_->engine().modules().set(SCRIPT_MODULE_TIMER, [this](lua_State* L) { timersAPI_->registerScript(L); });
    script_->engine().modules().set(SCRIPT_MODULE_COLOR, registerColorScript);
    script_->engine().modules().set(SCRIPT_MODULE_PARTICLE, registerParticleScript);
    script_->engine().modules().set(SCRIPT_MODULE_SPRITE, registerSpriteScript);
    // The scripts' quest runtime: the class Quest and the global quest.
    script_->engine().modules().set(SCRIPT_MODULE_QUEST, [this](lua_State* L) { registerQuestScript(L, *quests_); });
    // Scene and time are asked for at each call, so a script acts on the scene that is current at
    // that moment.
    modelScriptHost_ = std::make_unique<SceneModelScriptHost>(
        [this] { return commands_->currentScene(); }, [this] { return CurrentTime(*clocks_, -1.0); });
    script_->engine().modules().set(SCRIPT_MODULE_OBJECT,
                                    [this](lua_State* L) { registerModelScript(L, modelScriptHost_.get()); });
    script_->engine().modules().set(SCRIPT_MODULE_BLENDER, registerBlenderScript);
    // Models get their controllers from the game: characters walk to the
    // current scene's waypoints.
    controllerHost_ = std::make_unique<GameControllerHost>(*commands_, script_->engine());
    // The game's controller kinds are registered before the maker that is to build controllers is
    // installed. The maker is process-wide and refers to parts of this object, so the destructor
    // removes it first.
    registerGameControllerKinds();
    (void)setModelControllerMaker(gameControllerMaker(modelScriptHost_.get(), controllerHost_.get(),
        [this] { return CurrentTime(*clocks_, -1.0); }));
    script_->engine().modules().set(SCRIPT_MODULE_CONTROLLER, registerControllerScript);
    // The animation files of the packages by group, for as long as the
    // registration (and with it the script engine) lives.
    script_->engine().modules().set(
        SCRIPT_MODULE_ANIMATIONS,
        [animationList = std::make_shared<AnimationDataManagerScript>([this](std::string_view mask) {
             return resources_->namesOf(".ani4", mask);
         })](lua_State* L) { registerAnimationsScript(L, *animationList); });
    // The lip-sync tracks, listed for scripts as `morphs`.
    script_->engine().modules().set(SCRIPT_MODULE_MORPH, [this](lua_State* L) {
        // The animation core is checked when the module is registered, and a missing one is passed
        // on as null.
        registerMorphScript(L, animation_ ? &animation_->morphs() : nullptr);
    });
    intersect_ = std::make_unique<IntersectionHelper>();
    script_->engine().modules().set(SCRIPT_MODULE_INTERSECTION,
                                    [this](lua_State* L) {
                                        // The 2D items' `setup` joins the rectangle class.
                                        registerIntersectionScript(L, *intersect_, addIntersectionItemSetup);
                                    });
    script_->engine().modules().set(SCRIPT_MODULE_GAME, [this](lua_State* L) {
        // The services are gathered when the module is registered, not here, so they name the
        // parts as they stand at that time.
        registerGameScript(L, GameScriptServices{session_.get(), &script_->engine(), paths_.get(), settings_.get(),
                                  [this](const std::string& commands) {
                                      return commands_->cameraCommands(commands.c_str(), CurrentTime(*clocks_, -1.0));
                                  }});
    });
    script_->engine().modules().set(SCRIPT_MODULE_GAME_SETUP,
                                    [this](lua_State* L) { registerGameSetupScript(L, *setup_, setupParts()); });
    // The scene host already holds the address of these values, so filling them in place is enough
    // to reach it.
    state_.viewParameters = VIEW_VALUES_INITIAL;
    windowHost_ = std::make_unique<GameWindowHost>(*process_, script_->engine());
    // Filling the holder makes the window visible to the input, render, world and session hosts,
    // which were given the holder while it was empty.
    mainWindow_ = std::make_unique<ThisMainWindow>(
        *windowHost_, MainWindowParts{environment_.openWindowSystem, *video_, *variables_, *input_,
                                      *stillFrames_, script_->engine()});
    mainLoopHost_ = std::make_unique<GameMainLoopHost>(*process_, *commands_, *session_);
    // Made last because it dereferences the main window and nearly all the cores. Storing it also
    // fills the holder that the process control was given near the start.
    mainLoop_ = std::make_unique<ThisMainLoop>(
        *mainLoopHost_, MainLoopParts{*environment_.clock, *mainWindow_, *settings_, *paths_, *clocks_, *input_,
                                      *timers_, *sound_, *stillFrames_, *render_, *video_, *session_, *quests_,
                                      script_->engine()});
}

// Parts are dropped by hand in an order where a pointer or hook is cleared before its target goes.
// Members not named here are destroyed afterwards by the language, in reverse order of their
// declaration, so their destructors must not count on the cores released here.
GameParts::~GameParts()
{
    (void)setModelControllerMaker(nullptr);
    // The order in which the cores go matters to what they report on the way
    // out; it is not the reverse of their construction.
    guideBook_.reset();
    // Poses released from now on find no scene, as without a game.
    poseHost_.reset();
    // The commands outlive the screen action world, so they forget it first; then the script
    // object goes before the world it was built on.
    commands_->setScreenActionWorld(nullptr);
    screenActionScript_.reset();
    screenActionWorld_.reset();
    sceneActions_.reset();
    lightSets_.reset();
    // These process-wide callbacks capture this object and read the video core, the state and the
    // variables, so they are cleared before any of those is released.
    ffpLightSettings().detailLevel = nullptr;
    modelSettings().detailLevel = nullptr;
    modelSettings().cameraModeFlag = nullptr;
    modelSettings().scriptVariables = nullptr;
    // Items' particle effects go with the host that made them.
    if (stillFrames_ && stillFrames_->data())
        stillFrames_->data()->releaseParticles();
    // The 2D layer lives until the render core goes, longer than its host, so it must let go of
    // the host here.
    if (stillFrames_)
        stillFrames_->setHost(nullptr);
    stillFrameHost_.reset();
    // Goes before the sound core and the object repository, both of which it was built on.
    sceneSounds_.reset();
    // Movies that outlive the sound core play on silently.
    render_->movies().setSoundHost(nullptr);
    movieSounds_.reset();
    // The repository lives on for a while after the sound core that owns this lock.
    objects_->setEngineLock(nullptr);
    // The sound core holds a plain pointer to its host, so the core goes first and the host after
    // it.
    sound_.reset();
    soundHost_.reset();
    // The mesh runtime points straight at the clocks and the model settings read them through a
    // callback, so both are disconnected before the clocks go.
    disconnectMeshRuntime();
    clocks_.reset();
    timers_.reset();
    pathGrids_.reset();
    settings_.reset();
    // Scenes still alive let go of their models before the renderer goes.
    objects_.reset();
    // The place is fixed from both sides: the scenes' models hold this renderer until they are
    // gone, and the renderer refers to the render core, which is released further down.
    releaseModelRenderer();
    // After the scenes, whose waypoint-set references name its entries.
    waypoints_.reset();
    // The registry and the still picture were both built on the render core and therefore go
    // before it.
    sceneRegistry_.reset();
    stillPicture_.reset();
    // The loader was installed with the 2D layer's data, which disappears with the render core on
    // the next line.
    installStillFrameVariableLoader(nullptr);
    // This destroys the 2D layer as well, so stillFrames_ must not be followed from here on; it is
    // set to null below.
    render_.reset();
    sceneKinds_.reset();
    sceneServices_.reset();
    animation_.reset();
    // The render core refers to the video core, so the video core can go only after it.
    video_.reset();
    sky_.reset();
    dialogs_.reset();
    questData_.reset();
    quests_.reset();
    script_.reset();
    // The process-wide pointer is withdrawn before the variables are deleted, and after the script
    // context whose module works on them.
    installVariablesCore(nullptr);
    variables_.reset();
    setup_.reset();
    input_.reset();
    scriptSources_.reset();
    // The physics core's managers release their entries through the
    // resource context.
    physics_.reset();
    // The context is followed by what it refers to: first the packages, then the session with its
    // loading lock. The path table goes after the packages, which were built on it.
    resourceContext_.reset();
    resources_.reset();
    session_.reset();
    paths_.reset();
    stillFrames_ = nullptr;
    sceneTriggers_.reset();
    world_.reset();
    // The logger stays installed until here so that the cores can report while they go. The main
    // loop, the window and the instance lock below go without it.
    installLogger(nullptr);
    // The platform's sink is removed separately, because it is registered on its own and would
    // otherwise stay in place after the logger is deleted.
    platform::installLogSink(nullptr);
    log_.reset();
    mainLoop_.reset();
    mainWindow_.reset();
    // The instance lock is held until the other steps of this destructor are done.
    instanceLock_.reset();
}

// Opens a graphics system without a window, describes the host from it and starts the video core.
// Without an opener in the environment the probe is null, and the description is made from null.
void GameParts::startVideo()
{
    // The probe answers what the desktop and the driver offer before the
    // window exists; the device is made on the window's own layer later.
    std::unique_ptr<platform::GfxSystem> probe =
        environment_.openGfxSystem ? environment_.openGfxSystem(nullptr) : nullptr;
    // The description is computed before start runs, so the probe is still whole at that point.
    // The opener then gives it away: a second call would return null, and since it refers to a
    // local variable it must not be kept after start returns.
    video_->start(describeVideoHost(probe.get()), [&probe] { return std::move(probe); });
    // For the real window a new graphics system is opened on that window; null comes back when the
    // environment has no opener.
    video_->setWindowGfxOpener([this](platform::Window& window) -> std::unique_ptr<platform::GfxSystem> {
        return environment_.openGfxSystem ? environment_.openGfxSystem(&window) : nullptr;
    });
}

// Dereferences the settings, paths, video, sound and input, so it may be called only while they
// all exist. Both callers, the reload of the settings and the setup script, run it from callbacks,
// after construction has passed those parts.
GameSetupParts GameParts::setupParts()
{
    return GameSetupParts{*settings_, *paths_, *video_, *sound_, *input_, state_.customCursor};
}

ScriptEngine& GameParts::scriptEngine()
{
    return script_->engine();
}

} // namespace kv
