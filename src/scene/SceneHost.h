// What a scene asks of the game around it, beyond the world events its
// camera raises: the loading progress its set-up and pushes report, the
// camera mode that tells whether its world runs, the video settings that
// tell whether water reflections are drawn, the game settings it reads its
// light limits from, the sound system its sounds live in, its dialogs and
// its path-grid data. The application implements it; scene code reaches no
// other part of the game.
#pragma once

#include "render/device/VideoSettings.h"
#include "scene/SceneEvents.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace kv {

class ScriptEvent;

class CameraPoseSources;
class CurrentTime;
class GameObject;
class IniConfig;
class LightDataManager;
class PathGridDataManager;
class AnimCtrlRulesManager;
class Scene;
class SceneActionDataManager;
class AnimationDataManager;
class AnimationTrackerMapManager;
class MorphDataManager;
class ScriptVariable;
struct PoseMatrix;
class SceneSoundHost;
class StillPictureHost;
class TimerHandlerCaller;
class WaypointDataManager;

class SceneHost : public SceneEvents {
public:
    // The loading progress stage that keeps the stage and only redraws.
    static constexpr int32_t PROGRESS_REFRESH = 16;
    // The stage of the scene's loading, whose fraction its set-up and push
    // move on.
    static constexpr int32_t PROGRESS_SCENE = 1;

    // The progress display's stage and the fraction within it (PROGRESS_REFRESH
    // keeps both and redraws).
    virtual void reportProgress(int32_t stage, float fraction) = 0;

    // The camera mode in which the world stands still (only sounds and
    // dialogs go on).
    static constexpr int32_t CAMERA_MODE_STILLFRAME = 6;
    // The game's camera mode, Player (12) while the player camera is on.
    virtual int32_t worldCameraMode() const = 0;
    // The camera kind of that mode: what a camera that follows the game mode
    // takes; -1 when the game has none to give.
    virtual int32_t worldCameraKind() const { return -1; }
    virtual const VideoSettings& videoSettings() const = 0;
    // What calls the script handlers of the scene's timers; none calls none.
    virtual TimerHandlerCaller* timerHandlers() const = 0;
    // The game's settings, which the scene reads its render limits from at
    // every push.
    virtual const IniConfig& gameSettings() const = 0;
    // What makes, plays and stops the scene's sounds; without it the scene
    // makes none.
    virtual SceneSoundHost* sounds() const { return nullptr; }

    // Dialogs belong to the story subsystem: a scene keeps their links and
    // reaches them only through these. A new dialog named `name` of the
    // dialog data `dialog` (found or made in the dialog data manager)
    // starting at `label`, for the scene of link `sceneLink`; null when the
    // data is invalid. The scene gives it its slot in the object repository.
    virtual std::unique_ptr<GameObject> createDialog(const std::string&, const std::string&, const std::string&,
        int32_t)
    {
        return nullptr;
    }
    // Pushing and popping answer false when the dialog refuses.
    virtual bool pushDialog(GameObject&) { return true; }
    virtual bool popDialog(GameObject&, bool) { return true; }
    virtual bool dialogPushed(const GameObject&) const { return false; }
    virtual void releaseDialog(GameObject&) {}
    // What `looker` looks at while the dialog runs, written to `out`; false
    // when the dialog names nothing.
    virtual bool dialogLookPoint(GameObject&, PoseMatrix&, const GameObject&) { return false; }
    // The game's view values the current scene's sky writes every frame
    // (depth of field, bloom, fog distances, horizon colour); none: they
    // go nowhere.
    virtual std::array<float, 16>* skyEffectValues() { return nullptr; }
    // The text of the path table's slot `slot` (core/path/PathSlot.h);
    // empty without one.
    virtual std::string pathOf(int32_t /*slot*/) const { return {}; }
    // The path-grid data manager; without one the scene has no path grid.
    virtual PathGridDataManager* pathGrids() { return nullptr; }
    // The game's animations and tracker maps, which its models play and
    // bind by; none without an animation core.
    virtual AnimationDataManager* animations() { return nullptr; }
    virtual AnimationTrackerMapManager* trackerMaps() { return nullptr; }
    // The game's animation rules maps; none without an animation core.
    virtual AnimCtrlRulesManager* animationRules() { return nullptr; }
    // The game's lip-sync tracks, which its speaking models read.
    virtual MorphDataManager* morphs() { return nullptr; }
    // The waypoint data manager the scenes take their waypoint sets from;
    // without one a scene has no static waypoints.
    virtual WaypointDataManager* waypointSets() { return nullptr; }
    // The screen-action data manager; without one a scene has no screens.
    virtual SceneActionDataManager* screenActionData() { return nullptr; }
    // The light data manager whose entries lights are made from; without
    // one, or without an entry of a light's data name, a light has no data
    // and lights nothing.
    virtual LightDataManager* lightData() { return nullptr; }
    // The screen action under the pointer, which the current camera
    // announces in the cursor modes; -1 for none.
    virtual int32_t testActionAtCursor() { return -1; }
    // The pointer control and the input rigs that place the cameras; without
    // them a camera of those kinds stays where it is.
    virtual CameraPoseSources* cameraPoseSources() { return nullptr; }
    // The pointer on the 1024 x 768 virtual screen; its centre without a
    // pointer.
    virtual void pointerPosition(float& x, float& y) const
    {
        x = 512.0f;
        y = 384.0f;
    }
    // The camera mask the scripts set ("auto" while the game starts).
    virtual std::string cameraMask() const { return "auto"; }
    // Queues a call of the global script function `function` without
    // arguments under the event name `eventName`; nowhere without scripts.
    virtual void postScriptSignal(const char* /*eventName*/, const char* /*function*/) {}
    // Queues a script event (its label names it in messages); false without
    // scripts.
    virtual bool postScriptEvent(ScriptEvent& /*event*/) { return false; }
    // Sets or clears the game's player-camera flag, then applies the game
    // camera mode again without a rig reset.
    virtual void setPlayerCamera(bool /*on*/, const CurrentTime& /*time*/) {}
    // The pose of an entity a camera word names ("%camera%", a dialog alias,
    // an object or a waypoint), at `bone` unless it is empty.
    virtual bool entityPose(const char* /*object*/, const char* /*bone*/, PoseMatrix& /*pose*/) { return false; }
    // The still picture of a picture blend; none without a renderer.
    virtual StillPictureHost* stillPictures() { return nullptr; }
    // The root of the global script variables, where scripts describe each
    // scene's ambient sounds, lightmaps and model scales; null when the
    // game has no such store.
    virtual ScriptVariable* globalVariables() { return nullptr; }
    // The body and face sequence texts of an entry of the game's crowd table
    // for `group` in `scene` that fits the model data `modelName` and its
    // texture set; false when none fits or the game keeps no crowd tables.
    virtual bool crowdSequences(Scene& /*scene*/, const std::string& /*group*/,
        const std::string& /*modelName*/, int32_t /*textureSet*/, std::string& /*body*/, std::string& /*face*/)
    {
        return false;
    }

    // Teleport points: whether the current scene's main dialog runs (their
    // refresh waits), and whether a saved game is being read (no camera
    // sees a point then).
    virtual bool dialogActive() const { return false; }
    virtual bool loadingSavedGame() const { return false; }

protected:
    ~SceneHost() = default;
};

} // namespace kv
