// Every core, manager and adapter of the game, made and wired in their order
// for the life of the process and released in theirs. The cores reach the
// game only through small host adapters that each hold the cores they use
// (GameScriptHost, GameSessionHost, GameMainLoopHost, GameWindowHost,
// GameWorldHost, GameRenderHost, GameInputHost, GameSoundHost...), and the
// world and the script classes through GameCommands. GameCore runs the
// process on them.
#pragma once

#include "app/GameEnvironment.h"
#include "app/GameState.h"

#include <cstdint>
#include <functional>
#include <memory>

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
class GameNpcRandomizer;
class GamePoseHost;
class GameProcessControl;
class GameRenderHost;
class GameSaveState;
class GameSceneHost;
class GameStillPicture;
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
class GameQuestHost;
class RenderCore;
class ResourceDB;
class ResourceScriptSources;
class SaveGame;
class SceneActionDataManager;
class GameScreenActionWorld;
class ScreenActionScript;
class SceneDataRegistry;
class SceneKindFactory;
class SceneModelScriptHost;
class GameControllerHost;
class SceneRenderServices;
class ScriptContext;
class ScriptEngine;
class SceneTriggers;
class ScriptWorld;
class SkyDataManager;
class SoundCore;
class StillFrameCore;
class GameStillFrameHost;
class ThisMainLoop;
class ThisMainWindow;
class TimeCore;
class TimerCore;
class TimerCoreAPI;
class VariablesCore;
class VideoCore;
class WaypointDataManager;
class XmlData;
struct GameSetupParts;
struct ResourceContext;

class GameParts {
public:
    explicit GameParts(GameEnvironment environment);
    ~GameParts();
    GameParts(const GameParts&) = delete;
    GameParts& operator=(const GameParts&) = delete;

    // The process-wide state the parts share.
    GameProcessState& state() { return state_; }
    const GameEnvironment& environment() const { return environment_; }
    // What moves the game to a state when the renderer ends it (GameCore's
    // state machine); without one the renderer's request is dropped.
    void setGameStateHandler(std::function<void(int32_t state)> handler) { gameState_ = std::move(handler); }
    // The cores the user's setup reads and writes.
    GameSetupParts setupParts();
    ScriptEngine& scriptEngine();
    PathTable& paths() { return *paths_; }
    Logger& log() { return *log_; }
    ResourceDB& resources() { return *resources_; }
    LoadingStandIns& loadingStandIns() { return *loadingStandIns_; }
    GameSetupPair& setup() { return *setup_; }
    SaveGame& session() { return *session_; }
    TimeCore& clocks() { return *clocks_; }
    SkyDataManager& sky() { return *sky_; }
    LightSetLibrary& lightSets() { return *lightSets_; }
    VariablesCore& variables() { return *variables_; }
    SceneActionDataManager& sceneActions() { return *sceneActions_; }
    WaypointDataManager& waypoints() { return *waypoints_; }
    QuestDataManager& questData() { return *questData_; }
    QuestLogic& quests() { return *quests_; }
    DialogDataManager& dialogs() { return *dialogs_; }
    InputCore& input() { return *input_; }
    SoundCore& sound() { return *sound_; }
    VideoCore& video() { return *video_; }
    RenderCore& render() { return *render_; }
    AnimationCore& animation() { return *animation_; }
    PhysicsCore& physics() { return *physics_; }
    IniConfig& settings() { return *settings_; }
    XmlData& guideBook() { return *guideBook_; }
    ThisMainWindow& mainWindow() { return *mainWindow_; }
    ThisMainLoop& mainLoop() { return *mainLoop_; }
    GameProcessControl& process() { return *process_; }
    GameCommands& commands() { return *commands_; }
    GamePoseHost& poseHost() { return *poseHost_; }
    GameSceneNames& sceneNames() { return *sceneNames_; }
    // The random background characters' chooser.
    GameNpcRandomizer& npcs() { return *npcs_; }
    GameSaveState& saveState() { return *saveState_; }
    // The object repository that a saved game's last record fills.
    ObjectRepository& objects() { return *objects_; }
    GameSessionHost& sessionHost() { return *sessionHost_; }
    std::unique_ptr<platform::InstanceLock>& instanceLock() { return instanceLock_; }

private:
    // Opens the probe and starts the video core on it.
    void startVideo();

    GameProcessState state_;
    GameEnvironment environment_;
    std::function<void(int32_t state)> gameState_;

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
    // The script class "Object"'s waypoints and automatic camera: the
    // current scene's.
    std::unique_ptr<SceneModelScriptHost> modelScriptHost_;
    std::unique_ptr<GameControllerHost> controllerHost_;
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
    // The game's side of the screen actions and the script object `actions`.
    std::unique_ptr<GameScreenActionWorld> screenActionWorld_;
    std::unique_ptr<ScreenActionScript> screenActionScript_;
    std::unique_ptr<WaypointDataManager> waypoints_;
    std::unique_ptr<QuestDataManager> questData_;
    std::unique_ptr<QuestLogic> quests_;
    // What the quest runtime asks of the game.
    std::unique_ptr<GameQuestHost> questHost_;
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
    std::unique_ptr<SceneRenderServices> sceneServices_;
    // The scene code's data managers, made for the render core, which owns them.
    std::unique_ptr<SceneKindFactory> sceneKinds_;
    std::unique_ptr<RenderCore> render_;
    // The still picture of the cameras' picture blends, over the render core.
    std::unique_ptr<GameStillPicture> stillPicture_;
    // The pushed scenes' render contexts, on the render core's queue.
    std::unique_ptr<SceneDataRegistry> sceneRegistry_;
    std::unique_ptr<AnimationCore> animation_;
    std::unique_ptr<PhysicsCore> physics_;
    std::unique_ptr<PathGridDataManager> pathGrids_;
    std::unique_ptr<IniConfig> settings_;
    std::unique_ptr<XmlData> guideBook_;
    // Owned by the render core.
    StillFrameCore* stillFrames_ = nullptr;
    std::unique_ptr<GameStillFrameHost> stillFrameHost_;
    std::unique_ptr<ScriptWorld> world_;
    std::unique_ptr<SceneTriggers> sceneTriggers_;
    // The window and the loop drive the cores above, so they come after them.
    std::unique_ptr<ThisMainWindow> mainWindow_;
    std::unique_ptr<ThisMainLoop> mainLoop_;

    // The adapters through which the cores reach the game, and its commands.
    std::unique_ptr<GameProcessControl> process_;
    std::unique_ptr<GameCommands> commands_;
    // What the waypoints' poses make their live objects through.
    std::unique_ptr<GamePoseHost> poseHost_;
    std::unique_ptr<GameScriptHost> scriptHost_;
    std::unique_ptr<GameInputHost> inputHost_;
    std::unique_ptr<GameRenderHost> renderHost_;
    std::unique_ptr<GameWorldHost> worldHost_;
    std::unique_ptr<GameSceneHost> sceneHost_;
    std::unique_ptr<GameNpcRandomizer> npcs_;
    std::unique_ptr<GameSceneNames> sceneNames_;
    std::unique_ptr<GameLoadingFactories> loadingFactories_;
    std::unique_ptr<GameSaveState> saveState_;
    std::unique_ptr<GameSessionHost> sessionHost_;
    std::unique_ptr<GameWindowHost> windowHost_;
    std::unique_ptr<GameMainLoopHost> mainLoopHost_;

    std::unique_ptr<platform::InstanceLock> instanceLock_;
};

} // namespace kv
