// The life of the process: the single-instance rule, system initialization,
// engine initialization, the game state that runs the game, and the release.

#include "character/BoatSettings.h"
#include "character/CharacterSettings.h"
#include "character/NavigationSettings.h"
#include "character/PhysicsCore.h"
#include "app/GameCore.h"
#include "app/GameParts.h"
#include "app/GameSetup.h"
#include "story/DialogDataManager.h"
#include "core/resource/kinds/LightSetLibrary.h"
#include "character/PathGridDataManager.h"
#include "story/QuestDataManager.h"
#include "ui/SceneActionDataManager.h"
#include "core/resource/kinds/SkyDataManager.h"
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
#include "app/GameMeshRuntime.h"
#include "model/anim/AnimationCore.h"
#include "model/ModelActionRanges.h"
#include "model/ModelSettings.h"
#include "model/data/MeshRuntime.h"
#include "platform/crash/CrashReports.h"
#include "platform/crash/StageGuard.h"
#include "platform/instance/InstanceLock.h"
#include "platform/window/MessageBox.h"
#include "render/frame/RenderCore.h"
#include "render/resource/movie/MovieDataManager.h"
#include "scene/waypoint/WaypointDataManager.h"
#include "render/device/VideoCore.h"
#include "render/resource/texture/TextureManager.h"
#include "scene/CameraCore.h"
#include "scene/SceneSettings.h"
#include "sound/SoundCore.h"
#include "story/QuestLogic.h"
#include "ui/StillFrameCore.h"
#include "ui/XmlData.h"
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
    // The empty default makes an absent key and an empty value look the same, and both leave the
    // quality alone.
    const std::string quality = readTextSetting(settings, EXPORT_SETTINGS_SECTION, EXPORT_QUALITY_KEY, "");
    if (!quality.empty())
        // A value that is not a number is logged and the previous quality stays.
        (void)applyExportQualitySetting(quality);
}

} // namespace

// Runs the whole program and returns its exit code: take the instance lock, start the system,
// start the engine, then play. A start-up stage that answers false leads to GAME_FAILED, whose
// branch releases what was set up; after play, setState(GAME_LOOP) has already done so, and
// nothing is released here.
int32_t GameCore::run()
{
    const std::string lockFolder =
        environment_.instanceLockFolder.empty() ? platform::InstanceLock::defaultDirectory()
                                                : environment_.instanceLockFolder;
    // Kept in parts_ rather than in a local, so the lock does not end when this function returns.
    parts_.instanceLock() = std::make_unique<platform::InstanceLock>(INSTANCE_NAME, lockFolder);
    // Only a lock held elsewhere stops the start; with each other status the game goes on.
    if (parts_.instanceLock()->status() == platform::InstanceLockStatus::HELD_ELSEWHERE) {
        constexpr const char* ALREADY_RUNNING = "Other application instance already run";
        // A box shown on the desktop is also told on the terminal that started the game.
        if (environment_.messageBox &&
            environment_.messageBox->showError("Error", ALREADY_RUNNING) == platform::MessageBoxOutcome::SHOWN)
            tell(std::string("Error: ") + ALREADY_RUNNING);
        // Leaves before anything else was initialized, so no release is needed; a second instance
        // shares the exit code of a failed system start.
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
        state_.stateFlags |= STATE_ENGINE_STARTED;
        // The only launch mode there is: play the game.
        state_.stateFlags &= ~uint32_t{STATE_ENGINE_STARTED};
        logger().systemInfo("Play game");
        setState(GAME_LOOP);
        // Read after setState returns, when the message pump has ended, so an exit code set during
        // play is the one reported.
        result = processExitCodeOf(state_.exitCode);
    }
    // Errors a player would not otherwise know of are counted where they
    // can be read; a clean run says nothing.
    if (!toldUser_) {
        // Reached only when nothing was told before, so a start-up failure is not followed by a
        // general count.
        const std::string summary = StartupReport::errorSummary(parts_.log());
        if (!summary.empty())
            tell(summary);
    }
    return result;
}

void GameCore::tellStartupFailure()
{
    tell(startup_.failureLine(parts_.log(), programName()));
}

// Passes a line to the user through the environment's callback. toldUser_ is set only when there
// is one, and run uses it to decide on the closing summary.
void GameCore::tell(const std::string& line)
{
    if (!environment_.tellUser)
        return;
    environment_.tellUser(line);
    toldUser_ = true;
}

// Cuts the executable path after its last slash: "/opt/play/run" gives "run", and "run" without a
// slash stays whole. An empty path, or one that ends in a slash, gives "game", so a message has a
// name even when the paths could not be set up.
std::string GameCore::programName() const
{
    const std::string executable = parts_.paths().get(PATH_EXECUTABLE);
    const size_t slash = executable.find_last_of('/');
    const std::string program = slash == std::string::npos ? executable : executable.substr(slash + 1);
    return program.empty() ? "game" : program;
}

