// The commands of the game on its current scene, for the world, the dialogs,
// the characters and the script classes of objects, particle effects and
// screen actions: the objects named by link, the finders and creators, the
// main character, waypoints and aims, the sky and light, the screen actions,
// the camera mode and the current camera, the input cameras the world places
// and the sounds. Each refuses (logged) without a scene.
#pragma once

#include "app/GameState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class TimerCore;
struct ActionScreen;
class KvSceneActionData;
class ScreenActionWorld;

class CurrentTime;
class GameObject;
class GameSceneSounds;
class InputCore;
class KvPose;
class KvPose_Model;
class Light;
class Model;
class ModelController;
class ObjectRepository;
class Particle;
class SaveGame;
class Scene;
class CameraCore;
class Sound;
class SoundCore;
class Sprite;
class TimeCore;
class Trigger;
class TriggerStatic;
class WaypointDataInstance;
struct PoseMatrix;
struct Vector3;

// The cores the commands work on.
struct GameCommandCores {
    SaveGame& session;
    ObjectRepository& objects;
    TimeCore& clocks;
    InputCore& input;
    SoundCore& sound;
    GameSceneSounds& sceneSounds;
};

class GameCommands {
public:
    GameCommands(const GameCommandCores& cores, GameProcessState& state) : cores_(cores), state_(state) {}

    // The current scene; none while no scene is current.
    Scene* currentScene();

    // Camera modes: false (logged) for a mode outside 0..12; the current
    // mode again changes nothing. Applying it restarts the current camera
    // and decides whether that camera takes the pointer.
    [[nodiscard]] bool setCameraMode(int32_t mode, const CurrentTime& time);
    bool applyCameraMode(bool restart, const CurrentTime& time);
    // The player-camera flag a camera's blender holds while it plays; the
    // camera mode is applied again, the rigs left as they are.
    void setPlayerCamera(bool on, const CurrentTime& time);
    // The pose of an entity a camera word names, its bone quietly optional:
    // the blender reports a missing bone and drops it.
    bool cameraEntityPose(const char* object, const char* bone, PoseMatrix& pose);
    // The mode the frame draws with: the player's camera wins.
    int32_t frameCameraMode() const;
    // The mode the scripts set, whatever the player camera does over it.
    int32_t gameCameraMode() const { return state_.cameraMode; }
    // The camera kind a camera that follows the game mode takes in `mode`;
    // -1 outside 0..12.
    static int32_t cameraKindOfMode(int32_t mode);
    // The mode a save's screenshot is taken in.
    int32_t screenshotCameraMode() const;
    // At most 127 characters.
    void setCameraMask(const char* mask);
    // The current scene's current camera after selecting `name` (when
    // given); null while loading or without a scene.
    CameraCore* scene_camera(const char* name);
    // Parses the camera command text and plays it on the current camera.
    [[nodiscard]] bool cameraCommands(const char* text, const CurrentTime& time);
    // The current camera's effect; false (logged) without a camera.
    [[nodiscard]] bool cameraEffect(const char* effect);
    // How the pointer is routed for the current camera; -1 without one.
    int32_t cameraRoute();

    // The current scene's physics scene object; null without a scene and,
    // with no physics engine to make one, always.
    GameObject* scene_physicsScene();

    // The main character and its controller; none (silently) without one.
    bool scene_setMainCharacter(Model* model);
    [[nodiscard]] bool setMainCharacter(const char* name);
    Model* scene_getMainCharacter();
    ModelController* scene_getMainController();
    // The new main character takes the role: logged, its controller active.
    bool onMainCharacterSelected();
    // The input cameras follow the new main character; false (logged) when
    // it has no controller.
    bool alignControlToMainCharacter(const CurrentTime& time);

