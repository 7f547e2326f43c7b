#include "app/GameCore.h"

#include "core/settings/SettingsAccess.h"
#include "character/PhysicsCore.h"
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
#include "model/AnimationCore.h"
#include "platform/instance/InstanceLock.h"
#include "platform/registry/Registry.h"
#include "render/RenderCore.h"
#include "render/VideoCore.h"
#include "scene/ObjectRepository.h"
#include "sound/SoundCore.h"
#include "story/QuestLogic.h"
#include "ui/StillFrameCore.h"

namespace kv {
namespace {

GameCore* runningCore = nullptr;

constexpr std::array<float, 16> INITIAL_VIEW_PARAMETERS = {
    0.5f, 6.0f, 50.0f, 0.8f, 0.1f, -2.0f, 4.0f, 4.0f, 0.4f, 1.0f, 0.9f, 1000.0f, 3000.0f, 1.0f, 1.0f, 1.0f,
};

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

GameCore& gameCore()
{
    return *runningCore;
}

bool gameCoreExists()
{
    return runningCore != nullptr;
}

GameCore::GameCore(GameEnvironment environmentIn) : environment(std::move(environmentIn))
{
    runningCore = this;
    paths = std::make_unique<PathTable>();
    log = std::make_unique<Logger>();
    installLogger(log.get());
    platformLog_ = std::make_unique<PlatformLogBridge>();
    platform::installLogSink(platformLog_.get());
    mainLoop = std::make_unique<ThisMainLoop>(*this);
    mainWindow = std::make_unique<ThisMainWindow>(*this);
    resources = std::make_unique<ResourceDB>(*paths);
    objects = std::make_unique<ObjectRepository>();
    session = std::make_unique<SaveGame>();
    session->attach(*this);
    timers = std::make_unique<TimerCore>();
    clocks = std::make_unique<TimeCore>(*environment.clock);
    resourceContext = std::make_unique<ResourceContext>(
        ResourceContext{*resources, session->loadingLock(), *clocks,
                        [this](int32_t stage, float fraction) { session->setProgress(stage, fraction); }, &stateFlags});
    sky = std::make_unique<SkyDataManager>(*resourceContext);
    lightSets = std::make_unique<LightSetLibrary>(*resourceContext);
    script = std::make_unique<ScriptContext>(*this);
    variables = std::make_unique<VariablesCore>();
    installVariablesCore(variables.get());
    script->engine().modules().set(SCRIPT_MODULE_VARIABLE, [this](lua_State* L) {
        registerVariableScript(L, *variables, VariableServices{paths.get(), resources.get()});
    });
    sceneActions = std::make_unique<SceneActionDataManager>(*resourceContext);
    waypoints = std::make_unique<WaypointDataManager>(*resourceContext);
    questData = std::make_unique<QuestDataManager>(*resourceContext);
    quests = std::make_unique<QuestLogic>();
    dialogs = std::make_unique<DialogDataManager>(*resourceContext);
    input = std::make_unique<InputCore>();
    sound = std::make_unique<SoundCore>();
    video = std::make_unique<VideoCore>();
    render = std::make_unique<RenderCore>();
    animation = std::make_unique<AnimationCore>();
    physics = std::make_unique<PhysicsCore>();
    pathGrids = std::make_unique<PathGridDataManager>(*resourceContext);
    settings = std::make_unique<IniConfig>();
    guideBook = std::make_unique<XmlData>();
    stillFrames = std::make_unique<StillFrameCore>();
    textInput = std::make_unique<UnicodeInputBox>();
    scriptSources_ = std::make_unique<ResourceScriptSources>(*resources);
    world = std::make_unique<ScriptWorld>(*this);
    script->engine().modules().set(SCRIPT_MODULE_WORLD, [this](lua_State* L) { world->registerScript(L); });
    timerCaller = std::make_unique<LuaTimerCaller>(LuaTimerCaller::Hooks{
        [this] { return script->engine().state(); }, [this] { return script->eventsBlocked(); },
        [this] { script->engine().printCallInfo(); }});
    timers->setCaller(timerCaller.get());
    // No scene owns timers yet: scene timers answer none.
    timersAPI = std::make_unique<TimerCoreAPI>(*timers, [] { return static_cast<TimerCore*>(nullptr); });
    script->engine().modules().set(SCRIPT_MODULE_TIMER, [this](lua_State* L) { timersAPI->registerScript(L); });
    script->engine().modules().set(SCRIPT_MODULE_COLOR, registerColorScript);
    script->engine().modules().set(SCRIPT_MODULE_BLENDER, registerBlenderScript);
    intersect = std::make_unique<IntersectionHelper>();
    script->engine().modules().set(SCRIPT_MODULE_INTERSECTION,
                                   [this](lua_State* L) { registerIntersectionScript(L, *intersect); });
    script->engine().modules().set(SCRIPT_MODULE_GAME, [this](lua_State* L) {
        // The camera commands come with the camera modes; until then
        // game.camera answers false.
        registerGameScript(L, GameScriptServices{session.get(), &script->engine(), paths.get(), settings.get(), {}});
    });
    viewParameters = INITIAL_VIEW_PARAMETERS;
}

GameCore::~GameCore()
{
    // The order in which the cores go matters to what they report on the way
    // out; it is not the reverse of their construction.
    guideBook.reset();
    waypoints.reset();
    sceneActions.reset();
    lightSets.reset();
    sound.reset();
    clocks.reset();
    timers.reset();
    pathGrids.reset();
    settings.reset();
    render.reset();
    animation.reset();
    video.reset();
    sky.reset();
    dialogs.reset();
    questData.reset();
    quests.reset();
    script.reset();
    installVariablesCore(nullptr);
    variables.reset();
    objects.reset();
    input.reset();
    scriptSources_.reset();
    resourceContext.reset();
    resources.reset();
    session.reset();
    physics.reset();
    paths.reset();
    stillFrames.reset();
    textInput.reset();
    world.reset();
    installLogger(nullptr);
    platform::installLogSink(nullptr);
    log.reset();
    mainLoop.reset();
    mainWindow.reset();
    instanceLock_.reset();
    if (runningCore == this)
        runningCore = nullptr;
}

ScriptEngine& GameCore::scriptEngine()
{
    return script->engine();
}

bool GameCore::loadEnabled() const
{
    return session->loadEnabled();
}

void GameCore::setLoadEnabled(bool enabled)
{
    session->setLoadEnabled(enabled);
}

ScriptSourceProvider* GameCore::scriptSources()
{
    return scriptSources_.get();
}

void GameCore::pause(bool on)
{
    logger().scriptInfo("Pause [%s]", on ? "ON" : "OFF");
    const bool paused = (stateFlags & STATE_WINDOW_PAUSE) != 0;
    if (on == paused)
        return;
    if (on)
        stateFlags |= STATE_WINDOW_PAUSE;
    else
        stateFlags &= ~uint32_t{STATE_WINDOW_PAUSE};
    clocks->game.paused = on;
}

void GameCore::readDebugFlags()
{
    debugFlags_ = 0;
    for (const DebugKey& entry : DEBUG_KEYS) {
        if (readBoolSetting(*settings, "debug", entry.key, false)) {
            debugFlags_ |= entry.bit;
            logger().info("Enabled flag [%s] %s.", entry.key, "debug");
        } else {
            debugFlags_ &= ~entry.bit;
        }
    }
}

void GameCore::readLanguage()
{
    const std::string registryKey = readTextSetting(*settings, "game", "reglang", "");
    if (!registryKey.empty() && environment.registry) {
        if (const auto language = environment.registry->readString(registryKey, "lang")) {
            paths->set(PATH_LANGUAGE, *language);
            logger().systemInfo("Detected language selection from registry [%s]", language->c_str());
        }
    }
    const std::string debugLanguage = readTextSetting(*settings, "game", "debug_lang", "");
    if (!debugLanguage.empty()) {
        paths->set(PATH_DEBUG_LANGUAGE, debugLanguage);
        logger().systemInfo("Detected debug language selection in configuration file [%s]", debugLanguage.c_str());
    }
    const std::string language = readTextSetting(*settings, "game", "lang", "");
    if (!language.empty()) {
        paths->set(PATH_LANGUAGE, language);
        logger().systemInfo("Detected language selection in configuration file [%s]", language.c_str());
    }
    session->setGameId(readTextSetting(*settings, "game", "id", "undefined"));
}

void GameCore::setGameTitle()
{
    kv::setGameTitle(*variables, *paths);
}

} // namespace kv
