// The life of the process: the single-instance rule, system initialization,
// engine initialization, the game state that runs the game, and the release.

#include "character/PhysicsCore.h"
#include "app/GameCore.h"
#include "core/resource/kinds/DialogDataManager.h"
#include "core/resource/kinds/LightSetLibrary.h"
#include "core/resource/kinds/PathGridDataManager.h"
#include "core/resource/kinds/QuestDataManager.h"
#include "core/resource/kinds/SceneActionDataManager.h"
#include "core/resource/kinds/SkyDataManager.h"
#include "core/resource/kinds/WaypointDataManager.h"
#include "app/ThisMainLoop.h"
#include "app/ThisMainWindow.h"
#include "core/image/ExportSettings.h"
#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/script/ScriptEngine.h"
#include "core/session/SaveGame.h"
#include "core/settings/IniConfig.h"
#include "core/settings/SettingsAccess.h"
#include "core/setup/GameSetup.h"
#include "input/InputCore.h"
#include "model/AnimationCore.h"
#include "platform/crash/CrashReports.h"
#include "platform/crash/StageGuard.h"
#include "platform/instance/InstanceLock.h"
#include "platform/window/MessageBox.h"
#include "render/RenderCore.h"
#include "render/VideoCore.h"
#include "scene/SceneSettings.h"
#include "sound/SoundCore.h"
#include "story/QuestLogic.h"
#include "ui/StillFrameCore.h"
#include "core/variables/VariablesCore.h"

#include <algorithm>

