// What the world object asks of the game: the pauses, the end of the game,
// the clipboard, the loose textures, the world's event slots and the camera
// mode; its scene commands are the game's commands. The scene's own events
// reach the world through GameSceneHost.
#pragma once

#include "app/GameCameraSources.h"
#include "app/ScriptWorld.h"
#include "scene/SceneHost.h"

#include <array>
#include <functional>
#include <memory>

namespace kv {

class ScriptEvent;

class AnimationCore;
class DialogDataManager;
class GameCommands;
class GameNpcRandomizer;
class GameProcessControl;
class InputCore;
class LightDataManager;
class PathGridDataManager;
class RenderCore;
class ScriptContext;
class StillPictureHost;
class ThisMainWindow;
class TimeCore;
class VariablesCore;

class GameWorldHost final : public WorldHost {
public:
    // `window` is made after the world.
    GameWorldHost(GameProcessControl& process, GameCommands& commands, ScriptContext& script, TimeCore& clocks,
        RenderCore& render, const std::unique_ptr<ThisMainWindow>& window)
        : process_(process), commands_(commands), script_(script), clocks_(clocks), render_(render), window_(window)
    {
    }

    void requestExit(int32_t code) override;
    bool worldPaused() const override;
    void pauseWorld(bool on) override;
    bool gameClockPaused() const override;
    void setGameClockPaused(bool on) override;
    platform::Clipboard* clipboard() override;
    [[nodiscard]] bool importExternalTexture(const char* path) override;
    EventSlots& worldEvents() override;
    lua_State* worldScriptState() override;
    bool worldEventsBlocked() const override;
    int32_t worldCameraMode() const override;
    void setWorldCameraMode(int32_t mode) override;
    std::string worldCameraMask() const override;
    void setWorldCameraMask(const char* mask) override;

