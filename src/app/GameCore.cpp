/*
 * Builds the cores of the game in dependency order, joins them by references, callbacks and script
 * modules, and takes them down in a separate, explicit order. Construction goes from paths and
 * logging through resources, session, clocks and scripts to input, sound and video, and ends with
 * the window and the main loop, which take references to many of the others. A core that needs
 * something made later gets it through a setter, or through a lambda that reads the member when
 * called. The remaining methods work on the shared flags, clocks and settings to pause, configure
 * and end the game.
 */
#include "app/GameCore.h"

#include "core/settings/SettingsAccess.h"
#include "core/time/CurrentTime.h"
#include "character/PhysicsCore.h"
#include "app/GameMovieSounds.h"
#include "app/GameSceneSounds.h"
#include "app/GameSetupScript.h"
#include "app/GameSoundHost.h"
#include "app/ResourceScriptSources.h"
#include "app/ScriptWorld.h"
#include "app/ThisMainLoop.h"
#include "app/ThisMainWindow.h"
#include "core/log/Logger.h"
#include "core/log/PlatformLogBridge.h"
#include "core/package/ResourceDB.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/resource/kinds/DialogDataManager.h"
#include "core/resource/kinds/LightSetLibrary.h"
#include "core/resource/kinds/PathGridDataManager.h"
#include "core/resource/kinds/QuestDataManager.h"
#include "core/resource/kinds/SceneActionDataManager.h"
#include "core/resource/kinds/SkyDataManager.h"
#include "core/resource/kinds/WaypointDataManager.h"
#include "core/script/ScriptContext.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptModules.h"
#include "core/session/GameScriptClass.h"
#include "core/session/SaveGame.h"
#include "core/settings/IniConfig.h"
#include "core/time/TimeCore.h"
#include "core/util/BlenderScript.h"
#include "core/util/ColorScript.h"
#include "core/variables/GameTitle.h"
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
#include "model/AnimationCore.h"
#include "platform/gfx/GfxSystem.h"
#include "platform/instance/InstanceLock.h"
#include "platform/registry/Registry.h"
#include "render/frame/RenderCore.h"
#include "render/resource/movie/MovieDataManager.h"
#include "render/pass/RenderScene.h"
#include "render/device/VideoCore.h"
#include "app/LoadingStandIns.h"
#include "scene/ObjectRepository.h"
#include "scene/SceneSky.h"
#include "sound/SoundCore.h"
#include "story/QuestLogic.h"
#include "ui/StillFrameCore.h"
#include "ui/StillFrameScript.h"

