// The one application object. It owns every core and manager of the engine
// for the life of the process, keeps the process-wide state (game state,
// flags, exit code, camera mode, pause) and runs start-up, the game and the
// release. Nothing reaches it directly: each part it wires gets the cores it
// works with and a narrow host interface (ScriptHost, SessionHost,
// MainLoopHost, MainWindowHost, WorldHost, RenderHost, InputHost) that it
// implements.
#pragma once

#include "app/GameEnvironment.h"
#include "app/GameSetup.h"
#include "app/GameState.h"
#include "app/ScriptWorld.h"
#include "app/StartupReport.h"
#include "app/ThisMainLoop.h"
#include "app/ThisMainWindow.h"
#include "core/script/ScriptHost.h"
#include "core/session/SessionHost.h"
#include "input/InputHost.h"
#include "core/util/StringHelper.h"
#include "render/frame/RenderHost.h"
#include "core/object/GameObject.h"
#include "scene/SceneActions.h"
#include "scene/SceneEvents.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv::platform {
class InstanceLock;
}

namespace kv {

class CurrentTime;
class AnimationCore;
class ModelController;
class InputModelController;
class DialogDataManager;
class LightSetLibrary;
class PathGridDataManager;
class QuestDataManager;
class SceneActionDataManager;
class SkyDataManager;
class SceneSky;
class WaypointDataManager;
struct ResourceContext;
class IniConfig;
class InputCore;
class Logger;
class LoadingStandIns;
class ObjectRepository;
class ResourceManagerCore;
class PathTable;
class PhysicsCore;
class PlatformLogBridge;
class QuestLogic;
class RenderCore;
class ResourceDB;
class SaveGame;
class ScriptContext;
class ScriptEngine;
class GameMovieSounds;
class GameSceneSounds;
class DataStream;
class Sound;
class GameSoundHost;
class SoundCore;
class TimeCore;
class TimerCore;
class TimerCoreAPI;
struct IntersectionHelper;
class LuaTimerCaller;
class Model;
class Particle;
class Scene;
class Sprite;
class SceneCamera;
struct PoseMatrix;
struct Vector3;
class VideoCore;
class XmlData;
class StillFrameCore;
class UnicodeInputBox;
class VariablesCore;
class ResourceScriptSources;

class GameCore final : private ScriptHost,
                       private SessionHost,
                       private MainLoopHost,
                       private MainWindowHost,
                       private WorldHost,
                       private RenderHost,
                       private InputHost,
                       private SceneEvents,
                       private SceneNameSource,
                       private GameObjectFactory {
public:
    static constexpr const char* INSTANCE_NAME = "zp6 game instance";
    static constexpr size_t CAMERA_MASK_CAPACITY = 127;

    explicit GameCore(GameEnvironment environment);
    ~GameCore() override;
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
    // Applies the current video settings' form and size: the window takes
    // the form, the device is reset in place and its objects restored, and
    // a window is placed anew. False (logged) when the device could not be
    // reset; the device machine then makes it again.
    [[nodiscard]] bool switchDisplayMode();

    // Pause because the window lost activation (state bit 0x4, game clock).
    void pause(bool on);
    // The whole game state of a saved game: bytes moved, or the first
    // negative result. load_all leaves the camera in Stillframe mode when it
    // fails.
    [[nodiscard]] int32_t save_all(DataStream& out);
    [[nodiscard]] int32_t load_all(DataStream& in);

    // The process-wide state, for those who watch the game from outside.
    uint32_t debugFlags() const override { return debugFlags_; }
    uint32_t stateFlags() const { return stateFlags_; }
    // EXIT_RUNNING until the pump is told to end, then why it ended.
    int32_t exitCode() const { return exitCode_; }
    bool gamePaused() const override { return gamePaused_; }
    // The session's pause (while it loads, or at the scripts' request).
    void setGamePaused(bool paused) override;
    int32_t cameraMode() const { return cameraMode_; }
    // The mode alone, as a saved game restores it.
    void storeCameraMode(int32_t mode) { cameraMode_ = mode; }
    const std::string& cameraMask() const { return cameraMask_; }
    void storeCameraMask(std::string mask) { cameraMask_ = std::move(mask); }

    // Camera modes: false (logged) for a mode outside 0..12; the current
    // mode again changes nothing. Applying it restarts the current camera
    // and decides whether that camera takes the pointer.
    [[nodiscard]] bool setCameraMode(int32_t mode, const CurrentTime& time);
    bool applyCameraMode(bool restart, const CurrentTime& time);
    // At most 127 characters.
    void setCameraMask(const char* mask);
    // The current scene's current camera after selecting `name` (when
    // given); null while loading or without a scene.
    SceneCamera* scene_camera(const char* name);
    // Parses the camera command text and plays it on the current camera.
    [[nodiscard]] bool cameraCommands(const char* text, const CurrentTime& time);

    // Commands on the current scene; each refuses (logged) without one.
    Scene* currentScene();
    bool scene_setMainCharacter(Model* model);
    [[nodiscard]] bool setMainCharacter(const char* name) override;
    Model* scene_findObject(const char* name, bool report);
    const PoseMatrix* scene_findWaypointIndex(const char* name);
    // The dynamic waypoint of that name, else the nearest static one; none
    // (logged without a scene) when the scene has none of that name.
    const PoseMatrix* scene_nearestWaypoint(const char* name, const Vector3& position);
    [[nodiscard]] bool setLightSet(const char* name, int32_t mode) override;
    [[nodiscard]] bool buildRainMap() override;
    void visible_rain(bool visible) override;
    // The names of the particles (0), objects (1) or sprites (11); none for
    // another kind or without a scene.
    std::optional<std::vector<std::string>> scene_objectList(int32_t kind);
    int32_t enumObjCount(int32_t kind) override;
    // "INVALID" (logged) for an index outside the list.
    std::string enumObjName(int32_t kind, int32_t index) override;
    // The index of the object of that name, -1 when none; kind 14 (the
    // waypoints) gives 0 when one of that name exists.
    int32_t enumObjFind(const char* name, int32_t kind) override;
    // The pose of "%camera%", an object (or its bone, "model:bone") or a
    // waypoint; false (logged) when there is none.
    [[nodiscard]] bool get_pose(PoseMatrix& out, const char* entity, const char* bone, int32_t flags);
    // Between two entities' poses; one that is not found counts as the origin.
    float distance2object(const char* first, const char* second) override;
    [[nodiscard]] bool cameraEffect(const char* effect) override;
    std::string actionModel() override;
    bool testObjectAim(const char* name) override;
    std::string actionName() override;
    bool cursorInCurrentArea() override;
    std::string actionLayer() override;

    // The main character and its controller; none (silently) without one.
    Model* scene_getMainCharacter();
    ModelController* scene_getMainController();
    // The new main character takes the role: logged, its controller active.
    bool onMainCharacterSelected();
    // The input cameras follow the new main character; false (logged) when
    // it has no controller.
    bool alignControlToMainCharacter(const CurrentTime& time);
    // Finders of particle effects, sprites (no name: the screen's) and
    // lights, reporting a miss when asked; the screen's name, a model's
    // trigger name ("^" and its name), and the screen switch.
    Particle* scene_findParticle(const char* name, bool report);
    Sprite* scene_findSprite(const char* name, bool report);
    GameObject* scene_findLight(const char* name, bool report);
    std::string scene_screenName();
    std::string scene_triggerName(const char* name);
    bool switchScreen();
    // Creators; none without a scene. A 3D particle effect plays once and goes.
    Particle* scene_createParticle(const char* name, const char* data, const PoseMatrix& pose);
    Model* scene_createModel(const char* name, const char* data, const PoseMatrix& pose);
    bool play3dParticle(const char* name, const char* data);
    // A waypoint of one kind (Scene::WAYPOINT_*); none (logged) without a scene.
    const PoseMatrix* scene_findWaypoint(int32_t kind, const char* name);
    // The object name the running main dialog gives `name`; "" without one.
    std::string scene_lookObject(const char* name);
    bool scene_isDialogActive();

    // The sky, the light sets, the aims and the physics elements.
    bool isSkyVisible() override;
    void setSkyVisible(bool visible) override;
    int32_t skyLightMode() override { return scene_skyValue(); }
    int32_t scene_skyValue();
    [[nodiscard]] bool setSkyLightMode(int32_t mode) override;
    int32_t skyWeather() override;
    [[nodiscard]] bool setSkyWeather(int32_t weather) override;
    [[nodiscard]] bool setTriggerLightSet(const char* area, const char* lightSet, int32_t mode) override;
    [[nodiscard]] bool catchAim(const char* name) override;
    [[nodiscard]] bool moveAim(const char* name, const char* target, const char* source) override;
    [[nodiscard]] bool alignAim(const char* name, const char* target) override;
    [[nodiscard]] bool setCollisionVisible(const char* element, bool visible) override;
    [[nodiscard]] bool link_objects(const char* model, const char* master, const char* bone) override;
    [[nodiscard]] bool unlink_object(const char* model) override;

    // The camera rigs of the input core that the world places.
    [[nodiscard]] bool setCameraPose(const char* waypoint, float scale) override;
    void setFirstPersonOffset(float x, float y, float z) override;
    void setFirstPersonDistance(float distance) override;

    // Screen actions of the current scene; each refuses (logged) without one.
    [[nodiscard]] bool beginActionDraw(bool on);
    [[nodiscard]] bool finishActionDraw();
    [[nodiscard]] bool setScreenCursor(int32_t cursor);
    [[nodiscard]] bool showActionsScreen(bool show);
    [[nodiscard]] bool selectActionsScreen(const char* name);
    // The current actions screen; none without a scene or a selected screen.
    const SceneActions::Screen* currentActionLayer();
    // The current screen's action under the pointer; -1 for none.
    int32_t testActionAtCursor();

    // Commands on single objects of the current scene by link; a link that
    // names no object (or no model, for the voices) is refused, logged.
    bool teleport(int32_t link, const char* waypoint, float offset);
    // The object shown or hidden; with an element name, that element of a model.
    bool customize(const char* element, int32_t link, bool show);
    bool resetObject(int32_t link);
    bool playObject(int32_t link, bool play);
    // Every particle effect (0), model (1) or sprite (11) of the scene whose
    // name holds `pattern`; false for another kind or without a scene.
    bool setGroupVisibility(int32_t kind, const char* pattern, bool show) override;
    // The slave follows the master's bone at `offset` (zeros when none);
    // master 0 sets it free.
    bool linkObjects(const PoseMatrix* offset, int32_t slave, int32_t master, const char* bone);
    bool object_voice(int32_t link, const char* voice);
    bool test_voice(int32_t link);
    bool stop_voice(int32_t link);

    // What the loading factories make until the subsystems' objects exist.
    LoadingStandIns& loadingStandIns();
    // The loading factories, one per object kind; null (logged) when the
    // object cannot be made.
    std::unique_ptr<GameObject> loadScene(const std::string& name);
    // A model is made in its scene, under its saved link.
    GameObject* loadModel(const std::string& name, int32_t sceneIndex, int32_t link);
    std::unique_ptr<GameObject> loadPhysicsModel(const std::string& name, int32_t sceneIndex);
    std::unique_ptr<GameObject> loadTrigger(const std::string& name, int32_t subtype, int32_t sceneIndex);
    std::unique_ptr<GameObject> loadPhysicsTrigger(const std::string& name, int32_t sceneIndex);
    // A scene sound of channel `subtype` made from its resource `name` (a
    // dummy when it cannot play), in its scene's list, under its saved link.
    Sound* loadSound(const std::string& name, int32_t subtype, int32_t sceneIndex, int32_t link);
    // Particles, lights, dialogs, sprites and grids, for their scene, under
    // their saved link.
    GameObject* loadSceneChild(int32_t kind, const std::string& name, int32_t sceneIndex, int32_t link);

    // The names of a resource group (StringHelper::listResourceNames) over
    // the packages and the current scene.
    [[nodiscard]] bool listResourceNames(int32_t group, std::vector<std::string>& out);

    // The sound commands (GameSoundCommands.cpp): global effect sounds and
    // the current scene's sounds.
    bool playEffectSound(const char* alias, float fade);
    bool stopEffectSounds(const char* group);
    bool playPositionalSound(const char* name, const Vector3& position, const char* alias);
    bool scene_playSound(const char* name, const char* alias, int32_t channel);
    int32_t scene_soundCount(int32_t channel);
    float minSimulationFps() const override { return minSimulationFps_; }

    // The parts a test drives on their own.
    const Logger& log() const { return *log_; }
    const PathTable& paths() const { return *paths_; }
    const TimeCore& clocks() const { return *clocks_; }
    ScriptEngine& scriptEngine();
    ThisMainLoop& mainLoop() { return *mainLoop_; }
    ThisMainWindow& mainWindow() { return *mainWindow_; }
    VideoCore& video() { return *video_; }
    RenderCore& render() { return *render_; }
    InputCore& input() { return *input_; }
    // The object repository that a saved game's last record fills.
    ObjectRepository& objects() { return *objects_; }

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

    // ScriptHost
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
    float progressMaxFps() const override;
    void resetQuests() override;
    void flushInput() override;
    void resetInputCameras(const CurrentTime& time) override;
    void clearInputState() override;
    void resetInput(const CurrentTime& time) override;
    bool inputLocked() override;
    bool windowFullScreen() override;
    bool shuttingDown() override;
    void yieldWindow() override;
    void recreateWindow() override;
    bool openWebAddress(const std::string& address) override;
    bool takeScreenshot(ImageBuffer& out, bool prepared) override;
    bool showSaveImage(int32_t slot, const ImageBuffer& image) override;
    [[nodiscard]] int32_t saveAll(DataStream& out) override { return save_all(out); }
    [[nodiscard]] int32_t loadAll(DataStream& in) override { return load_all(in); }

    // MainLoopHost
    bool exitRequested() const override { return exitCode_ >= 0; }
    int32_t frameCameraMode() const override;
    void updateCurrentScene(const CurrentTime& time) override;
    // The current scene's camera takes the pose its kind asks of input (the
    // pointer control, a rig); other kinds keep theirs.
    void placeCameraFromInput(const CurrentTime& time) override;

    // MainWindowHost, WorldHost
    void pauseForWindow(bool paused) override { pause(paused); }
    void resumeFromCloseButton() override;
    void requestExit(int32_t code) override;
    // Logs "<source>: Add script event <call text>" and queues the event.
    bool addScriptEvent(ScriptEvent& event, const char* source) override;
    // WorldHost
    bool worldPaused() const override { return (stateFlags_ & STATE_WINDOW_PAUSE) != 0; }
    void pauseWorld(bool on) override { pause(on); }
    bool gameClockPaused() const override;
    void setGameClockPaused(bool on) override;
    platform::Clipboard* clipboard() override;
    [[nodiscard]] bool importExternalTexture(const char* path) override;
    EventSlots& worldEvents() override;
    lua_State* worldScriptState() override;
    bool worldEventsBlocked() const override;
    int32_t worldCameraMode() const override { return cameraMode_; }
    void setWorldCameraMode(int32_t mode) override;
    std::string worldCameraMask() const override { return cameraMask_; }
    void setWorldCameraMask(const char* mask) override { setCameraMask(mask); }

    // RenderHost
    void raiseWindow() override;
    void quitOnDeviceFailure() override;
    std::array<float, 3> clearColor() const override;
    float clearAlphaTerm() const override;
    const IniConfig& renderSettings() const override { return *settings_; }
    PathTable& renderPaths() override { return *paths_; }
    bool loadRenderData(std::string_view name, std::string_view extension, std::string_view mask,
        MemoryStream& stream) override;
    platform::Clock& renderClock() override { return *environment_.clock; }
    void startReload() override;
    void finishReload() override;
    void deviceOpened() override;
    int32_t customCursor() const override { return customCursor_; }
    void setGameState(int32_t state) override { setState(state); }
    void setExitCode(int32_t code) override { exitCode_ = code; }
    void stopMainLoop() override;
    int32_t renderCameraMode() const override { return frameCameraMode(); }
    int32_t screenshotCameraMode() const override;
    bool setRenderCameraMode(int32_t mode, const CurrentTime& time) override { return setCameraMode(mode, time); }
    bool gameLoading() const override;
    RenderScene* currentRenderScene() override;
    RenderSceneServices& sceneServices() override;
    SpinLock& engineLock() override;

    // SceneEvents
    void raiseWorldEvent(int32_t event) override;

    // InputHost
    int32_t effectiveCameraMode() const override { return frameCameraMode(); }
    bool hasScene() const override;
    bool loading() const override;
    bool currentCameraPose(PoseMatrix& pose) override;
    InputModelController* mainController() override;
    MainCharacterLink mainCharacter(Vector3& facingOrigin) override;
    bool dispatchKey(int32_t code, bool down) override;
    void postEventText(const std::string& text) override;
    void runScript(const char* function) override;
    int32_t cameraRoute() override;
    platform::Window* window() override;
    bool fullScreen() const override;
    platform::ScreenSize displayMode() const override;
    void createCursor(const std::string& name) override;
    void updateCursor() override;
    void showCursor(bool show) override;
    CurrentTime now() const override;
    void sleepMilliseconds(int32_t milliseconds) override;
    bool resourceLog() const override { return (debugFlags_ & DEBUG_RESOURCE_LOG) != 0; }

    // The object of a link; none for 0.
    GameObject* objectOf(int32_t link);
    bool showElement(Model& model, const std::string& name, bool show);
    // The model of a link, or null after "<command>: Can't find model link
    // [%08X] object".
    Model* voiceModel(int32_t link, const char* command);
    // Moves a sound to a waypoint of the current scene.
    bool teleportSound(Sound& sound, const char* waypoint);

    // GameObjectFactory
    GameObject* createForLoading(int32_t kind, const std::string& name, int32_t subtype, int32_t sceneIndex,
        int32_t link) override;
    // The object registered under `link`; null when there is none.
    GameObject* placeLoaded(std::unique_ptr<GameObject> object, int32_t link);
    // The data manager of a kind's loading factory; none for physics models.
    ResourceManagerCore* loadingDataManager(int32_t kind);

    // SceneNameSource
    std::vector<std::string> npcRandomizationGroups() override;
    std::vector<std::string> sceneObjectNames(int32_t kind) override;

    // The input core's camera rigs and virtual pointer, as far as the game
    // core places and reads them.
    void placeFreeCameraRig(const PoseMatrix& pose, float scale, const CurrentTime& time);
    void resetCharacterCameraRig(const PoseMatrix& facing, const CurrentTime& time);
    Vector3 pointerPosition() const;

    // Process-wide state.
    uint32_t debugFlags_ = 0;
    uint32_t stateFlags_ = 0;
    int32_t exitCode_ = EXIT_RUNNING;
    int32_t gameState_ = GAME_INIT;
    int32_t cameraMode_ = CAMERA_OBSERVER;
    std::string cameraMask_ = "auto";
    int32_t launchMode_ = 0;
    bool gamePaused_ = false;
    std::array<float, 16> viewParameters_{};
    // The fixed simulation step's rate (game/min_simulation_fps, at least 1).
    float minSimulationFps_ = 20.0f;
    // The user's cursor setting (settings/custom_cursor), which belongs to
    // the setup: 0 the hardware cursor, else the game's own.
    int32_t customCursor_ = 1;

    // The cores, in the order they are built.
    GameEnvironment environment_;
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

    std::unique_ptr<platform::InstanceLock> instanceLock_;
    StartupReport startup_;
    bool toldUser_ = false;
    std::unique_ptr<ResourceScriptSources> scriptSources_;
};

} // namespace kv