// Takes a member pointer so that initSystem and initEngine can share one guard; stage is the text
// that goes with it.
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
    state_.launchMode = parts_.paths().initialize(environment_.paths);
    return state_.launchMode != LAUNCH_NO_EXECUTABLE;
}

// Brings up the paths, settings, log, resources, variables, video, window and renderer. The order
// carries dependencies: readSettings needs the paths, the debug flags are tested only after it has
// run, the variables are initialized from the resources, and the video core can attach only a
// window that has been created.
bool GameCore::initSystem()
{
    startup_.markStep(parts_.log());
    if (!startPaths()) {
        logger().error("Invalid command line arguments");
        // run releases again when it moves to GAME_FAILED; release is written to bear that.
        releaseGuarded();
        return false;
    }
    logBuildHeader();
    readSettings();

    // The path is set before the log is enabled, and it comes from the paths that startPaths has
    // set up. The crash reports below are then given the log's own file.
    parts_.log().setFilePath(parts_.paths().get(PATH_LOG_FILE));
    parts_.log().enable();
    parts_.log().flush(true);
    platform::CrashReportSetup crash;
    crash.executable = parts_.paths().get(PATH_EXECUTABLE);
    crash.buildStamp = environment_.buildStamp;
    crash.reportFile = parts_.log().filePath();
    platform::installCrashReports(crash);

    parts_.resources().setResourceLog((state_.debugFlags & DEBUG_RESOURCE_LOG) != 0);
    startup_.markStep(parts_.log());
    if (!parts_.resources().initialize())
        return logger().error("Can't initialize game file resources database");
    startup_.markStep(parts_.log());
    if (!parts_.variables().initialize(parts_.resources()))
        return logger().error("Can't initialize game variables");
    setGameTitle();
    startup_.markStep(parts_.log());
    // The settings go straight into the cores: there is no device yet.
    GameSetup::loadSettings(parts_.setup(), parts_.setupParts(), true);
    if (!parts_.video().initialize())
        return false;
    // Again, now that the adapter is known: its class gives the defaults, and
    // a low-end one forces the fixed pipeline's settings.
    GameSetup::loadSettings(parts_.setup(), parts_.setupParts(), true);

    // Uses the settings as the second load left them, and comes before create so that the window
    // is made in the chosen mode: windowMode 0 is full screen.
    parts_.mainWindow().setFullScreen(parts_.video().currentSettings().windowMode == 0);
    startup_.markStep(parts_.log());
    if (!parts_.mainWindow().create())
        return false;
    parts_.mainWindow().open();
    parts_.video().attachWindow(parts_.mainWindow().window());
    startup_.markStep(parts_.log());
    if (!parts_.render().initialize())
        return logger().error("render engine initialization failed");
    if (!parts_.render().allocate_device())
        return logger().error("Fail to allocate render engine specifications data");
    // Start-up goes on without a splash picture.
    (void)parts_.render().renderSplash();
    return true;
}

// Loads the settings once and hands them to each part in turn. It runs before the video, render
// and sound cores are initialized, so nothing called here may count on a started core.
// loadSettings has to stay first, since the readers below take their values from what it loaded.
void GameCore::readSettings()
{
    parts_.settings().loadSettings(parts_.paths());
    // 20 applies when the key is absent, and the floor of 1 keeps a zero or negative rate out: 0
    // and -5 both give 1, while 30 stays 30.
    state_.minSimulationFps = std::max(1.0f, readFloatSetting(parts_.settings(), "game", "min_simulation_fps", 20.0f));
    readCompanionSettings(parts_.settings());
    readFfpLightSettings(parts_.settings());
    readGridSettings(parts_.settings());
    parts_.render().readSettings(parts_.settings());
    readModelSettings(parts_.settings());
    readLightSettings(parts_.settings());
    readAnimationDebugSettings(parts_.settings());
    readParticleSettings(parts_.settings());
    readSpriteSettings(parts_.settings());
    parts_.render().textures().readSettings(parts_.settings());
    readSoundDebugSettings(parts_.settings());
    parts_.render().movies().readSettings(parts_.settings());
    readCameraSettings(parts_.settings());
    readCameraRenderSettings(parts_.settings());
    readThirdPersonCameraSettings(parts_.settings());
    readStillFrameHelperSettings(parts_.settings());
    readExportSettings(parts_.settings());
    readActionSettings(parts_.settings());
    readCharacterSettings(parts_.settings());
    readBoatSettings(parts_.settings());
    readPvsSettings(parts_.settings());
    SaveGame::readSettings(parts_.settings());
    PhysicsCore::readDebugSettings(parts_.settings());
    readInstancingSettings(parts_.settings());
    applyMeshRenderCacheSettings(parts_.render());
    readSoundSettings(parts_.settings(), parts_.sound());
    readTeleportSettings(parts_.settings());
    readPathFindSettings(parts_.settings());
    PhysicsCore::readSettings(parts_.settings());
    GameSetup::readDefaults(parts_.settings());
    readDefaultKeyMap(parts_.settings());
    readStillFrameSettings(parts_.settings());
    parts_.variables().readSettings(parts_.settings());
    readLanguage();
    readDebugFlags();
}

