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
#include "input/InputCore.h"
#include "model/AnimationCore.h"
#include "platform/crash/CrashReports.h"
#include "platform/crash/StageGuard.h"
#include "platform/instance/InstanceLock.h"
#include "platform/window/MessageBox.h"
#include "render/frame/RenderCore.h"
#include "render/resource/movie/MovieDataManager.h"
#include "render/device/VideoCore.h"
#include "render/resource/texture/TextureManager.h"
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

// The quality of exported JPEG images (export/jpg_quality); an absent key
// keeps the value.
void readExportSettings(IniConfig& settings)
{
    const std::string quality = readTextSetting(settings, EXPORT_SETTINGS_SECTION, EXPORT_QUALITY_KEY, "");
    if (!quality.empty())
        // A value that is not a number is logged and the previous quality stays.
        (void)applyExportQualitySetting(quality);
}

} // namespace

int32_t GameCore::run()
{
    const std::string lockFolder =
        environment_.instanceLockFolder.empty() ? platform::InstanceLock::defaultDirectory()
                                                : environment_.instanceLockFolder;
    instanceLock_ = std::make_unique<platform::InstanceLock>(INSTANCE_NAME, lockFolder);
    if (instanceLock_->status() == platform::InstanceLockStatus::HELD_ELSEWHERE) {
        constexpr const char* ALREADY_RUNNING = "Other application instance already run";
        // A box shown on the desktop is also told on the terminal that started the game.
        if (environment_.messageBox &&
            environment_.messageBox->showError("Error", ALREADY_RUNNING) == platform::MessageBoxOutcome::SHOWN)
            tell(std::string("Error: ") + ALREADY_RUNNING);
        return PROCESS_EXIT_SYSTEM_FAILED;
    }

    int32_t result = PROCESS_EXIT_SYSTEM_FAILED;
    if (!runGuarded("Exception at game system initialize", &GameCore::initSystem)) {
        tellStartupFailure();
        logger().error("Can't initialize system resources");
        setState(GAME_FAILED);
    } else if (!runGuarded("Exception at game initialize", &GameCore::initEngine)) {
        tellStartupFailure();
        logger().error("Can't initialize engine resources");
        setState(GAME_FAILED);
        result = PROCESS_EXIT_ENGINE_FAILED;
    } else {
        stateFlags_ |= STATE_ENGINE_STARTED;
        // The only launch mode there is: play the game.
        stateFlags_ &= ~uint32_t{STATE_ENGINE_STARTED};
        logger().systemInfo("Play game");
        setState(GAME_LOOP);
        result = processExitCodeOf(exitCode_);
    }
    // Errors a player would not otherwise know of are counted where they
    // can be read; a clean run says nothing.
    if (!toldUser_) {
        const std::string summary = StartupReport::errorSummary(*log_);
        if (!summary.empty())
            tell(summary);
    }
    return result;
}

void GameCore::tellStartupFailure()
{
    tell(startup_.failureLine(*log_, programName()));
}

void GameCore::tell(const std::string& line)
{
    if (!environment_.tellUser)
        return;
    environment_.tellUser(line);
    toldUser_ = true;
}

std::string GameCore::programName() const
{
    const std::string executable = paths_->get(PATH_EXECUTABLE);
    const size_t slash = executable.find_last_of('/');
    const std::string program = slash == std::string::npos ? executable : executable.substr(slash + 1);
    return program.empty() ? "game" : program;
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
    logger().systemInfo("Build from: [%s]", environment_.buildStamp.c_str());
    logger().systemInfo("%s", DASH_LINE);
    logger().systemInfo("Data version base = %08X, runtime = %08X", DATA_VERSION_BASE, DATA_VERSION_RUNTIME);
    logger().systemInfo("%s", DASH_LINE);
}

bool GameCore::startPaths()
{
    launchMode_ = paths_->initialize(environment_.paths);
    return launchMode_ != LAUNCH_NO_EXECUTABLE;
}

bool GameCore::initSystem()
{
    startup_.markStep(*log_);
    if (!startPaths()) {
        logger().error("Invalid command line arguments");
        releaseGuarded();
        return false;
    }
    logBuildHeader();
    readSettings();

    log_->setFilePath(paths_->get(PATH_LOG_FILE));
    log_->enable();
    log_->flush(true);
    platform::CrashReportSetup crash;
    crash.executable = paths_->get(PATH_EXECUTABLE);
    crash.buildStamp = environment_.buildStamp;
    crash.reportFile = log_->filePath();
    platform::installCrashReports(crash);

    resources_->setResourceLog((debugFlags_ & DEBUG_RESOURCE_LOG) != 0);
    startup_.markStep(*log_);
    if (!resources_->initialize())
        return logger().error("Can't initialize game file resources database");
    startup_.markStep(*log_);
    if (!variables_->initialize(*resources_))
        return logger().error("Can't initialize game variables");
    setGameTitle();
    startup_.markStep(*log_);
    // The settings go straight into the cores: there is no device yet.
    GameSetup::loadSettings(*setup_, setupParts(), true);
    if (!video_->initialize())
        return false;
    // Again, now that the adapter is known: its class gives the defaults, and
    // a low-end one forces the fixed pipeline's settings.
    GameSetup::loadSettings(*setup_, setupParts(), true);

    mainWindow_->setFullScreen(video_->currentSettings().windowMode == 0);
    startup_.markStep(*log_);
    if (!mainWindow_->create())
        return false;
    mainWindow_->open();
    video_->attachWindow(mainWindow_->window());
    startup_.markStep(*log_);
    if (!render_->initialize())
        return logger().error("render engine initialization failed");
    if (!render_->allocate_device())
        return logger().error("Fail to allocate render engine specifications data");
    // Start-up goes on without a splash picture.
    (void)render_->renderSplash();
    return true;
}

