// The one application object. It owns every core and manager of the engine
// for the life of the process, keeps the process-wide state (game state,
// flags, exit code, camera mode, pause) and runs start-up, the game and the
// release. Every other part reaches a core through it: gameCore().
#pragma once

#include "app/GameEnvironment.h"
#include "app/GameState.h"
#include "core/script/ScriptHost.h"
#include "core/session/SessionHost.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kv::platform {
class InstanceLock;
}

namespace kv {

class AnimationCore;
class DialogDataManager;
class LightSetLibrary;
class PathGridDataManager;
class QuestDataManager;
class SceneActionDataManager;
class SkyDataManager;
class WaypointDataManager;
struct ResourceContext;
class IniConfig;
class InputCore;
class Logger;
class ObjectRepository;
class PathTable;
class PhysicsCore;
class PlatformLogBridge;
class QuestLogic;
class RenderCore;
class ResourceDB;
class SaveGame;
class ScriptContext;
class ScriptEngine;
class SoundCore;
class ThisMainLoop;
class ThisMainWindow;
class TimeCore;
class TimerCore;
class TimerCoreAPI;
struct IntersectionHelper;
class LuaTimerCaller;
class VideoCore;
class XmlData;
class StillFrameCore;
class UnicodeInputBox;
class VariablesCore;
class ResourceScriptSources;
class ScriptWorld;

class GameCore final : public ScriptHost, public SessionHost {
public:
    static constexpr const char* INSTANCE_NAME = "zp6 game instance";
    static constexpr size_t CAMERA_MASK_CAPACITY = 127;

    explicit GameCore(GameEnvironment environment);
    ~GameCore() override;
    GameCore(const GameCore&) = delete;
    GameCore& operator=(const GameCore&) = delete;

    // The whole life of the process; the process exit code.
    int32_t run();
    bool initSystem();
    bool initEngine();
    // The settings readers of every component, in their fixed order.
    void readSettings();
    // True while the stored state is below GAME_EXIT_ERROR.
    bool setState(int32_t state);
    void release();

    // Pause because the window lost activation (state bit 0x4, game clock).
    void pause(bool on);
    void readDebugFlags();
    void readLanguage();
    // Path slot 4 from system.SF_ui_title; the user folder follows.
    void setGameTitle();
    // The whole game state of a saved game: bytes moved, or the first
    // negative result. load_all leaves the camera in Stillframe mode when it
    // fails.
    int32_t save_all(DataStream& out);
    int32_t load_all(DataStream& in);
    // Ends the pump: 1 window closed, 2 a script quit.
    void setExitCode(int32_t code) { exitCode = code; }

    // ScriptHost
    uint32_t debugFlags() const override { return debugFlags_; }
    bool loadEnabled() const override;
    void setLoadEnabled(bool enabled) override;
    ScriptSourceProvider* scriptSources() override;

    // SessionHost
    ScriptContext& sessionScripts() override;
    TimeCore& sessionClocks() override;
    PathTable& sessionPaths() override;
    VariablesCore& sessionVariables() override;
    int32_t createScene(const std::string& name) override;
    bool sceneExists(int32_t link) override;
    std::string sceneName(int32_t link) override;
    bool initializeScene(int32_t link) override;
    bool pushScene(int32_t link) override;
    bool popScene(int32_t link) override;
    void deleteScene(int32_t link) override;
    bool restoreSceneSounds(int32_t link, const CurrentTime& time) override;
    void settleScene(int32_t link, const CurrentTime& time) override;
    void releaseAllObjects() override;
    void releaseTimersAndPhysics() override;
    bool resetGlobals() override;
    void setActiveSoundScene(int32_t link) override;
    void finalizeSceneResources() override;
    bool restoreSceneDeviceData() override;
    void releaseUnreferencedResources() override;
    bool allocateRenderData() override;
    void allocateTexturesAndMovies() override;
    bool allocateAnimations() override;
    bool allocateSounds() override;
    void drawProgressFrame(const CurrentTime& time) override;
    void resetQuests() override;
    void flushInput() override;
    void resetInputCameras(const CurrentTime& time) override;
    void clearInputState() override;
    void resetInput(const CurrentTime& time) override;
    bool inputLocked() override;
    bool windowFullScreen() override;
    void setGamePaused(bool paused) override;
    bool shuttingDown() override;
    void yieldWindow() override;
    void recreateWindow() override;
    bool openWebAddress(const std::string& address) override;
    bool takeScreenshot(ImageBuffer& out, bool prepared) override;
    bool showSaveImage(int32_t slot, const ImageBuffer& image) override;
    int32_t saveAll(DataStream& out) override { return save_all(out); }
    int32_t loadAll(DataStream& in) override { return load_all(in); }