namespace kv {
namespace {

constexpr const char* DASH_LINE = "--------------------------------------------";
constexpr uint32_t DATA_VERSION_BASE = 0;
constexpr uint32_t DATA_VERSION_RUNTIME = 11;
constexpr int32_t SHADER_PACKAGE_NUMBER = 50;

// The quality of exported JPEG images (export/jpg_quality); an absent key
// keeps the value.
void readExportSettings(IniConfig& settings)
{
    const std::string quality = readTextSetting(settings, EXPORT_SETTINGS_SECTION, EXPORT_QUALITY_KEY, "");
    if (!quality.empty())
        applyExportQualitySetting(quality);
}

} // namespace

int32_t GameCore::run()
{
    const std::string lockFolder =
        environment.instanceLockFolder.empty() ? platform::InstanceLock::defaultDirectory()
                                               : environment.instanceLockFolder;
    instanceLock_ = std::make_unique<platform::InstanceLock>(INSTANCE_NAME, lockFolder);
    if (instanceLock_->status() == platform::InstanceLockStatus::HELD_ELSEWHERE) {
        if (environment.messageBox)
            environment.messageBox->showError("Error", "Other application instance already run");
        return PROCESS_EXIT_SYSTEM_FAILED;
    }

    if (!runGuarded("Exception at game system initialize", &GameCore::initSystem)) {
        logger().error("Can't initialize system resources");
        setState(GAME_FAILED);
        return PROCESS_EXIT_SYSTEM_FAILED;
    }
    if (!runGuarded("Exception at game initialize", &GameCore::initEngine)) {
        logger().error("Can't initialize engine resources");
        setState(GAME_FAILED);
        return PROCESS_EXIT_ENGINE_FAILED;
    }
    stateFlags |= STATE_ENGINE_STARTED;
    // The only launch mode there is: play the game.
    stateFlags &= ~uint32_t{STATE_ENGINE_STARTED};
    logger().systemInfo("Play game");
    setState(GAME_LOOP);
    return PROCESS_EXIT_GAME_ENDED;
}

bool GameCore::runGuarded(const char* stage, bool (GameCore::*operation)())
{
    return platform::runGuardedStage(stage, [this, operation] { return (this->*operation)(); });
}

void GameCore::releaseGuarded()
{
    platform::runGuardedStage("Exception at game release", [this] { release(); });
}

void GameCore::logBuildHeader()
{
    logger().systemInfo("%s", DASH_LINE);
    logger().systemInfo("Build from: [%s]", environment.buildStamp.c_str());
    logger().systemInfo("%s", DASH_LINE);
    logger().systemInfo("Data version base = %08X, runtime = %08X", DATA_VERSION_BASE, DATA_VERSION_RUNTIME);
    logger().systemInfo("%s", DASH_LINE);
}

bool GameCore::initSystem()
{
    launchMode = paths->initialize(environment.paths);
    if (launchMode == LAUNCH_NO_EXECUTABLE) {
        logger().error("Invalid command line arguments");
        releaseGuarded();
        return false;
    }
    logBuildHeader();
    readSettings();

    log->setFilePath(paths->get(PATH_LOG_FILE));
    log->enable();
    log->flush(true);
    platform::CrashReportSetup crash;
    crash.executable = paths->get(PATH_EXECUTABLE);
    crash.buildStamp = environment.buildStamp;
    crash.reportFile = log->filePath();
    platform::installCrashReports(crash);

    resources->setResourceLog((debugFlags_ & DEBUG_RESOURCE_LOG) != 0);
    if (!resources->initialize())
        return logger().error("Can't initialize game file resources database");
    if (!variables->initialize(*resources))
        return logger().error("Can't initialize game variables");
    setGameTitle();
    GameSetup::loadSettings(*settings, *paths);
    if (!video->initialize())
        return false;
    GameSetup::loadSettings(*settings, *paths);

    mainWindow->setFullScreen(video->currentMode().windowMode == 0);
    if (!mainWindow->create())
        return false;
    mainWindow->open();
    // The fog colour (view parameters 14 to 16) clears the game viewport.
    const auto channel = [this](int index) { return static_cast<uint32_t>(viewParameters[index] * 255.0f + 0.5f); };
    video->setClearColor(0xFF000000u | channel(13) << 16 | channel(14) << 8 | channel(15));
    if (mainWindow->window() && video->attachWindow(*mainWindow->window())) {
        // Until the renderer draws scenes, a loaded scene shows the picture
        // of the game's shader package.
        paths->setf(PATH_SHADER_PACKAGE_NAME, "shaders.%04d", SHADER_PACKAGE_NUMBER);
        video->loadScenePicture(paths->get(PATH_SHADER_PACKAGE));
    }
    if (!render->initialize())
        return logger().error("render engine initialization failed");
    if (!render->allocate_device())
        return logger().error("Fail to allocate render engine specifications data");
    render->renderSplash();
    return true;
}

void GameCore::readSettings()
{
    settings->loadSettings(*paths);
    minSimulationFps = std::max(1.0f, readFloatSetting(*settings, "game", "min_simulation_fps", 20.0f));
    readCompanionSettings(*settings);
    readFfpLightSettings(*settings);
    readGridSettings(*settings);
    RenderCore::readSettings(*settings);
    readModelSettings(*settings);
    readLightSettings(*settings);
    readAnimationDebugSettings(*settings);
    readParticleSettings(*settings);
    readSpriteSettings(*settings);
    readTextureSettings(*settings);
    readSoundDebugSettings(*settings);
    readMovieSettings(*settings);
    readCameraSettings(*settings);
    readCameraClippingSettings(*settings);
    readThirdPersonCameraSettings(*settings);
    readStillFrameHelperSettings(*settings);
    readExportSettings(*settings);
    readActionSettings(*settings);
    readCharacterSettings(*settings);
    readBoatSettings(*settings);
    readAreaSettings(*settings);
    SaveGame::readSettings(*settings);
    readPhysicsDebugSettings(*settings);
    readInstancingSettings(*settings);
    readSoundSettings(*settings);
    readTeleportSettings(*settings);
    readPathFindSettings(*settings);
    readPhysicsSettings(*settings);
    GameSetup::readDefaults(*settings);
    readDefaultKeyMap(*settings);
    readStillFrameSettings(*settings);
    variables->readSettings(*settings);
    readLanguage();
    readDebugFlags();
}

bool GameCore::initEngine()
{
    if (!lightSets->preload())
        return logger().error("Can't initialize light settings data");
    if (!sky->preload())
        return logger().error("Can't initialize sky settings data");
    if (debugFlags_ & DEBUG_RESOURCE_LOG)
        logger().systemInfo("Search for input devices");
    if (!input->Initialize())
        return logger().error("Input devices not found");
    logger().systemInfo("Input devices initialized");
    if (!scriptEngine().initialize())
        return logger().error("Can't initialize script engine");
    if (!sound->initialize())
        logger().error("Sound NOT initialized");
    if (!animation->initialize())
        return logger().error("Animation core NOT initialized");
    if (!questData->preload())
        return logger().error("Can't initialize quests engine");
    if (!dialogs->preload())
        return logger().error("Can't initialize dialogs engine");
    logger().systemInfo("Engine initialization done");
    logger().flush(true);
    return true;
}

bool GameCore::setState(int32_t state)
{
    return platform::runGuardedStage("Exception at game state processing", [this, state] {
        if (gameState != GAME_FAILED)
            gameState = state;
        switch (state) {
        case GAME_LOOP: {
            logger().systemInfo("Enter game loop mode");
            // A start function that raises is as fatal as a missing one.
            const ScriptRunResult started = scriptEngine().runChecked("game_start");
            if (started == SCRIPT_RUN_CALLED || started == SCRIPT_RUN_BLOCKED) {
                mainLoop->runMessagePump();
            } else {
                logger().error("Scene initialization SCRIPT crashed.");
                logger().flush(true);
                setState(GAME_FAILED);
            }
            logger().systemInfo("Exit from game");
            setState(GAME_EXIT_ERROR);
            break;
        }
        case GAME_EXIT_ERROR:
        case GAME_FAILED:
            logger().systemInfo("Releasing game loop...");
            releaseGuarded();
            return false;
        default: logger().error("Game state %i NOT implemented", state); break;
        }
        return gameState < GAME_EXIT_ERROR;
    });
}

void GameCore::release()
{
    // Every step must find an already released core harmless: the failure
    // path of the start function releases twice.
    logger().systemInfo("Release resources...");
    guideBook->clear();
    session->newGame();
    sound->release();
    quests->clear();
    sceneActions->releaseAll();
    waypoints->releaseAll();
    animation->releaseAll();
    render->deallocateRenderData();
    render->release();
    lightSets->releaseAll();
    sky->releaseAll();
    physics->releaseAll();
    input->release();
    questData->releaseAll();
    dialogs->releaseAll();
    variables->globals().releaseAll();
    variables->locales().releaseAll();
    scriptEngine().shutdown();
    mainLoop->releaseDevice();
    mainWindow->destroy();
    logger().systemInfo("Exit from game.");
    logger().flush(true);
}

} // namespace kv