    [[nodiscard]] bool setMainCharacter(const char* name) override;
    [[nodiscard]] bool setLightSet(const char* name, int32_t mode) override;
    [[nodiscard]] bool buildRainMap() override;
    void visible_rain(bool visible) override;
    int32_t enumObjCount(int32_t kind) override;
    std::string enumObjName(int32_t kind, int32_t index) override;
    int32_t enumObjFind(const char* name, int32_t kind) override;
    float distance2object(const char* first, const char* second) override;
    bool entityPosition(const char* name, float& x, float& y, float& z) override;
    [[nodiscard]] bool cameraEffect(const char* effect) override;
    std::string actionModel() override;
    bool testObjectAim(const char* name) override;
    std::string actionName() override;
    bool cursorInCurrentArea() override;
    Sprite* findSprite(const char* name) override;
    Particle* findParticle(const char* name) override;
    Model* findObject(const char* name) override;
    Light* findLight(const char* name) override;
    std::string actionLayer() override;
    bool isSkyVisible() override;
    void setSkyVisible(bool visible) override;
    int32_t skyLightMode() override;
    [[nodiscard]] bool setSkyLightMode(int32_t mode) override;
    int32_t skyWeather() override;
    [[nodiscard]] bool setSkyWeather(int32_t weather) override;
    [[nodiscard]] bool setTriggerLightSet(const char* area, const char* lightSet, int32_t mode) override;
    [[nodiscard]] bool catchAim(const char* name) override;
    [[nodiscard]] bool catchGroundAim(const char* name) override;
    [[nodiscard]] bool moveAim(const char* name, const char* target, const char* source) override;
    [[nodiscard]] bool alignAim(const char* name, const char* target) override;
    [[nodiscard]] bool setCollisionVisible(const char* element, bool visible) override;
    [[nodiscard]] bool link_objects(const char* model, const char* master, const char* bone) override;
    [[nodiscard]] bool unlink_object(const char* model) override;
    bool setGroupVisibility(int32_t kind, const char* pattern, bool show) override;
    [[nodiscard]] bool setCameraPose(const char* waypoint, float scale) override;
    void setFirstPersonOffset(float x, float y, float z) override;
    void setFirstPersonDistance(float distance) override;

private:
    GameProcessControl& process_;
    GameCommands& commands_;
    ScriptContext& script_;
    TimeCore& clocks_;
    RenderCore& render_;
    const std::unique_ptr<ThisMainWindow>& window_;
};

// What the scenes ask of the game: their world events raised on the world
// object, their loading progress on the progress display, the camera mode
// the frame runs by, the video settings in force, the game settings and
// the sound system their sounds live in.
struct GameSceneHostParts {
    std::function<void(int32_t stage, float fraction)> progress;
    std::function<int32_t()> cameraMode;
    std::function<const VideoSettings&()> video;
    std::function<TimerHandlerCaller*()> timers;
    std::function<const IniConfig&()> settings;
    // The sound system of the scenes' sounds; none while it is not there.
    std::function<SceneSoundHost*()> sounds;
    // Where the scenes' dialogs take their data and their path grids theirs.
    DialogDataManager* dialogs = nullptr;
    PathGridDataManager* pathGrids = nullptr;
    WaypointDataManager* waypointSets = nullptr;
    // The game's view values, which the current scene's sky writes.
    std::array<float, 16>* viewValues = nullptr;
    LightDataManager* lightData = nullptr;
    // The screen action under the pointer; -1 for none.
    std::function<int32_t()> actionAtCursor;
    // Whose pointer control and rigs place the scenes' cameras.
    InputCore* input = nullptr;
    // The camera mask the automatic cameras follow, and the script queue
    // their signals go to (event name, function name).
    std::function<std::string()> cameraMask;
    std::function<void(const char*, const char*)> postSignal;
    // The player-camera flag a camera's blender sets while it plays, and the
    // poses of the entities its words name.
    std::function<void(bool, const CurrentTime&)> playerCamera;
    std::function<bool(const char*, const char*, PoseMatrix&)> entityPose;
    // The still picture a picture blend fades; none without a renderer.
    StillPictureHost* stillPictures = nullptr;
    // The global script variables that describe the scenes' ambience,
    // lightmaps and model scales.
    VariablesCore* variables = nullptr;
    // The animation core whose animations and tracker maps the models use.
    AnimationCore* animation = nullptr;
    // The script queue the models' animation callbacks go to.
    std::function<bool(ScriptEvent&)> postEvent;
    // The game's crowd chooser, whose tables the models' group sequences
    // read; none while it is not made yet.
    std::function<GameNpcRandomizer*()> crowd;
    // For the teleport points: the current scene's main dialog runs, and a
    // saved game is being read.
    std::function<bool()> dialogActive;
    std::function<bool()> loadingSavedGame;
    // Where the scenes' screen actions take their data.
    SceneActionDataManager* screenActions = nullptr;
};

class GameSceneHost final : public SceneHost {
public:
    GameSceneHost(ScriptWorld& world, GameSceneHostParts parts)
        : world_(world), parts_(std::move(parts)),
          cameraSources_(parts_.input ? std::make_unique<GameCameraSources>(*parts_.input) : nullptr)
    {
    }
    void raiseWorldEvent(int32_t event) override;
    void reportProgress(int32_t stage, float fraction) override;
    int32_t worldCameraMode() const override { return parts_.cameraMode(); }
    int32_t worldCameraKind() const override;
    const VideoSettings& videoSettings() const override { return parts_.video(); }
    TimerHandlerCaller* timerHandlers() const override { return parts_.timers ? parts_.timers() : nullptr; }
    const IniConfig& gameSettings() const override { return parts_.settings(); }
    SceneSoundHost* sounds() const override { return parts_.sounds ? parts_.sounds() : nullptr; }
    // The scenes' dialogs (GameSceneDialogs.cpp): made of their dialog data
    // (refused when the data is invalid), pushed with their scene.
    std::unique_ptr<GameObject> createDialog(const std::string& name, const std::string& dialog,
        const std::string& label, int32_t sceneLink) override;
    bool pushDialog(GameObject& dialog) override;
    bool popDialog(GameObject& dialog, bool unload) override;
    bool dialogPushed(const GameObject& dialog) const override;
    void releaseDialog(GameObject& dialog) override;
    bool dialogLookPoint(GameObject& dialog, PoseMatrix& out, const GameObject& looker) override;
    PathGridDataManager* pathGrids() override { return parts_.pathGrids; }
    WaypointDataManager* waypointSets() override { return parts_.waypointSets; }
    SceneActionDataManager* screenActionData() override { return parts_.screenActions; }
    std::array<float, 16>* skyEffectValues() override { return parts_.viewValues; }
    LightDataManager* lightData() override { return parts_.lightData; }
    int32_t testActionAtCursor() override { return parts_.actionAtCursor ? parts_.actionAtCursor() : -1; }
    CameraPoseSources* cameraPoseSources() override { return cameraSources_.get(); }
    // The input core's virtual cursor.
    void pointerPosition(float& x, float& y) const override;
    std::string cameraMask() const override { return parts_.cameraMask ? parts_.cameraMask() : std::string("auto"); }
    void postScriptSignal(const char* eventName, const char* function) override
    {
        if (parts_.postSignal)
            parts_.postSignal(eventName, function);
    }
    bool postScriptEvent(ScriptEvent& event) override { return parts_.postEvent && parts_.postEvent(event); }
    void setPlayerCamera(bool on, const CurrentTime& time) override
    {
        if (parts_.playerCamera)
            parts_.playerCamera(on, time);
    }
    bool entityPose(const char* object, const char* bone, PoseMatrix& pose) override
    {
        return parts_.entityPose && parts_.entityPose(object, bone, pose);
    }
    StillPictureHost* stillPictures() override { return parts_.stillPictures; }
    AnimationDataManager* animations() override;
    AnimationTrackerMapManager* trackerMaps() override;
    AnimCtrlRulesManager* animationRules() override;
    MorphDataManager* morphs() override;
    ScriptVariable* globalVariables() override;
    std::string pathOf(int32_t slot) const override;
    // Through the game's crowd chooser (GameSceneHostCrowd.cpp).
    bool crowdSequences(Scene& scene, const std::string& group, const std::string& modelName, int32_t textureSet,
        std::string& body, std::string& face) override;
    bool dialogActive() const override { return parts_.dialogActive && parts_.dialogActive(); }
    bool loadingSavedGame() const override { return parts_.loadingSavedGame && parts_.loadingSavedGame(); }

private:
    ScriptWorld& world_;
    GameSceneHostParts parts_;
    std::unique_ptr<GameCameraSources> cameraSources_;
};

} // namespace kv