// Fails at the first part that can't start, with sound as the one exception: its failure is logged
// and start-up goes on. Parts already started are not undone here; run moves to GAME_FAILED, which
// releases them.
bool GameCore::initEngine()
{
    startup_.markStep(parts_.log());
    if (!parts_.lightSets().preload())
        return logger().error("Can't initialize light settings data");
    startup_.markStep(parts_.log());
    if (!parts_.sky().preload())
        return logger().error("Can't initialize sky settings data");
    if (state_.debugFlags & DEBUG_RESOURCE_LOG)
        logger().systemInfo("Search for input devices");
    startup_.markStep(parts_.log());
    if (!parts_.input().Initialize())
        return logger().error("Input devices not found");
    logger().systemInfo("Input devices initialized");
    startup_.markStep(parts_.log());
    if (!parts_.scriptEngine().initialize()) {
        startup_.noteReason(parts_.scriptEngine().lastFailure());
        return logger().error("Can't initialize script engine");
    }
    // Resources and the log switch are handed over before initialize, so that they are in place
    // while the sound core starts.
    parts_.sound().setResources(&parts_.resources());
    parts_.sound().setSoundLog((state_.debugFlags & DEBUG_SOUND_LOG) != 0);
    if (!parts_.sound().initialize())
        logger().error("Sound NOT initialized");
    startup_.markStep(parts_.log());
    if (!parts_.animation().initialize(parts_.settings()))
        return logger().error("Animation core NOT initialized");
    startup_.markStep(parts_.log());
    if (!parts_.questData().preload())
        return logger().error("Can't initialize quests engine");
    startup_.markStep(parts_.log());
    if (!parts_.dialogs().preload())
        return logger().error("Can't initialize dialogs engine");
    logger().systemInfo("Engine initialization done");
    logger().flush(true);
    return true;
}

// Enters a state and stays until it is done. GAME_LOOP returns only after the game has ended,
// having called setState again for the exit; the exit and failure states release the game and
// answer false.
bool GameCore::setState(int32_t state)
{
    return platform::runGuardedStage("Exception at game state processing", [this, state] {
        // GAME_FAILED sticks: after a failed start function the loop branch still asks for
        // GAME_EXIT_ERROR, which then releases again but does not replace the failure. The switch
        // below works on the parameter, not on the stored state.
        if (state_.gameState != GAME_FAILED)
            state_.gameState = state;
        switch (state) {
        case GAME_LOOP: {
            logger().systemInfo("Enter game loop mode");
            // A start function that raises is as fatal as a missing one.
            const ScriptRunResult started = parts_.scriptEngine().runChecked("game_start");
            // A blocked start function counts as started, so the pump runs for it too; each other
            // result is a failure.
            if (started == SCRIPT_RUN_CALLED || started == SCRIPT_RUN_BLOCKED) {
                parts_.mainLoop().runMessagePump();
            } else {
                logger().error("Scene initialization SCRIPT crashed.");
                logger().flush(true);
                // The window closes at once: the terminal says why.
                tell(StartupReport::reasonLine(parts_.log(), programName(), "Scene initialization SCRIPT crashed",
                                               parts_.scriptEngine().lastFailure()));
                setState(GAME_FAILED);
            }
            logger().systemInfo("Exit from game");
            // Reached after both a finished game and a failed start; for a finished game this call
            // is what releases everything.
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
        return state_.gameState < GAME_EXIT_ERROR;
    });
}

// Ends the session through newGame while the sound, render and script cores are still up, then
// takes the cores down one by one, with the window last. A step added here must also bear being
// run twice.
void GameCore::release()
{
    // Every step must find an already released core harmless: the failure
    // path of the start function releases twice.
    logger().systemInfo("Release resources...");
    parts_.guideBook().clear();
    // Release goes on whatever the scenes answer; each failure is logged where it happens.
    (void)parts_.session().newGame();
    parts_.sound().release();
    parts_.quests().clear();
    parts_.sceneActions().releaseAll();
    parts_.waypoints().releaseAll();
    parts_.animation().releaseAll();
    // Render data goes while the renderer is still up; its own release follows at once.
    parts_.render().deallocateRenderData();
    parts_.render().release();
    parts_.lightSets().releaseAll();
    parts_.sky().releaseAll();
    parts_.physics().releaseAll();
    parts_.input().release();
    parts_.questData().releaseAll();
    parts_.dialogs().releaseAll();
    parts_.variables().globals().releaseAll();
    parts_.variables().locales().releaseAll();
    parts_.scriptEngine().shutdown();
    parts_.mainLoop().releaseDevice();
    // The window's graphics layer goes before the window does.
    parts_.video().detachWindow();
    parts_.mainWindow().destroy();
    logger().systemInfo("Exit from game.");
    // Flushed last so that the line above reaches the log even if the process ends right after.
    logger().flush(true);
}

} // namespace kv