    // Finders, reporting a miss when asked; sprites without a name: the
    // screen's.
    Model* scene_findObject(const char* name, bool report);
    Particle* scene_findParticle(const char* name, bool report);
    Sprite* scene_findSprite(const char* name, bool report);
    // Whether the screen sprite of the current scene lets the object of
    // `link` show: false for a particle effect or model its hidden lists
    // hold; true for every other object and without a screen sprite.
    bool scene_screenSpriteTest(int32_t link);
    Light* scene_findLight(const char* name, bool report);
    KvPose* scene_findWaypointIndex(const char* name);
    // A waypoint of one kind (KVPOSE_*); none (logged) without a scene.
    KvPose* scene_findWaypoint(int32_t kind, const char* name);
    // The dynamic waypoint of that name, else the nearest static one; none
    // (logged without a scene) when the scene has none of that name.
    KvPose* scene_nearestWaypoint(const char* name, const Vector3& position);
    // The screen's name, a model's trigger name ("^" and its name), and the
    // screen switch.
    std::string scene_screenName();
    std::string scene_triggerName(const char* name);
    // The current scene's trigger of that name; none (silently) without a
    // scene or such a trigger.
    Trigger* scene_findTrigger(const char* name);
    // The model trigger of a Model pose in the current scene (see
    // TriggersCore::addModelTrigger); none without a scene.
    TriggerStatic* scene_createModelTrigger(const KvPose_Model& pose);
    // The current scene's waypoint set, loaded on demand; null without a
    // scene or when the set cannot be loaded.
    WaypointDataInstance* scene_waypointsData();
    bool switchScreen();
    // Creators; none without a scene. A 3D particle effect plays once and goes.
    // A model takes the repository slot `requestedLink` when it is above 0.
    Particle* scene_createParticle(const char* name, const char* data, const PoseMatrix& pose);
    Model* scene_createModel(const char* data, const char* name, const PoseMatrix& pose, int32_t createFlags = 0,
        int32_t requestedLink = 0);
    // A light of the light data `data` named `name` at the placement.
    Light* scene_addLight(const char* data, const char* name, const PoseMatrix& placement);
    bool play3dParticle(const char* name, const char* data);
    // The link of the object the main dialog's alias `name` stands for
    // (added for the object of that name when new); 0 without a main
    // dialog or such an object.
    int32_t scene_lookObject(const char* name);
    bool scene_isDialogActive();
    // The request name of the scene's dialog `index` (from 0); "INVALID
    // DIALOG INDEX" outside the list, "NULL DIALOG PTR" for an entry whose
    // dialog is gone, "NULL SCENE PTR" without a scene.
    std::string scene_dialogName(int32_t index);
    // What `looker` (or, without one, a character) looks at in the scene,
    // written to `pose`; false without a scene or a target.
    bool scene_chooseLookTarget(PoseMatrix& pose, const Model* looker);
    // The current scene's timers; null (logged) without a current scene.
    TimerCore* scene_timers();

    // The names of the particles (0), objects (1) or sprites (11); none for
    // another kind or without a scene.
    std::optional<std::vector<std::string>> scene_objectList(int32_t kind);
    int32_t enumObjCount(int32_t kind);
    // "INVALID" (logged) for an index outside the list.
    std::string enumObjName(int32_t kind, int32_t index);
    // The index of the object of that name, -1 when none; kind 14 (the
    // waypoints) gives 0 when one of that name exists.
    int32_t enumObjFind(const char* name, int32_t kind);
    // The pose of "%camera%", an object (or its bone, "model:bone") or a
    // waypoint; false (logged) when there is none.
    [[nodiscard]] bool get_pose(PoseMatrix& out, const char* entity, const char* bone, int32_t flags);
    // Between two entities' poses; one that is not found counts as the origin.
    float distance2object(const char* first, const char* second);

    // The current scene's physics ray over `distance` for the collision
    // `mask`: without a physics engine nothing is hit, so the whole distance.
    float scene_physicsParam(float distance, uint32_t mask) const;

    // Aims, linked models, the physics elements.
    [[nodiscard]] bool catchAim(const char* name);
    [[nodiscard]] bool catchGroundAim(const char* name);
    [[nodiscard]] bool moveAim(const char* name, const char* target, const char* source);
    [[nodiscard]] bool alignAim(const char* name, const char* target);
    // Whether the scene has the aim waypoint of an object ("aim_<name>").
    bool testObjectAim(const char* name);
    [[nodiscard]] bool link_objects(const char* model, const char* master, const char* bone);
    [[nodiscard]] bool unlink_object(const char* model);
    [[nodiscard]] bool setCollisionVisible(const char* element, bool visible);