namespace kv {
namespace {

// Copied whole into viewParameters_ at construction and told apart by position only. A list
// shorter than sixteen would still compile, with the tail filled with zeros, so keep the count
// when editing.
constexpr std::array<float, 16> INITIAL_VIEW_PARAMETERS = {
    0.5f, 6.0f, 50.0f, 0.8f, 0.1f, -2.0f, 4.0f, 4.0f, 0.4f, 1.0f, 0.9f, 1000.0f, 3000.0f, 1.0f, 1.0f, 1.0f,
};

// Pairs a key of the "debug" settings section with the bit it switches in debugFlags_. A new log
// switch needs just one more row in the table, as readDebugFlags walks all of it.
struct DebugKey {
    const char* key;
    uint32_t bit;
};

// In the order they are read.
constexpr DebugKey DEBUG_KEYS[] = {
    {"input_log", DEBUG_INPUT_LOG},
    {"resource_log", DEBUG_RESOURCE_LOG},
    {"script_call_log", DEBUG_SCRIPT_CALL},
    {"quest_log", DEBUG_QUEST_LOG},
    {"enable_script_msg", DEBUG_SCRIPT_MSG},
    {"enable_script_debug_msg", DEBUG_SCRIPT_DEBUG_MSG},
    {"enable_script_log_msg", DEBUG_SCRIPT_LOG_MSG},
    {"character_animator_log", DEBUG_CHARACTER_ANIMATOR_LOG},
    {"triggers_log", DEBUG_TRIGGERS_LOG},
    {"camera_log", DEBUG_CAMERA_LOG},
    {"actions_log", DEBUG_ACTIONS_LOG},
    {"controller_log", DEBUG_CONTROLLER_LOG},
    {"physics_log", DEBUG_PHYSICS_LOG},
    {"sound_log", DEBUG_SOUND_LOG},
    {"animation_event", DEBUG_ANIMATION_EVENT},
};

} // namespace

// The two constants are defined apart but must name the same bit. Changing one alone stops the
// build here.
static_assert(RENDER_DEBUG_RESOURCE_LOG == DEBUG_RESOURCE_LOG, "the renderer reads the game's resource_log flag");

// Many arguments below dereference a member made a few lines earlier, so moving a line up can
// dereference a null pointer. Check what each constructor call takes before reordering.
GameCore::GameCore(GameEnvironment environment) : environment_(std::move(environment))
{
    paths_ = std::make_unique<PathTable>();
    log_ = std::make_unique<Logger>();
    // Installed this early so that the constructors that follow have a logger to write to.
    installLogger(log_.get());
    platformLog_ = std::make_unique<PlatformLogBridge>();
    platform::installLogSink(platformLog_.get());
    resources_ = std::make_unique<ResourceDB>(*paths_);
    objects_ = std::make_unique<ObjectRepository>();
    loadingStandIns_ = std::make_unique<LoadingStandIns>();
    setup_ = std::make_unique<GameSetupPair>();
    session_ = std::make_unique<SaveGame>();
    // The session receives this object while most of its members are still null; only the ones
    // made above can be used at this point.
    session_->attach(*this);
    timers_ = std::make_unique<TimerCore>();
    clocks_ = std::make_unique<TimeCore>(*environment_.clock);
    // Ties together the resource database, the session's loading lock, the clocks, progress
    // reporting and the state flags. The data managers and the render core are built on this
    // context, so session_ and clocks_ have to exist before it and the managers come after.
    resourceContext_ = std::make_unique<ResourceContext>(
        ResourceContext{*resources_, session_->loadingLock(), *clocks_,
                        [this](int32_t stage, float fraction) { session_->setProgress(stage, fraction); },
                        &stateFlags_});
    sky_ = std::make_unique<SkyDataManager>(*resourceContext_);
    lightSets_ = std::make_unique<LightSetLibrary>(*resourceContext_);
    script_ = std::make_unique<ScriptContext>(static_cast<ScriptHost&>(*this));
    variables_ = std::make_unique<VariablesCore>();
    // The core is also published through a global pointer, which the destructor must clear before
    // it frees the object.
    installVariablesCore(variables_.get());
    // The lambda captures this and reads variables_, paths_ and resources_ when it is called, not
    // here. The other module lambdas work the same way, so the members they use must be alive
    // whenever a module is registered.
    script_->engine().modules().set(SCRIPT_MODULE_VARIABLE, [this](lua_State* L) {
        registerVariableScript(L, *variables_, VariableServices{paths_.get(), resources_.get()});
    });
    sceneActions_ = std::make_unique<SceneActionDataManager>(*resourceContext_);
    waypoints_ = std::make_unique<WaypointDataManager>(*resourceContext_);
    questData_ = std::make_unique<QuestDataManager>(*resourceContext_);
    quests_ = std::make_unique<QuestLogic>();
    dialogs_ = std::make_unique<DialogDataManager>(*resourceContext_);
    input_ = std::make_unique<InputCore>(environment_.openInputSystem);
    input_->setHost(static_cast<InputHost*>(this));
    script_->engine().modules().set(SCRIPT_MODULE_INPUT_CORE,
                                    [this](lua_State* L) { registerInputCoreScript(L, *input_); });
    script_->engine().modules().set(SCRIPT_MODULE_INPUT_SETUP, registerInputSetupScript);
    script_->engine().modules().set(SCRIPT_MODULE_INPUT_CURSOR, registerInputCursorScript);
    script_->engine().modules().set(SCRIPT_MODULE_INPUT_BUTTON,
                                    [this](lua_State* L) { registerInputButtonScript(L, static_cast<InputHost*>(this)); });
    // The camera is looked up on each call, so the sound host follows a change of scene or camera.
    // Without a render scene it gets null.
    soundHost_ = std::make_unique<GameSoundHost>(*session_, *variables_, stateFlags_, [this]() -> const RenderCamera* {
        const RenderScene* scene = currentRenderScene();
        return scene ? scene->currentCamera() : nullptr;
    });
    soundHost_->setWaypoints([this](const char* name) { return scene_findWaypointIndex(name); });
    sound_ = std::make_unique<SoundCore>();
    sound_->setHost(soundHost_.get());
    sound_->setProgressReport([this](int32_t stage, float fraction) { session_->setProgress(stage, fraction); });
    // The scene link, the Lua state and the blocked-events state are passed as functions, so each
    // use sees the present value rather than the one at construction.
    sceneSounds_ = std::make_unique<GameSceneSounds>(
        *sound_, *objects_, [this] { return session_->currentSceneLink(); },
        LuaSoundCaller::Hooks{[this] { return script_->engine().state(); }, [this] { return script_->eventsBlocked(); }});
    script_->engine().modules().set(SCRIPT_MODULE_SOUND,
                                    [this](lua_State* L) { sceneSounds_->scriptManager().registerScript(L); });
    video_ = std::make_unique<VideoCore>();
    startVideo();
    // The render core owns the 2D layer; the frame and the key routing reach it here.
    auto stillFrames = std::make_unique<StillFrameCore>();
    // The raw pointer has to be taken before the move below, which leaves the local empty. From
    // then on render_ owns the object, and stillFrames_ is valid only as long as render_ lives.
    stillFrames_ = stillFrames.get();
    sceneSky_ = std::make_unique<SceneSky>();
    render_ = std::make_unique<RenderCore>(*video_, static_cast<RenderHost&>(*this), *resourceContext_,
                                           std::move(stillFrames));
    // The repository was made before the renderer, since the scene sounds and others already refer
    // to it. Its renderer, event receiver and light sets are therefore attached here.
    objects_->setRenderer(render_.get());
    objects_->setEvents(this);
    objects_->setLightSets(lightSets_.get());
    movieSounds_ = std::make_unique<GameMovieSounds>(*sound_, *resources_);
    render_->movies().setSoundHost(movieSounds_.get());
    script_->engine().modules().set(SCRIPT_MODULE_STILL_FRAME,
                                    [this](lua_State* L) { registerStillFrameScript(L, *stillFrames_); });
    // The render core is constructed on the video core, so the link back from video to renderer
    // can only be made as this second step.
    video_->connect(static_cast<RenderHost&>(*this), *render_);
    animation_ = std::make_unique<AnimationCore>();
    physics_ = std::make_unique<PhysicsCore>();
    pathGrids_ = std::make_unique<PathGridDataManager>(*resourceContext_);
    settings_ = std::make_unique<IniConfig>();
    guideBook_ = std::make_unique<XmlData>();
    textInput_ = std::make_unique<UnicodeInputBox>();
    scriptSources_ = std::make_unique<ResourceScriptSources>(*resources_);
    world_ = std::make_unique<ScriptWorld>(static_cast<WorldHost&>(*this), *paths_);
    script_->engine().modules().set(SCRIPT_MODULE_WORLD, [this](lua_State* L) { world_->registerScript(L); });
    timerCaller_ = std::make_unique<LuaTimerCaller>(LuaTimerCaller::Hooks{
        [this] { return script_->engine().state(); }, [this] { return script_->eventsBlocked(); },
        [this] { script_->engine().printCallInfo(); }});
    timers_->setCaller(timerCaller_.get());
    // No scene owns timers yet: scene timers answer none.
    timersAPI_ = std::make_unique<TimerCoreAPI>(*timers_, [] { return static_cast<TimerCore*>(nullptr); });
    script_->engine().modules().set(SCRIPT_MODULE_TIMER, [this](lua_State* L) { timersAPI_->registerScript(L); });
    script_->engine().modules().set(SCRIPT_MODULE_COLOR, registerColorScript);
    script_->engine().modules().set(SCRIPT_MODULE_BLENDER, registerBlenderScript);
    intersect_ = std::make_unique<IntersectionHelper>();
    script_->engine().modules().set(SCRIPT_MODULE_INTERSECTION,
                                    [this](lua_State* L) { registerIntersectionScript(L, *intersect_); });
    script_->engine().modules().set(SCRIPT_MODULE_GAME, [this](lua_State* L) {
        registerGameScript(L, GameScriptServices{session_.get(), &script_->engine(), paths_.get(), settings_.get(),
                                  [this](const std::string& commands) {
                                      // A new CurrentTime is built from the clocks each time
                                      // commands run; one captured at registration would be stale.
                                      return cameraCommands(commands.c_str(), CurrentTime(*clocks_, -1.0));
                                  }});
    });
    script_->engine().modules().set(SCRIPT_MODULE_GAME_SETUP,
                                    [this](lua_State* L) { registerGameSetupScript(L, *setup_, setupParts()); });
    viewParameters_ = INITIAL_VIEW_PARAMETERS;
    mainWindow_ = std::make_unique<ThisMainWindow>(
        static_cast<MainWindowHost&>(*this),
        MainWindowParts{environment_.openWindowSystem, *video_, *variables_, *textInput_, *input_, *stillFrames_,
                        script_->engine()});
    // Made last because it takes references to the window and to most of the cores above, all of
    // which must exist by now.
    mainLoop_ = std::make_unique<ThisMainLoop>(
        static_cast<MainLoopHost&>(*this),
        MainLoopParts{*environment_.clock, *mainWindow_, *settings_, *paths_, *clocks_, *input_, *timers_, *sound_,
                      *stillFrames_, *render_, *video_, *session_, *quests_, script_->engine()});
}

GameCore::~GameCore()
{
    // The order in which the cores go matters to what they report on the way
    // out; it is not the reverse of their construction.
    guideBook_.reset();
    waypoints_.reset();
    sceneActions_.reset();
    lightSets_.reset();
    // Holds references to the sound core and the object repository, so it goes before both.
    sceneSounds_.reset();
    // Movies that outlive the sound core play on silently.
    render_->movies().setSoundHost(nullptr);
    // Built on the sound core and the resource database, so it goes before both, and only after
    // the movies have dropped their pointer to it.
    movieSounds_.reset();
    sound_.reset();
    // The sound core was given a plain pointer to this host, so the host goes after it.
    soundHost_.reset();
    clocks_.reset();
    timers_.reset();
    pathGrids_.reset();
    settings_.reset();
    // Scenes still alive let go of their models before the renderer goes.
    objects_.reset();
    // The renderer refers to the video core and the resource context, so both are released later
    // than it is.
    render_.reset();
    sceneSky_.reset();
    animation_.reset();
    video_.reset();
    sky_.reset();
    dialogs_.reset();
    questData_.reset();
    quests_.reset();
    script_.reset();
    // The global pointer is cleared first, so that it never names a destroyed core.
    installVariablesCore(nullptr);
    variables_.reset();
    setup_.reset();
    input_.reset();
    scriptSources_.reset();
    // Released only after the managers built on it, from the waypoints to the quest data, and
    // before the database it refers to.
    resourceContext_.reset();
    resources_.reset();
    session_.reset();
    physics_.reset();
    paths_.reset();
    stillFrames_ = nullptr;
    textInput_.reset();
    world_.reset();
    // Both log targets are uninstalled before the logger is freed. The main loop and the window go
    // later, so their teardown has no installed logger.
    installLogger(nullptr);
    platform::installLogSink(nullptr);
    log_.reset();
    mainLoop_.reset();
    mainWindow_.reset();
    instanceLock_.reset();
}

void GameCore::startVideo()
{
    // The probe answers what the desktop and the driver offer before the
    // window exists; the device is made on the window's own layer later.
    std::unique_ptr<platform::GfxSystem> probe =
        environment_.openGfxSystem ? environment_.openGfxSystem(nullptr) : nullptr;
    // The description is computed from the probe before start runs, while the local still owns it.
    // The lambda then hands the probe over by moving it out, so a second call would give null. It
    // captures a local by reference and must not be called after this function returns. Without an
    // opener the probe is null from the outset.
    video_->start(describeVideoHost(probe.get()), [&probe] { return std::move(probe); });
    // Kept apart from the probe because this one opens the graphics system on a real window. It
    // gives null when the environment has no opener.
    video_->setWindowGfxOpener([this](platform::Window& window) -> std::unique_ptr<platform::GfxSystem> {
        return environment_.openGfxSystem ? environment_.openGfxSystem(&window) : nullptr;
    });
}

GameSetupParts GameCore::setupParts()
{
    // A bundle of references made anew for each call; it must not be held longer than the cores it
    // names.
    return GameSetupParts{*settings_, *paths_, *video_, *sound_, *input_, customCursor_};
}

ScriptEngine& GameCore::scriptEngine()
{
    return script_->engine();
}

bool GameCore::loadEnabled() const
{
    return session_->loadEnabled();
}

void GameCore::setLoadEnabled(bool enabled)
{
    session_->setLoadEnabled(enabled);
}

ScriptSourceProvider* GameCore::scriptSources()
{
    // Null until the constructor reaches the script sources, which happens well after the script
    // context is made.
    return scriptSources_.get();
}

void GameCore::pause(bool on)
{
    logger().scriptInfo("Pause [%s]", on ? "ON" : "OFF");
    // The flag is the record of the pause, and the game clock is touched only when it changes.
    // Pausing twice logs two lines but one resume is enough, as pauses are not counted.
    const bool paused = (stateFlags_ & STATE_WINDOW_PAUSE) != 0;
    if (on == paused)
        return;
    if (on)
        stateFlags_ |= STATE_WINDOW_PAUSE;
    else
        stateFlags_ &= ~uint32_t{STATE_WINDOW_PAUSE};
    clocks_->game.paused = on;
}

void GameCore::readDebugFlags()
{
    // The flags are rebuilt from zero, so a bit set elsewhere does not survive a reread, and a key
    // missing from the settings counts as off.
    debugFlags_ = 0;
    for (const DebugKey& entry : DEBUG_KEYS) {
        if (readBoolSetting(*settings_, "debug", entry.key, false)) {
            debugFlags_ |= entry.bit;
            logger().info("Enabled flag [%s] %s.", entry.key, "debug");
        } else {
            debugFlags_ &= ~entry.bit;
        }
    }
}

// The sources are read from weakest to strongest, and a later one overwrites PATH_LANGUAGE. If the
// registry gives "de" and the configuration file has lang "en", the result is "en"; with lang
// empty, "de" stays. When neither gives a language, the path keeps its earlier value.
void GameCore::readLanguage()
{
    const std::string registryKey = readTextSetting(*settings_, "game", "reglang", "");
    if (!registryKey.empty() && environment_.registry) {
        if (const auto language = environment_.registry->readString(registryKey, "lang")) {
            paths_->set(PATH_LANGUAGE, *language);
            logger().systemInfo("Detected language selection from registry [%s]", language->c_str());
        }
    }
    const std::string debugLanguage = readTextSetting(*settings_, "game", "debug_lang", "");
    if (!debugLanguage.empty()) {
        // Stored under a path of its own, so it neither replaces the normal language nor is
        // replaced by lang below.
        paths_->set(PATH_DEBUG_LANGUAGE, debugLanguage);
        logger().systemInfo("Detected debug language selection in configuration file [%s]", debugLanguage.c_str());
    }
    const std::string language = readTextSetting(*settings_, "game", "lang", "");
    if (!language.empty()) {
        paths_->set(PATH_LANGUAGE, language);
        logger().systemInfo("Detected language selection in configuration file [%s]", language.c_str());
    }
    session_->setGameId(readTextSetting(*settings_, "game", "id", "undefined"));
}

void GameCore::resumeFromCloseButton()
{
    // Cleared separately because pause() handles only the window-pause flag and the game clock,
    // not gamePaused_.
    gamePaused_ = false;
    pause(false);
}

// A negative exitCode_ means that no reason is recorded yet. A request with 0 followed by one with
// 3 leaves 0, whereas a negative code would be overwritten by the next request. The loop is told
// to stop on every request, including those whose code is ignored.
void GameCore::requestExit(int32_t code)
{
    // The first reason to end the game is the one the process reports: the
    // release runs the events still queued, and a quit among them must not
    // overwrite a closed window.
    if (exitCode_ < 0)
        exitCode_ = code;
    mainLoop_->stopThread();
}

int32_t GameCore::frameCameraMode() const
{
    // The player camera lies over cameraMode_ without changing it, so clearing the flag brings the
    // previous mode back by itself.
    return (stateFlags_ & STATE_PLAYER_CAMERA) != 0 ? CAMERA_PLAYER : cameraMode_;
}

void GameCore::setGameTitle()
{
    // The kv:: is required: inside the class the plain name finds this member, which hides the
    // free function and takes no arguments.
    kv::setGameTitle(*variables_, *paths_);
}

} // namespace kv