    // Process-wide state.
    uint32_t debugFlags_ = 0;
    uint32_t stateFlags = 0;
    int32_t exitCode = EXIT_RUNNING;
    int32_t gameState = GAME_INIT;
    int32_t cameraMode = CAMERA_OBSERVER;
    std::string cameraMask = "auto";
    int32_t launchMode = 0;
    bool gamePaused = false;
    std::array<float, 16> viewParameters{};

    // The cores, in the order they are built.
    GameEnvironment environment;
    std::unique_ptr<PathTable> paths;
    std::unique_ptr<Logger> log;
    std::unique_ptr<ThisMainLoop> mainLoop;
    std::unique_ptr<ThisMainWindow> mainWindow;
    std::unique_ptr<ResourceDB> resources;
    std::unique_ptr<ObjectRepository> objects;
    std::unique_ptr<SaveGame> session;
    std::unique_ptr<TimerCore> timers;
    std::unique_ptr<LuaTimerCaller> timerCaller;
    std::unique_ptr<TimerCoreAPI> timersAPI;
    std::unique_ptr<IntersectionHelper> intersect;
    std::unique_ptr<TimeCore> clocks;
    // What the data managers load through: the database, the loading lock,
    // the clocks, the progress display and the state word.
    std::unique_ptr<ResourceContext> resourceContext;
    std::unique_ptr<SkyDataManager> sky;
    std::unique_ptr<LightSetLibrary> lightSets;
    std::unique_ptr<ScriptContext> script;
    std::unique_ptr<VariablesCore> variables;
    std::unique_ptr<SceneActionDataManager> sceneActions;
    std::unique_ptr<WaypointDataManager> waypoints;
    std::unique_ptr<QuestDataManager> questData;
    std::unique_ptr<QuestLogic> quests;
    std::unique_ptr<DialogDataManager> dialogs;
    std::unique_ptr<InputCore> input;
    std::unique_ptr<SoundCore> sound;
    std::unique_ptr<VideoCore> video;
    std::unique_ptr<RenderCore> render;
    std::unique_ptr<AnimationCore> animation;
    std::unique_ptr<PhysicsCore> physics;
    std::unique_ptr<PathGridDataManager> pathGrids;
    std::unique_ptr<IniConfig> settings;
    std::unique_ptr<XmlData> guideBook;
    std::unique_ptr<StillFrameCore> stillFrames;
    std::unique_ptr<UnicodeInputBox> textInput;
    std::unique_ptr<ScriptWorld> world;

    ScriptEngine& scriptEngine();
    // The fixed simulation step's rate (game/min_simulation_fps, at least 1).
    float minSimulationFps = 20.0f;

private:
    void logBuildHeader();
    bool runGuarded(const char* stage, bool (GameCore::*operation)());
    void releaseGuarded();

    std::unique_ptr<platform::InstanceLock> instanceLock_;
    std::unique_ptr<ResourceScriptSources> scriptSources_;
    // Carries the platform layer's records into `log`.
    std::unique_ptr<PlatformLogBridge> platformLog_;
};

// The running application object. Installed by GameCore's constructor.
GameCore& gameCore();
bool gameCoreExists();

} // namespace kv
