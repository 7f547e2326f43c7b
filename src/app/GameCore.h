// The one application object: it makes every core and manager of the engine
// and keeps them for the life of the process, wires them through small host
// adapters that each hold only the cores they use (GameScriptHost,
// GameSessionHost, GameMainLoopHost, GameWindowHost, GameWorldHost,
// GameRenderHost, GameInputHost, GameSoundHost...), keeps the process-wide
// state and runs start-up, the game and the release.
#pragma once

#include "app/GameEnvironment.h"
#include "app/GameState.h"
#include "app/StartupReport.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kv::platform {
class InstanceLock;
}

namespace kv {

class AnimationCore;
class DialogDataManager;
class GameCommands;
class GameInputHost;
class GameLoadingFactories;
class GameMainLoopHost;
class GameMovieSounds;
class GameProcessControl;
class GameRenderHost;
class GameSaveState;
class GameSceneEvents;
class GameSceneNames;
class GameSceneSounds;
class GameScriptHost;
class GameSessionHost;
struct GameSetupPair;
class GameSoundHost;
class GameWindowHost;
class GameWorldHost;
class InputCore;
struct IntersectionHelper;
class IniConfig;
class LightSetLibrary;
class LoadingStandIns;
class Logger;
class LuaTimerCaller;
class ObjectRepository;
class PathGridDataManager;
class PathTable;
class PhysicsCore;
class PlatformLogBridge;
class QuestDataManager;
class QuestLogic;
class RenderCore;
class ResourceDB;
class ResourceScriptSources;
class SaveGame;
class SceneActionDataManager;
class SceneSky;
class ScriptContext;
class ScriptEngine;
class ScriptWorld;
class SkyDataManager;
class SoundCore;
class StillFrameCore;
class ThisMainLoop;
class ThisMainWindow;
class TimeCore;
class TimerCore;
class TimerCoreAPI;
class UnicodeInputBox;
class VariablesCore;
class VideoCore;
class WaypointDataManager;
class XmlData;
struct GameSetupParts;
struct ResourceContext;

class GameCore final {
public:
    static constexpr const char* INSTANCE_NAME = "zp6 game instance";

    explicit GameCore(GameEnvironment environment);
    ~GameCore();
    GameCore(const GameCore&) = delete;
    GameCore& operator=(const GameCore&) = delete;

    // The whole life of the process; the process exit code.
    int32_t run();
    // The stages of run(), in their order; each is also run alone by tests.
    // startPaths is the first step of initSystem.
    [[nodiscard]] bool startPaths();
    [[nodiscard]] bool initSystem();
    [[nodiscard]] bool initEngine();
    // The settings readers of every component, in their fixed order.
    void readSettings();
    // True while the stored state is below GAME_EXIT_ERROR.
    bool setState(int32_t state);
    void release();

    // The parts the game is made of, for those who drive or watch one alone.
    GameProcessControl& process() { return *process_; }
    GameCommands& commands() { return *commands_; }
    GameSessionHost& session() { return *sessionHost_; }
    GameRenderHost& renderHost() { return *renderHost_; }
    GameSceneNames& sceneNames() { return *sceneNames_; }
    GameLoadingFactories& loadingFactories() { return *loadingFactories_; }
    LoadingStandIns& loadingStandIns() { return *loadingStandIns_; }
    GameSaveState& saveState() { return *saveState_; }
    const Logger& log() const { return *log_; }
    const PathTable& paths() const { return *paths_; }
    const TimeCore& clocks() const { return *clocks_; }
    ScriptEngine& scriptEngine();
    ThisMainLoop& mainLoop() { return *mainLoop_; }
    ThisMainWindow& mainWindow() { return *mainWindow_; }
    VideoCore& video() { return *video_; }
    RenderCore& render() { return *render_; }
    InputCore& input() { return *input_; }

private:
    // Opens the probe and starts the video core on it.
    void startVideo();
    void logBuildHeader();
    // The cores the user's setup reads and writes.
    GameSetupParts setupParts();
    void readDebugFlags();
    void readLanguage();
    // Path slot 4 from system.SF_ui_title; the user folder follows.
    void setGameTitle();
    bool runGuarded(const char* stage, bool (GameCore::*operation)());
    void releaseGuarded();
    // The failed start-up step's line for the terminal (GameEnvironment::tellUser).
    void tellStartupFailure();
    // One line on the terminal; a run that told one ends without the count of its errors.
    void tell(const std::string& line);
    // The executable's file name, "game" when it is not known.
    std::string programName() const;