void GameCore::readSettings()
{
    settings_->loadSettings(*paths_);
    minSimulationFps_ = std::max(1.0f, readFloatSetting(*settings_, "game", "min_simulation_fps", 20.0f));
    readCompanionSettings(*settings_);
    readFfpLightSettings(*settings_);
    readGridSettings(*settings_);
    render_->readSettings(*settings_);
    readModelSettings(*settings_);
    readLightSettings(*settings_);
    readAnimationDebugSettings(*settings_);
    readParticleSettings(*settings_);
    readSpriteSettings(*settings_);
    render_->textures().readSettings(*settings_);
    readSoundDebugSettings(*settings_);
    render_->movies().readSettings(*settings_);
    readCameraSettings(*settings_);
    readCameraClippingSettings(*settings_);
    readThirdPersonCameraSettings(*settings_);
    readStillFrameHelperSettings(*settings_);
    readExportSettings(*settings_);
    readActionSettings(*settings_);
    readCharacterSettings(*settings_);
    readBoatSettings(*settings_);
    readAreaSettings(*settings_);
    SaveGame::readSettings(*settings_);
    readPhysicsDebugSettings(*settings_);
    readInstancingSettings(*settings_);
    readSoundSettings(*settings_, *sound_);
    readTeleportSettings(*settings_);
    readPathFindSettings(*settings_);
    readPhysicsSettings(*settings_);
    GameSetup::readDefaults(*settings_);
    readDefaultKeyMap(*settings_);
    readStillFrameSettings(*settings_);
    variables_->readSettings(*settings_);
    readLanguage();
    readDebugFlags();
}

bool GameCore::initEngine()
{
    startup_.markStep(*log_);
    if (!lightSets_->preload())
        return logger().error("Can't initialize light settings data");
    startup_.markStep(*log_);
    if (!sky_->preload())
        return logger().error("Can't initialize sky settings data");
    if (debugFlags_ & DEBUG_RESOURCE_LOG)
        logger().systemInfo("Search for input devices");
    startup_.markStep(*log_);
    if (!input_->Initialize())
        return logger().error("Input devices not found");
    logger().systemInfo("Input devices initialized");
    startup_.markStep(*log_);
    if (!scriptEngine().initialize()) {
        startup_.noteReason(scriptEngine().lastFailure());
        return logger().error("Can't initialize script engine");
    }
    sound_->setResources(resources_.get());
    sound_->setSoundLog((debugFlags_ & DEBUG_SOUND_LOG) != 0);
    if (!sound_->initialize())
        logger().error("Sound NOT initialized");
    startup_.markStep(*log_);
    if (!animation_->initialize())
        return logger().error("Animation core NOT initialized");
    startup_.markStep(*log_);
    if (!questData_->preload())
        return logger().error("Can't initialize quests engine");
    startup_.markStep(*log_);
    if (!dialogs_->preload())
        return logger().error("Can't initialize dialogs engine");
    logger().systemInfo("Engine initialization done");
    logger().flush(true);
    return true;
}

bool GameCore::setState(int32_t state)
{
    return platform::runGuardedStage("Exception at game state processing", [this, state] {
        if (gameState_ != GAME_FAILED)
            gameState_ = state;
        switch (state) {
        case GAME_LOOP: {
            logger().systemInfo("Enter game loop mode");
            // A start function that raises is as fatal as a missing one.
            const ScriptRunResult started = scriptEngine().runChecked("game_start");
            if (started == SCRIPT_RUN_CALLED || started == SCRIPT_RUN_BLOCKED) {
                mainLoop_->runMessagePump();
            } else {
                logger().error("Scene initialization SCRIPT crashed.");
                logger().flush(true);
                // The window closes at once: the terminal says why.
                tell(StartupReport::reasonLine(*log_, programName(), "Scene initialization SCRIPT crashed",
                                               scriptEngine().lastFailure()));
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
        return gameState_ < GAME_EXIT_ERROR;
    });
}

void GameCore::release()
{
    // Every step must find an already released core harmless: the failure
    // path of the start function releases twice.
    logger().systemInfo("Release resources...");
    guideBook_->clear();
    // Release goes on whatever the scenes answer; each failure is logged where it happens.
    (void)session_->newGame();
    sound_->release();
    quests_->clear();
    sceneActions_->releaseAll();
    waypoints_->releaseAll();
    animation_->releaseAll();
    render_->deallocateRenderData();
    render_->release();
    lightSets_->releaseAll();
    sky_->releaseAll();
    physics_->releaseAll();
    input_->release();
    questData_->releaseAll();
    dialogs_->releaseAll();
    variables_->globals().releaseAll();
    variables_->locales().releaseAll();
    scriptEngine().shutdown();
    mainLoop_->releaseDevice();
    // The window's graphics layer goes before the window does.
    video_->detachWindow();
    mainWindow_->destroy();
    logger().systemInfo("Exit from game.");
    logger().flush(true);
}

} // namespace kv