    // The sky, rain and the light sets.
    [[nodiscard]] bool setLightSet(const char* name, int32_t mode);
    [[nodiscard]] bool setTriggerLightSet(const char* area, const char* lightSet, int32_t mode);
    [[nodiscard]] bool buildRainMap();
    void visible_rain(bool visible);
    bool isSkyVisible();
    void setSkyVisible(bool visible);
    int32_t scene_skyValue();
    [[nodiscard]] bool setSkyLightMode(int32_t mode);
    int32_t skyWeather();
    [[nodiscard]] bool setSkyWeather(int32_t weather);

    // Screen actions of the current scene.
    [[nodiscard]] bool beginActionDraw(bool on);
    [[nodiscard]] bool finishActionDraw();
    [[nodiscard]] bool setScreenCursor(int32_t cursor);
    [[nodiscard]] bool showActionsScreen(bool show);
    // Selects the screen (null clears the selection) and, on success with a
    // name, signals the switch.
    [[nodiscard]] bool selectActionsScreen(const char* name);
    // The current actions screen; none without a scene or a selected screen.
    ActionScreen* currentActionLayer();
    // The current scene's screen-action data, loaded when it is not; none
    // without a scene or data.
    KvSceneActionData* scene_actionsData();
    // The current screen's action under the pointer, the pointer's position
    // on the action grid (a quarter of the virtual screen's); -1 for none.
    // Availability is asked of the action world; without one every action
    // counts as available.
    int32_t testActionAtCursor();
    void setScreenActionWorld(ScreenActionWorld* world) { actionWorld_ = world; }
    // What the current camera's cursor record says: the object it rests on
    // ("none" otherwise), that object's action ("" for none), whether it is
    // inside its area, and the recorded layer's name ("none" otherwise).
    std::string actionModel();
    std::string actionName();
    bool cursorInCurrentArea();
    std::string actionLayer();

    // Commands on single objects by link; a link that names no object (or
    // no model, for the voices) is refused, logged.
    bool teleport(int32_t link, const char* waypoint, float offset);
    // The object shown or hidden; with an element name, that element of a model.
    bool customize(const char* element, int32_t link, bool show);
    bool resetObject(int32_t link);
    bool playObject(int32_t link, bool play);
    // Every particle effect (0), model (1) or sprite (11) of the scene whose
    // name holds `pattern`; false for another kind or without a scene.
    bool setGroupVisibility(int32_t kind, const char* pattern, bool show);
    // The slave follows the master's bone at `offset` (zeros when none);
    // master 0 sets it free.
    bool linkObjects(const PoseMatrix* offset, int32_t slave, int32_t master, const char* bone);
    bool object_voice(int32_t link, const char* voice);
    bool test_voice(int32_t link);
    bool stop_voice(int32_t link);

    // The input core's camera rigs as the world places them.
    [[nodiscard]] bool setCameraPose(const char* waypoint, float scale);
    void setFirstPersonOffset(float x, float y, float z);
    void setFirstPersonDistance(float distance);

    // Global effect sounds and the current scene's sounds.
    bool playEffectSound(const char* alias, float fade);
    bool stopEffectSounds(const char* group);
    bool playPositionalSound(const char* name, const Vector3& position, const char* alias);
    bool scene_playSound(const char* name, const char* alias, int32_t channel);
    int32_t scene_soundCount(int32_t channel);

private:
    // The object of a link; none for 0.
    GameObject* objectOf(int32_t link);
    bool showElement(Model& model, const std::string& name, bool show);
    // The model of a link, or null after "<command>: Can't find model link
    // [%08X] object".
    Model* voiceModel(int32_t link, const char* command);
    // Moves a sound to a waypoint of the current scene.
    bool teleportSound(Sound& sound, const char* waypoint);
    void placeFreeCameraRig(const PoseMatrix& pose, float scale, const CurrentTime& time);
    void resetCharacterCameraRig(const PoseMatrix& facing, const CurrentTime& time);
    Vector3 pointerPosition() const;

    GameCommandCores cores_;
    GameProcessState& state_;
    ScreenActionWorld* actionWorld_ = nullptr;
};

} // namespace kv