    GameProcessState state_;
    GameEnvironment environment_;

    // The cores, in the order they are built.
    std::unique_ptr<PathTable> paths_;
    std::unique_ptr<Logger> log_;
    // Carries the platform layer's records into log_.
    std::unique_ptr<PlatformLogBridge> platformLog_;
    std::unique_ptr<ResourceDB> resources_;
    std::unique_ptr<ObjectRepository> objects_;
    std::unique_ptr<LoadingStandIns> loadingStandIns_;
    // The applied and the edited settings of the user.
    std::unique_ptr<GameSetupPair> setup_;
    std::unique_ptr<SaveGame> session_;
    std::unique_ptr<TimerCore> timers_;
    std::unique_ptr<LuaTimerCaller> timerCaller_;
    std::unique_ptr<TimerCoreAPI> timersAPI_;
    std::unique_ptr<IntersectionHelper> intersect_;
    std::unique_ptr<TimeCore> clocks_;
    // What the data managers load through: the database, the loading lock,
    // the clocks, the progress display and the state word.
    std::unique_ptr<ResourceContext> resourceContext_;
    std::unique_ptr<SkyDataManager> sky_;
    std::unique_ptr<LightSetLibrary> lightSets_;
    std::unique_ptr<ResourceScriptSources> scriptSources_;
    std::unique_ptr<ScriptContext> script_;
    std::unique_ptr<VariablesCore> variables_;
    std::unique_ptr<SceneActionDataManager> sceneActions_;
    std::unique_ptr<WaypointDataManager> waypoints_;
    std::unique_ptr<QuestDataManager> questData_;
    std::unique_ptr<QuestLogic> quests_;
    std::unique_ptr<DialogDataManager> dialogs_;
    std::unique_ptr<InputCore> input_;
    std::unique_ptr<GameSoundHost> soundHost_;
    std::unique_ptr<SoundCore> sound_;
    // The scenes' sounds and the sound script classes.
    std::unique_ptr<GameSceneSounds> sceneSounds_;
    // The movies' companion sounds.
    std::unique_ptr<GameMovieSounds> movieSounds_;
    std::unique_ptr<VideoCore> video_;
    // The scene code's sky and rain work on the renderer's objects.
    std::unique_ptr<SceneSky> sceneSky_;
    std::unique_ptr<RenderCore> render_;
    std::unique_ptr<AnimationCore> animation_;
    std::unique_ptr<PhysicsCore> physics_;
    std::unique_ptr<PathGridDataManager> pathGrids_;
    std::unique_ptr<IniConfig> settings_;
    std::unique_ptr<XmlData> guideBook_;
    // Owned by the render core.
    StillFrameCore* stillFrames_ = nullptr;
    std::unique_ptr<UnicodeInputBox> textInput_;
    std::unique_ptr<ScriptWorld> world_;
    // The window and the loop drive the cores above, so they come after them.
    std::unique_ptr<ThisMainWindow> mainWindow_;
    std::unique_ptr<ThisMainLoop> mainLoop_;

    // The adapters through which the cores reach the game, and its commands.
    std::unique_ptr<GameProcessControl> process_;
    std::unique_ptr<GameCommands> commands_;
    std::unique_ptr<GameScriptHost> scriptHost_;
    std::unique_ptr<GameInputHost> inputHost_;
    std::unique_ptr<GameRenderHost> renderHost_;
    std::unique_ptr<GameWorldHost> worldHost_;
    std::unique_ptr<GameSceneEvents> sceneEvents_;
    std::unique_ptr<GameSceneNames> sceneNames_;
    std::unique_ptr<GameLoadingFactories> loadingFactories_;
    std::unique_ptr<GameSaveState> saveState_;
    std::unique_ptr<GameSessionHost> sessionHost_;
    std::unique_ptr<GameWindowHost> windowHost_;
    std::unique_ptr<GameMainLoopHost> mainLoopHost_;

    std::unique_ptr<platform::InstanceLock> instanceLock_;
    StartupReport startup_;
    bool toldUser_ = false;
};

} // namespace kv
