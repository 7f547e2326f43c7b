// A scene: one location of the game, which owns everything placed in it. Its
// models, sprites, particle effects and lights are game objects that the
// object repository owns; the scene keeps their links in lists (never
// pointers), resolves them at every use, and makes and deletes them through
// its create and delete operations. It is set up once (initialize), pushed
// while it is the current scene, popped, and released before it goes.
//
// A scene is built on the scene data entry of its name (.ms4): set up, it
// takes its default light sets ("<scene>_default" for every time of day),
// its camera "default", which looks at the origin, and the data's models
// and sprites; pushed, it registers with the entry (whose render context
// then queues its sky) and draws each model of a model file through its
// resource's render context: the model "cube" turned by the game clock;
// where some drawn model casts shadows and some receives them, the scene
// also makes its point light "light" as an object, which shows them. It
// keeps the clock stamp the session gives it.
//
// A scene without data is a debug scene: set up, it gets its light sets and
// its camera "default" and no objects; pushed, it registers with its entry
// and pushes nothing else.
//
// What every scene has until its data says otherwise: a clear sky at day, no
// rain map, no physics model and no dialog, and the screen actions "screen"
// with the screen "main" of the layers "background" (the whole grid) and
// "door" (its middle), selected. The model data it knows: "cube" with the
// bone "top" half a unit above its origin, the action "look" and the element
// "body"; "lamp" with the elements "glass" (reflecting) and "frame"; the
// water "sea". A saved game's records make its objects again instead of its
// data. It has no particle effects of its own.
//
// Its static waypoints are the waypoint set of its name (.wp) in the game's
// waypoint data manager; scripts add dynamic waypoints (aims), which are
// found before the static ones of the same name.
#pragma once

#include "core/object/GameObject.h"
#include "core/volume/IntersectionOBBox.h"
#include "platform/gfx/GfxTypes.h"
#include "render/pass/RenderScene.h"
#include "render/pass/element/ElementLight.h"
#include "scene/PathGridBlocking.h"
#include "ui/SceneActionInstance.h"
#include "scene/SceneContext.h"
#include "scene/CameraCore.h"
#include "scene/GroundPick.h"
#include "scene/SceneCameraHost.h"
#include "scene/SceneKeptRecords.h"
#include "scene/pvs/ScenePVS.h"
#include "scene/SceneLightEnvironment.h"
#include "scene/SceneLightSets.h"
#include "scene/SceneObjectLists.h"
#include "scene/SceneRecordHost.h"
#include "scene/SceneSky.h"
#include "scene/kinds/RainCells.h"
#include "scene/rain/SceneRain.h"
#include "scene/pose/KvPosePoint.h"
#include "scene/trigger/TriggersCore.h"
#include "scene/waypoint/WaypointDataRef.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class IniConfig;
class Light;
class LightSetLibrary;
class Model;
class ModelProperty;
class KvSceneDataInstance;
class ObjectRepository;
class Particle;
class PhysicsModel;
class Sprite;
struct TeleportPoints;
class SceneParticleHost;
class SceneModelHost;
class SceneSpriteHost;
class SceneHost;
class SceneSoundHost;
class SceneShadows;
class SceneShadowWorld;
class TimerCore;
class RenderCore;
class ResourceEntry;
class KvModelDefault;
class ScriptVariable;
struct AmbientEntry;
class SceneDataRegistry;
struct LightSet;
struct SceneModelRecord;
struct SceneSpriteRecord;

class Scene final : public RenderScene, public GameObject, public ContextScene, private SceneRecordHost {
public:
    static constexpr const char* DEFAULT_CAMERA = "default";
    // The debug models: the cube, which turns with the game clock, and the
    // water under it.
    static constexpr const char* CUBE_MODEL = "cube";
    static constexpr const char* SEA_MODEL = "sea";
    // Seconds of game time for one turn of the cube.
    static constexpr double CUBE_TURN_SECONDS = 8.0;

    // The scene's point light, as an object, where drawn models cast and
    // receive shadows and the scene has no light of its own for them.
    static constexpr const char* SCENE_LIGHT_NAME = "light";
    static constexpr const char* DEFAULT_LIGHT_SET = "_default";
    static constexpr const char* SCREEN_SPRITE = "screen";
    // Light-set modes: the four times of day, and the sky's current one.
    static constexpr int32_t LIGHT_MODE_OF_SKY = 5;
    // Flag byte: the scene's lighting changed and must be worked out again.
    static constexpr uint8_t FLAG_LIGHT_STATE_DIRTY = 0x70;
    // sceneFlags: the lighting changed (light sets to apply again, objects
    // to relight; always set together), pushed, and a render update pending
    // after the set-up.
    static constexpr uint32_t SCENE_LIGHTING_CHANGED = 0x00700000u;
    static constexpr uint32_t SCENE_PUSHED = 0x00800000u;
    // Debug display: the registered shadow receivers, and the path grid's
    // debug models, are drawn.
    static constexpr uint32_t SCENE_SHOW_SHADOW_RECEIVERS = 0x00000200u;
    static constexpr uint32_t SCENE_SHOW_PATH_GRID = 0x00000800u;
    static constexpr uint32_t SCENE_RENDER_UPDATE_PENDING = 0x20000000u;
    // Every scheduled task due in every call until the end of the next
    // simulate: set when the scene is read from a saved game.
    static constexpr uint32_t SCENE_FORCE_DUE = 0x40000000u;

    // Without a renderer the scene has no render models; without a host it
    // raises no events and reports no progress; without a repository it can
    // make no objects (they would have no links).
    explicit Scene(std::string name, RenderCore* render = nullptr, SceneHost* host = nullptr,
        ObjectRepository* objects = nullptr);
    // Reports each list that release() should have emptied (" Scene [%s]
    // required call release() before destructor (models)", ...) and leaves
    // the objects to the repository that owns them.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene data entry of the scene's name (null for none) and the
    // registry its pushes go through (null: pushes register nowhere). Given
    // before the set-up.
    void setSceneData(ResourceEntry* entry, SceneDataRegistry* registry);
    ResourceEntry* sceneData() const { return sceneData_; }
    // A scene without loadable data: the entry is missing or marked as a
    // debug scene.
    bool isDebugScene() const;
    // The scene data's placements: the model or sprite of the record made
    // (or, with `reuse`, one of its name placed again). False, logged with
    // the critical banner, when it cannot be made.
    bool placeSceneModel(const SceneModelRecord& record, bool reuse);
    bool placeSceneSprite(const SceneSpriteRecord& record, bool reuse);

    // What the scene data entry's render context asks of the scene.
    const char* resourceOwnerName() const override { return GameObject::name().c_str(); }
    bool skyHidden() const override { return sky_.hidden(); }
    // The dome around the view's camera, through the fixed pipeline at
    // details 0.
    void drawSky(const FrameView& view) override;
    // The rain (SceneWeatherRain.cpp): queued at its draw order, nothing at
    // low detail; drawn through the scene's current camera.
    bool hasRain() const override { return rain_ != nullptr; }
    int32_t rainDrawKey(int32_t& list) const override;
    void drawRain(const FrameView& view) override;

    int32_t type() const override { return OBJECT_SCENE; }
    int32_t sceneIndex() const override { return 0; }
    // The scene's saved record (see SceneRecord): flags, light sets and
    // areas, placement, cameras, its members' records and the links of its
    // lists. Reading replaces all of them: the cameras, the dynamic
    // waypoints (as many nameless points at the all-zero placement) and the
    // lists come from the record, the scene counts as not pushed, and its
    // first simulate runs every scheduled task. A light-set slot the library
    // had no light set for is written empty; a light-set name the library
    // does not know refuses the record ("Fail to restore lightset links for
    // light areas", -1); so does a current camera outside the saved ones.
    // Bytes moved, or the first negative result.
    [[nodiscard]] int32_t write(DataStream& out) const override;
    [[nodiscard]] int32_t read(DataStream& in) override;
    // Takes the placement, selects the default light sets, "<scene>_default"
    // for every time of day ("Can't initialize scene [%s]: light sets not
    // initialized", false, when the library lacks it), makes the camera
    // "default" the current one, and makes the scene data's lights, models
    // and sprites ("Scene lights created", ...); a debug scene makes none.
    bool initialize(const PoseMatrix& pose = PoseMatrix::identity());
    // Registers the scene with its scene data entry ("Can't push scene data
    // [%s]" when refused, a locked render queue among the reasons), makes it
    // ready to be drawn and pushes its sounds, lights, models, sprites,
    // particle effects and dialogs; a failure is logged ("Can't push scene
    // sounds", "Can't push scene dialogs", ...), the rest still pushed, and
    // the result false. "Can't push scene [%s]: Already on stack" for a second push;
    // "Can't load scene source data [%s]" when the data cannot be read (the
    // scene stays registered). A debug scene stops, true, once registered.
    bool push();
    // Reverses push ("Can't pop scene [%s]: push first" when not pushed,
    // "Can't pop scene data [%s]" when the entry refuses); `unload` goes to
    // the models and particle effects. Its dialogs and sounds come off the
    // stack with it.
    bool pop(bool unload = false);
    bool pushed() const { return (sceneFlags & SCENE_PUSHED) != 0; }
    // Pops the scene when pushed, deletes every object of its lists, its
    // cameras (no current camera after it) and its light areas. Always true.
    bool release();
    const PoseMatrix& pose() const { return pose_; }
    int32_t cameraCount() const { return static_cast<int32_t>(cameras_.size()); }
    int32_t currentCameraIndex() const { return currentCamera_; }
    uint32_t sceneFlags = 0;

    // The projected shadows of the scene's models. A scene shown by a
    // renderer casts the cube's shadow from its light onto the water.
    SceneShadows* shadows() override { return shadows_.get(); }
    // The light sets whose soft-shadow values the shadows' blur takes.
    void setLightSets(LightSetLibrary* lightSets);
    // A light of the light data `data` named `name`, at the placement when
    // one is given (else where the scene data places a light of that name),
    // registered under `requestedLink` (0 for a free one) and pushed when
    // the scene is pushed unless `doNotPush`. Null for a name already used
    // ("Can't add light [%s] to scene [%s]: Name already used") and for a
    // light that cannot be made ("Can't add light [%s] to scene [%s]").
    Light* addLight(const std::string& data, const std::string& name, const PoseMatrix* placement = nullptr,
        bool doNotPush = false, int32_t requestedLink = 0);
    // A light for each light record of the scene data, in file order: data
    // and name "<scene>.<id>", where the record places it, pushed with the
    // scene. "Can't initialize scene [%s] lights: Allocate scene data first"
    // when the data cannot be read; false when a light cannot be added (the
    // others still are).
    bool createSceneLights();
    // "Can't delete light [%s] from scene [%s]: Light not found" for a light
    // not in the list.
    bool deleteLight(Light* light);
    Light* findLight(const std::string& name);
    int32_t lightCount() const { return lists_.lights.size(); }
    // The light of an entry; null when the entry does not resolve.
    Light* lightAt(int32_t index) const;
    const std::vector<GameObjectLink>& lightLinks() const { return lists_.lights.links(); }
    // The lights a model at `point` using `lightSet` takes, in list order:
    // pushed, bound to that very set (a null set matches none) and, when
    // they have a volume, reaching the point. Gathering stops with true as
    // soon as `out` holds more than twice the first detail level's limit;
    // false when the list ends first.
    bool collectModelLights(const Vector3& point, const LightSet* lightSet, std::vector<GameObjectLink>& out) const;
    // The same for a model element's world box: a light with a volume must
    // touch the box.
    bool collectModelLights(const IntersectionOBBox& box, const LightSet* lightSet,
        std::vector<GameObjectLink>& out) const;
    // The lights a model may take at each detail level: the keys
    // "lodLightsLimits[0]" to "[2]" of section "render", 3 for a missing
    // key. Read again at every push.
    void readLodLightLimits(const IniConfig& settings);
    static constexpr int32_t LOD_LIGHT_LIMIT_COUNT = 3;
    static constexpr int32_t DEFAULT_LOD_LIGHT_LIMIT = 3;
    const std::array<int32_t, LOD_LIGHT_LIMIT_COUNT>& lodLightLimits() const { return lodLightLimits_; }
    // A model of the scene made a shadow caster or receiver, or no longer one.
    void setShadowCaster(Model& model, bool on);
    void setShadowReceiver(Model& model, bool on);
    // "Can't find camera with name [%s] (scene [%s])" for an unknown name.
    bool selectCamera(const std::string& name);

    const RenderCamera* currentCamera() const override;
    CameraCore* currentSceneCamera();
    const CameraCore* currentSceneCamera() const;
    // The model of link `link` and its action item `item` as a world point;
    // false when there is no such model or item.
    bool actionItemPoint(GameObjectLink link, int32_t item, Vector3& point) const;
    // The model whose action item the current camera last announced, and
    // the item; null for none.
    const Model* announcedActionModel(int32_t& item) const;
    // The frame's calls (the scene's own phase flags are not used):
    // simulate and update once per fixed sub-step, frameUpdate once a
    // frame, renderUpdate before drawing. Each hands the same operation to
    // the objects of its lists, free objects before those that follow a
    // parent, with their lists' phase flags; while the world stands still
    // (Stillframe) only sounds and dialogs take theirs. simulate advances
    // the schedules and refreshes the shadows; update moves the current
    // camera (its action events, then the models' action items offered to
    // it). Always true, but renderUpdate gives the
    // result of the relight it makes when the lighting changed.
    bool simulate(const CurrentTime& time, int32_t phaseFlags) override;
    bool update(const CurrentTime& time, int32_t phaseFlags) override;
    bool frameUpdate(const CurrentTime& time, int32_t phaseFlags) override;
    // The sky's drift and the effect values it hands to the game, every
    // frame and in every camera mode.
    void updateSky(const CurrentTime& time);
    bool renderUpdate(const CurrentTime& time, int32_t phaseFlags) override;
    // The renderer's call before it draws the scene.
    void renderUpdate(const CurrentTime& time) override;
    // The save screenshot's still shot through the current camera: the
    // default field of view at its pose, its near box and visibility.
    void prepareCameraShot(const CurrentTime& time) override;
    // The current camera shows the 2D screen's sprite (CK_SCREEN).
    bool showsScreen() const override;
    // The current camera's views outside the frame.
    bool beginMirrorView(const std::array<float, 3>& point, const std::array<float, 3>& normal,
        const CurrentTime& time, platform::GfxPlane& clip) override;
    void endMirrorView(const CurrentTime& time) override;
    bool renderView(RenderViewDrawer& drawer, int32_t kind, const CurrentTime& time) override;
    // Everything but Stillframe runs the world; without a host it runs.
    bool worldRuns() const;
    // The frame's first call: the scene's timers move on, with no world
    // time while the world stands still (they count game or real time, so
    // they go on all the same). Always true.
    bool updateTimers(const CurrentTime& time);
    // The scene's own script timers.
    TimerCore& timers() { return *timers_; }
    using GameObject::update;
    // The renderer made its device data again: every model of the list is
    // marked for a refresh of its own (FLAG_DEVICE_REFRESH).
    void invalidateModels() override;

    // The objects (models), sprites and particle effects, made in the
    // object repository under `requestedLink` (0 for a free slot) and kept
    // here by link; the debug scene has no particle effects. Making one
    // refuses a name already used in its list ("Object with name [%s]
    // already exist in scene [%s]", "Sprite with name [%s] already exist in
    // scene [%s]", "Particle with name [%s] already exist: Name can't be
    // duplicated"), an object the repository gives no slot ("Cannot create
    // model instance [%s] ( model data [%s]) in scene [%s]", ...) and one
    // that cannot take its placement (not finite): "----...CRITICAL SCENE
    // ERROR...----" and the kind's message, and the object is deleted again.
    // A made object is pushed at once while the scene is pushed (a model
    // when active, a particle effect when shown). Null on refusal.
    //
    // A model of the model data every scene knows (the data "cube" with its
    // bone, action and element, "lamp" with its elements, "sea"). The create
    // options go to Model::create unchanged (Model::CREATE_CLEAR_RULES,
    // Model::CREATE_HIDDEN). The settings of the placing pose, when it has
    // any, are applied before the model is pushed, which starts their rule.
    Model* createModel(const std::string& data, const std::string& name, const PoseMatrix& placement,
        uint32_t createOptions = 0, int32_t requestedLink = 0, const ModelProperty* settings = nullptr);
    // A model of the data for a saved game's object record, whose reading
    // restores the instance name.
    Model* restoreModel(const std::string& data, int32_t requestedLink);
    Sprite* createSprite(const std::string& data, const std::string& name, const PoseMatrix& placement,
        int32_t requestedLink = 0);
    // Without an instance name the effect is named "auto_particle_" and
    // eight hexadecimal digits and no duplicate test is made ("NULL" in the
    // messages). The effect is built from its data, scaled by `scale` on
    // every axis, and pushed while shown in a pushed scene; one made under a
    // requested link (for a saved record) is only placed.
    Particle* createParticle(const std::string& data, const char* name, float scale, const PoseMatrix& placement,
        int32_t requestedLink = 0);
    // Deleting an object of the list: its entry goes (the last entry takes
    // its place), the object is popped when pushed and deleted. "Can't find
    // model object [%s] in scene [%s]" (sprites too) and "Can't find
    // particle object [%s] in scene [%s]" for one not in the list.
    bool deleteModel(Model* model);
    bool deleteSprite(Sprite* sprite);
    bool deleteParticle(Particle* particle);

    // The first object of the name (byte for byte) from the entry *index
    // on (0 without an index), entries that do not resolve passed over.
    // *index gets the entry found, -1 when none is: the entry plus one goes
    // on to the next object of that name. The string forms start at 0.
    Model* findModel(const char* name, int32_t* index);
    Sprite* findSprite(const char* name, int32_t* index);
    Particle* findParticle(const char* name, int32_t* index);
    GameObject* findGrid(const char* name, int32_t* index);
    Model* findModel(const std::string& name) { return findModel(name.c_str(), nullptr); }
    Sprite* findSprite(const std::string& name) { return findSprite(name.c_str(), nullptr); }
    Particle* findParticle(const std::string& name) { return findParticle(name.c_str(), nullptr); }
    int32_t modelCount() const { return lists_.models.size(); }
    int32_t spriteCount() const { return lists_.sprites.size(); }
    int32_t particleCount() const { return lists_.particles.size(); }
    // The object of an entry; null when the entry does not resolve.
    Model* modelAt(int32_t index) const;
    Sprite* spriteAt(int32_t index) const;
    Particle* particleAt(int32_t index) const;
    const std::vector<GameObjectLink>& modelLinks() const { return lists_.models.links(); }
    const std::vector<GameObjectLink>& spriteLinks() const { return lists_.sprites.links(); }
    // What the scene's sprites push through (made at the first use).
    SceneSpriteHost& spriteHost();
    // What the scene's particles push through and ask of the game (made at
    // the first use).
    SceneParticleHost& particleHost();
    // What the scene's models make their particles, lights, light sets and
    // shadow registrations through (made at the first use).
    SceneModelHost& modelHost();
    const std::vector<GameObjectLink>& particleLinks() const { return lists_.particles.links(); }
    // Every shown sprite into or out of the 2D layer, each once; an entry
    // that does not resolve is logged ("Sprite %i in scene [%s] has NULL
    // ptr", "POP: Sprite [%i] in scene [%s] has NULL ptr") and gives false.
    bool pushSprites();
    bool popSprites();
    int32_t pushedSpriteCount() const;

    // The scene's waypoint set: the reference made at construction from
    // the entry of the scene's name in the host's waypoint data manager;
    // null without one (then no static waypoint is found).
    WaypointDataRef* waypointSet() const { return waypointSet_.get(); }
    // The dynamic waypoint of that name, made at the identity (the name cut
    // to 127 characters) when there is none; a null or empty name is
    // refused (logged, null).
    KvPose_Point* dynamicWaypoint(const char* name);
    // The dynamic waypoint of that name, else the static one of any kind;
    // with `report` a miss logs "Can't find [Model] with name [%s]".
    KvPose* findWaypoint(const char* name, bool report = false);
    // Of one kind: KVPOSE_POINT and KVPOSE_ANY also find dynamic ones; the
    // set's search ignores the kind, which only names its report.
    KvPose* findWaypointOfKind(int32_t kind, const char* name, bool report = false);
    // The dynamic waypoint of that name, else the static point or model
    // waypoint whose name begins with `name` nearest to `position`.
    KvPose* findNearestWaypoint(const char* name, const Vector3& position);
    // Moves the dynamic waypoint `name` (made at the identity when new) to
    // face `target` from `source` (the main character, else the origin, when
    // empty): "+" and "-" before the target name step 0.5 towards or away
    // from it, "~" turns the waypoint round. A name of a static waypoint logs
    // "Can't create dynamic waypoint [%s]: Already used in static waypoints";
    // false also when an entity is missing or the two share a place.
    [[nodiscard]] bool alignAim(const std::string& name, const std::string& target, const std::string& source);
    // Makes the dynamic waypoint `name` for the point a pick under the
    // pointer yields. Picking is a physics scene's job and none exists, so
    // it yields nothing: false, the waypoint made at the identity when new.
    [[nodiscard]] bool catchAim(const std::string& name);
    // Makes the dynamic waypoint `name` on the walkable ground under the
    // pointer: the centre of the path-grid cell the pointer shows (on
    // blocked ground, of the walkable cell nearest to the point within
    // 1.5), facing away from the main character, and true; false (the
    // waypoint made at the identity when new, else left where it was) when
    // the pointer shows no ground or none walkable that near. What a
    // click-to-walk game sends its character to.
    [[nodiscard]] bool catchGroundAim(const std::string& name);
    // The scene point under the pointer: the current camera's ray through
    // the pointer onto the floors of the path grid. A physics scene, where
    // one exists, is what a pick would ask, and it yields nothing; the grid
    // answers only without one. False without a camera, a grid or a floor
    // under the pointer.
    bool pickUnderPointer(Vector3& point);
    // The same with the cell met and whether it is walkable.
    bool pickGroundUnderPointer(GroundHit& hit);
    // A grid object of the scene's path-grid data appended to the grids;
    // null (logged) for a name taken or a grid that cannot be made.
    GameObject* createGrid(const char* name);
    // The centre of the passable path-grid cell under `position` when it
    // lies inside a 7 x 7 block of passable, linked cells; false otherwise.
    bool findGridNode(Vector3& position);
    // The distance from the point to the first camera; 0.0 without cameras.
    float distanceToCamera(const Vector3& point) const;

    // The default light set of a time of day, of a trigger's area (placed on
    // the trigger waypoint) or of a screen's camera area. False (logged) for
    // a light set the library does not know ("Can't set default scene
    // lightset to [%s]: LightSet not found", "Can't set area scene lightset
    // to [%s]: LightSet not found", "Can't set camera [%s] scene lightset to
    // [%s]: LightSet not found"); the name is kept all the same.
    [[nodiscard]] bool setDefaultLightSet(const std::string& name, int32_t mode);
    [[nodiscard]] bool setAreaLightSet(const std::string& waypoint, int32_t mode, const std::string& name);
    [[nodiscard]] bool setCameraLightSet(const std::string& screen, int32_t mode, const std::string& name);
    int32_t lightAreaCount() const { return lightSets_.areaCount(); }
    // The light set a model at `point` takes for the mode: in the 2D camera
    // mode the camera area of the current screen, else the first area whose
    // box holds the point, else the default (see SceneLightSets).
    LightSet* modelLightSet(const Vector3& point, int32_t mode) const;
    // The game camera mode of 2D screens.
    static constexpr int32_t CAMERA_MODE_2D = 9;
    // The default light set of each time of day, and the light areas.
    SceneLightSets& lightSets() { return lightSets_; }
    const SceneLightSets& lightSets() const { return lightSets_; }
    int32_t dynamicWaypointCount() const { return static_cast<int32_t>(dynamicWaypoints_.size()); }
    const KvPose_Point& dynamicWaypointAt(int32_t index) const { return *dynamicWaypoints_[static_cast<size_t>(index)]; }
    // The light set named for a time of day by default or in an area; "" when
    // none is named.
    std::string lightSet(int32_t mode = 1) const;
    std::string areaLightSet(const std::string& area, int32_t mode) const;
    // The light sets applied again and the models and particle effects
    // relit, as the lighting-changed bits ask; false when relighting one
    // failed.
    bool relight() override;

    // The sky record; showing and hiding it (the sky's dome and data go with it).
    const SceneSky& sky() const { return sky_; }
    // The sky data entry of the scene's name; given once, before the push.
    void setSkyData(ResourceEntry* entry) { sky_.attach(entry); }
    void setSkyVisible(bool visible);
    void setSkyWeather(int32_t weather) { sky_.weather = weather; }
    void setSkyLightMode(int32_t mode) { sky_.timeOfDay = mode; }
    // The lightmaps of the current weather and time of day onto the models:
    // each child of "lightmap.lm_<scene>.<time of day>.<weather>" names a
    // model and gives its texture set (the number's integer part). A child
    // naming no model logs "Lightmap update: Can't find lightmap object
    // [%s]: object not exist <<setup.%s>>" and the others still apply.
    // False without that variable (or without the store, logged).
    bool applyLightmaps();
    // The model scales of "scale.<scene>" (a child a model, in lower case):
    // its number in the 2D camera mode, 1 in every other mode. A model
    // whose scale differs takes the new one and is placed again. Run when a
    // camera of the scene restarts.
    void applyModelScales();
    // The automatic ambient sounds ("auto#amb@snd=" and the entry's name)
    // made to match what the script variables want for the camera's sound
    // area (the sounds of "sounds.ambient.3d.ambient_<scene>[#<weather>_
    // <time of day>].<area>.default") and, in the 2D camera mode, for the
    // shown elements of the shown sprites ("sounds.ambient.sprite.ambient_
    // <scene>...<sprite>.<element>"): a wanted sound that plays goes on, a
    // new one fades in over a second (at once on the effect channel), one no
    // longer wanted fades out over a second and goes. Nothing is wanted in
    // Stillframe. The first step of every update.
    void updateAmbientSounds();
    // The sound area of the current camera: the "sound:" volume of the
    // waypoint set that holds the camera lowest above its floor (of equal
    // ones the later in name order), "default" in none, "" in the 2D camera
    // mode. Saved with the scene.
    void chooseAmbientArea();
    const std::string& ambientAreaName() const { return kept_.ambientAreaName; }
    // The scene's physics scene, as its record keeps it: without a physics
    // engine no physics scene is made, so it never names a live one.
    GameObjectLink physicsSceneLink() const { return kept_.physicsScene; }
    // The random background characters of the waypoint set drawn again:
    // those in view too with `includeVisible`, new ones too with `all`.
    void recreateRandomNpcs(bool includeVisible = false, bool all = false);
    // The scene's rain map computed from its models seen from above and
    // offered as its ".raindata" (refused: the engine writes no data
    // files). False (logged) without the rain map's ".rain" header
    // ("Can't generate rain map [%s]: Create rain map setup file first"),
    // and when a step of the generation fails.
    [[nodiscard]] bool generateRainMap();
    // "<<Show Rain>>" or "<<Hide Rain>>"; showing makes the rain of the
    // scene's rain map when there is none ("Can't show rain: Create rain for
    // scene first", false, when it cannot be made); hiding releases and
    // destroys it. Hiding without rain is true at once.
    bool showRain(bool show);
    // The rain of the rain map named after the scene, not shown; "Can't
    // create rain map: already exist for scene [%s]" when there is one,
    // "Required rain map for scene [%s]" (false) when it cannot be made.
    bool createRain();
    // The rain popped when pushed, then destroyed.
    void releaseRain();
    SceneRain* rain() const { return rain_.get(); }
    bool rainVisible() const;
    // The rain's settings, read from the game's settings when the rain is made.
    const RainSettings& rainSettings() const { return rainSettings_; }
    // The box around every model's bounds; without one, low stays at
    // 10000 and high at -10000 on every axis.
    void modelBounds(Vector3& low, Vector3& high) const;

    // The main character (null for none); the previous one gives up the role.
    void setMainCharacter(Model* model);
    Model* mainCharacter() const;

    // The scene's physics model, which its subsystem owns and attaches;
    // none in a debug scene.
    PhysicsModel* physicsModel = nullptr;

    // Dialogs (made and reached through the host), models by relation, the
    // focus target and the path grid.
    //
    // A dialog of the request "dialog.label", pushed at once while the scene
    // is pushed; with `main` it becomes the main dialog. Null, logged, while
    // a main dialog exists ("Can't create new main scene dialog: Delete old
    // main scene dialog first"), for a request already in the scene
    // ("Dialog with name [%s] already exist in scene [%s]"), for a request
    // of another form ("Can't validate dialog name") and when the dialog
    // cannot be made ("Cannot create dialog instance [%s] (in scene [%s]").
    GameObject* createDialog(const std::string& request, bool main);
    // The first dialog of that (request) name; null for none.
    GameObject* findDialog(const std::string& name) const;
    // The dialog popped, released and deleted (no longer main); false for
    // none of that name ("delDialog(): Can't find dialog object [%s] in
    // scene [%s]").
    bool delDialog(const std::string& name);
    int32_t dialogCount() const { return lists_.dialogs.size(); }
    // The dialog of an entry; null when the entry does not resolve.
    GameObject* dialogAt(int32_t index) const;
    // The main dialog; null when there is none or it is gone.
    GameObject* mainDialog() const;
    // The first other model that follows `parent`; a null parent is
    // reported ("Memory broken in GameObject index access") and finds none.
    Model* findLinkedModel(const GameObject* parent) const;
    // The nearest other model with a root skeleton in view (the first of
    // equal distances); null for none.
    Model* findNearestModel(const Model& model) const;
    // What a character looks at, for the camera's focus: the main dialog's
    // choice when there is one and a looker is given; else, outside the "3d"
    // camera mode, the head of a look-target model in front of the first
    // camera, within dof_maximum_focus_aim_distance, preferring heads at
    // least dof_maximum_focus_angle above the view's side and then the
    // deepest. False, with `out` untouched, when there is none.
    bool findLookTarget(PoseMatrix& out, const Model* looker) const;
    // The path-grid data "grid_" + the scene's name, found or made; the
    // first call after a saved game was read lets go of its loaded data
    // once. Null without a path-grid data manager.
    ResourceEntry* pathGridData();
    // Once every grid_update_period seconds of world time (the first one
    // period after the first call): the cells that bodies no longer cover
    // are released. Nothing reports covered cells yet, so only cells
    // blocked before are released. Always true.
    bool updateGridBlocking(const CurrentTime& time);
    // "Can't find grid object [%s] in scene [%s]" for one not in the list.
    bool deleteGrid(GameObject* grid);
    const PathGridBlocking& gridBlocking() const { return gridBlocking_; }

    // Teleport points (SceneTeleportPoints.cpp): refreshed around a visible,
    // pushed main character each frame the world runs and no dialog is
    // active; the free point is the first usable one the current camera
    // does not see.
    bool refreshTeleportPoints(const CurrentTime& time);
    bool findFreeTeleportPoint(PoseMatrix& out) const;
    TeleportPoints& teleportPoints();

    // The scene's screen actions: its reference to the screen-action data
    // named after the scene, and the selected screen. Made with the scene,
    // pushed, popped and saved with it.
    SceneActionInstance& actions() { return *actions_; }
    const SceneActionInstance& actions() const { return *actions_; }
    // The name of the scene's 2D screen, the sprite the screen camera takes
    // its pose from: the selected screen's name when a sprite bears it, else
    // the first sprite's, else the selected screen's name still ("screen"
    // while none is selected).
    std::string screenName() const;
    // The scene's triggers: pushed, popped, saved and released with it.
    TriggersCore& triggers() { return triggers_; }
    const TriggersCore& triggers() const { return triggers_; }
    // The visibility areas, portals and registrations the cameras walk.
    ScenePVS& visibility() { return pvs_; }
    const ScenePVS& visibility() const { return pvs_; }

    // Game time at the end of the last loading phase, and of the last change
    // of the light mode.
    double clockStamp = 0.0;
    // World time at which the scene's random characters were last chosen
    // again; -1 before the first time.
    double lastNpcRandomization = -1.0;
    uint8_t flagByte = 0;

    // The scene's sounds, a list for each channel (0 "effect", 1 "voice", 2
    // "ambient", 3 "ambient_loop", 4 "music"), made by the sound system its
    // host gives (none: the scene makes no sounds) and kept in the object
    // repository, which saves them. A channel outside 0..4 logs "INVALID
    // SOUND INDEX".
    static constexpr const char* AUTO_SOUND_NAME = "auto-sound-id";
    // A new sound of the channel from the source (alias or file name), made
    // with `flags` and the scene-sound flag, and appended to the channel's
    // list; not pushed. A null name makes "auto-sound-id" without a
    // duplicate test; a name already in the channel is refused ("Scene
    // sound [%s] already exist in scene [%s]"). Null when none was made.
    GameObject* addSound(const char* name, int32_t channel, uint32_t flags, const std::string& source);
    // The position of the first sound of that name in the channel's list;
    // -1 for none (a null or empty name never matches).
    int32_t findSound(int32_t channel, const char* name) const;
    // The sound at a position of the channel's list; null outside the list
    // or for an entry that does not resolve.
    GameObject* sound(int32_t channel, int32_t position) const;
    // The entries of the channel's list; -1 for a channel outside 0..4.
    int32_t soundCount(int32_t channel) const;
    // Stops (onStop heard), releases and deletes the sound of that name. A
    // missing one is no failure while sounds cannot be heard; otherwise
    // "Can't find scene sound [%s]: Sound Delete failed" and false.
    bool deleteSound(int32_t channel, const char* name);
    // The same by position (`name` for the messages): "Can't delete NULL
    // scene sound %i" for an entry that does not resolve; a sound inside one
    // of its own handlers is refused ("Sound [%s] try to delete self from
    // our event handler"). The entry goes, the last one taking its place.
    bool deleteSoundAt(int32_t channel, int32_t position, const std::string& name);
    // After a saved game is read: every sound that was playing when it was
    // saved starts again (through its envelope when that runs). An entry
    // that does not resolve ends it: "The [%s] sound [%i] in scene [%s] has
    // NULL ptr", false.
    bool restoreSounds(const CurrentTime& time);
    // Every playing sound's volume applied again; false when one failed.
    // With `skip` nothing is done (true).
    bool updateSoundVolumes(bool skip = false);
    // Every sound of the scene stops and goes, each playing one heard
    // stopping by the scripts (their event block lifted meanwhile, the events
    // a handler queued run after each stop), as when the sound system
    // deletes all its sounds. Always true.
    bool releaseSounds();

private:
    // The sound system of the host; null without one.
    SceneSoundHost* soundHost() const;
    // The global script variables of the host; null (logged as a missing
    // variable of `path`) when the host has none, quietly without a host.
    ScriptVariable* globalVariables(const std::string& path) const;
    // The sounds described by the variable of `prefix` + scene name (with
    // "#<weather>_<time of day>" first) + "." + area + "." + group, added to
    // `wanted`; false when neither variable has a text. `fresh` tells whether
    // single one-off sounds may start, and is false afterwards.
    bool collectAmbientEntries(std::vector<AmbientEntry>& wanted, const std::string& prefix,
        const std::string& area, const std::string& group, bool& fresh);
    // Update's sweep: every sound that asks to be deleted leaves its list.
    void deletePendingSounds();
    // The lights of collectModelLights whose volume `reaches` says yes to.
    bool collectModelLightsWhere(const LightSet* lightSet, std::vector<GameObjectLink>& out,
        const std::function<bool(const Intersection&)>& reaches) const;
    // Resolves its modes against the sky and marks the lighting changed.
    friend class SceneLightSets;
    friend class SceneLightEnvironment;
    friend class SceneModelHost;

    // The object of a link when it is of that kind; null otherwise.
    template <class T>
    T* resolveAs(GameObjectLink link, int32_t kind) const;
    GameObject* resolveKind(GameObjectLink link, int32_t kind) const;
    // Removes the entry that resolves to `object`; false when none does.
    static bool removeEntry(SceneObjectList& list, const GameObject* object);
    // An object of the list has the name. Entries whose objects are not
    // made (yet) are passed over without a word: a saved game's lists name
    // objects that are made again after their scene.
    bool nameTaken(const SceneObjectList& list, int32_t kind, const std::string& name) const;
    void reportProgress(int32_t stage, float fraction) const;
    // Every sound of the five lists registered with its source, channel by
    // channel ("The [%s] sound %i in scene [%s] has NULL ptr" for an entry
    // that does not resolve, "Can't push [%s] sound [%s] in scene [%s] has
    // NULL ptr" for a refusal: false, the rest still pushed). A sound that
    // already plays registered ("Sound [%s] already allocated and on stack.
    // The sound cannot be pushed") is left as it is.
    bool pushSounds();
    // Every sound unregistered and without its playback instance; an entry
    // that does not resolve is reported as by pushSounds and gives false.
    bool popSounds();
    // Release's guard: a sound still holding a playback instance while
    // registered is reported ("Scene [%s] releasing: Sound [%s] not pop from
    // stack at scene objects pop pass") and its instance given back.
    void disconnectStackedSounds();
    // The destructor's line for each channel whose list still has entries.
    void reportUnreleasedSounds() const;
    // Every dialog not yet pushed pushed (" Dialog [%i] in scene [%s] has
    // NULL ptr" for an entry that does not resolve, " Cannot push dialog
    // [%s] to scene [%s]" for a refusal: false, the rest still handled); pop
    // the same for every pushed dialog, " Cannot pop dialog [%s] to scene
    // [%s]" for a refusal.
    bool pushDialogs();
    bool popDialogs();
    // Hands each dialog of the list to `step`; an entry that does not
    // resolve is reported (" Dialog [%i] in scene [%s] has NULL ptr"). False
    // when any entry or step failed.
    bool forEachDialog(const std::function<bool(GameObject&)>& step);
    // Every dialog released and deleted, the main dialog with them.
    void releaseDialogs();
    // Every object pushed or popped, list by list; false when any failed.
    bool pushLights();
    bool pushModels();
    // createModel past its duplicate-name test.
    Model* makeModel(const std::string& data, const std::string& name, const PoseMatrix& placement,
        uint32_t createOptions, int32_t requestedLink, const ModelProperty* settings = nullptr);
    bool pushParticles();
    bool popLights();
    bool popModels(bool unload);
    bool popParticles(bool unload);
    // The camera "default", made current, unless the scene has it.
    void makeDefaultCamera();
    // A data scene's drawn models with their shadows, and their going.
    void pushRenderModels();
    void popRenderModels();
    // The known model data on a new model.
    void applyDebugModelData(Model& model, const std::string& data) const;
    // The model data of that name from the render core's manager, its header
    // read on demand, with the model made an owner of its entry; null without
    // a renderer or when it cannot be had.
    KvModelDefault* holdModelData(Model& model, const std::string& data) const;
    // The debug models' data names, whose model files a game may lack.
    static bool isDebugModelData(const std::string& data);
    // The scene data, its header loaded when needed; null when it cannot be
    // loaded.
    const KvSceneDataInstance* loadSceneData();
    // The set-up's objects from the scene data; false when a kind failed.
    bool createDataObjects(const KvSceneDataInstance& data);
    // Registration with the scene data entry (and its render context);
    // true without a registry.
    bool registerWithData();
    bool unregisterFromData();
    // The cube of a model file leans towards the camera from the push on,
    // and the scene's light shows the shadows its drawn models cast.
    void pushDataRenderModels();
    // Some drawn model of the scene casts shadows and some drawn model
    // receives them.
    bool castsAndReceivesShadows() const;

    // The cube's placement once the clock turned it by `yaw` about the
    // vertical axis: tilted towards the camera so three faces show.
    static PoseMatrix cubePose(float yaw);
    // Every model lit by the scene's lights, then the shadows' step.
    void updateShadows(const CurrentTime& time);
    // The current camera's update: it announces what the models' action
    // items offered it in the last update.
    void updateCameras(const CurrentTime& time);
    // The cube follows the clock; each model judges what the camera sees.
    void updateRenderModels(const CurrentTime& time);
    // Whether the current camera sees each drawn model (SceneModelViews.cpp).
    void evaluateModelViews();

    // The saved record's view of the scene (SceneSaving.cpp).
    int32_t writeShadows(DataStream& stream) const override;
    int32_t readShadows(DataStream& stream) override;
    int32_t writeTimers(DataStream& stream) const override;
    int32_t readTimers(DataStream& stream) override;
    bool rainShown() const override { return rainVisible(); }
    void showRain() override
    {
        if (!checkingRecord_)
            (void)showRain(true);
    }
    // What a frame of the rain draws with; needs the renderer.
    RainFrame rainFrame(const FrameView* view) const;
    bool relinkLightSets(const SceneRecord& record) override;
    // A light-set name a slot or area may hold: the scene's own default, or
    // one the library finds.
    bool knowsLightSet(const std::string& name) const;
    // A record read in full may still name a current camera it lacks
    // (logged); false then.
    bool acceptsRecord(const SceneRecord& record) const;
    // Everything but the shadows and timers of an accepted record.
    void restoreRecord(const SceneRecord& record);
    // While a record is checked, its shadows and timers are read into
    // stand-ins, not into the scene's own.
    bool checkingRecord_ = false;

    // The name is a static waypoint's (kind point, then model).
    bool isStaticAim(const char* name);
    // The placement of a model of that name, else of the waypoint.
    bool placementOf(const std::string& entity, PoseMatrix& out);
    // Insertion position of `name` in the sorted dynamic waypoints; `found`
    // tells whether the name is there.
    size_t dynamicWaypointSlot(const char* name, bool& found) const;
    // Mode 5 as the sky's time of day; -1 out of bounds.
    int32_t resolveMode(int32_t mode) const;

    RenderCore* render_;
    SceneHost* host_;
    ResourceEntry* sceneData_ = nullptr;
    SceneDataRegistry* registry_ = nullptr;
    ObjectRepository* repository_;
    PoseMatrix pose_ = PoseMatrix::identity();
    SceneCameraHost cameraHost_{*this, host_};
    std::vector<std::unique_ptr<CameraCore>> cameras_;
    int32_t currentCamera_ = -1;
    // The object lists with their update schedules.
    SceneObjectLists lists_;
    std::unique_ptr<WaypointDataRef> waypointSet_;
    // Sorted by name (strcmp); a saved game brings them back nameless.
    std::vector<std::unique_ptr<KvPose_Point>> dynamicWaypoints_;
    SceneLightSets lightSets_{*this};
    SceneSky sky_;
    std::unique_ptr<SceneRain> rain_;
    RainSettings rainSettings_;
    LightSetLibrary* lightSetLibrary_ = nullptr;
    // What the scene tells its lights.
    SceneLightEnvironment lightEnvironment_{*this};
    // A light was shown: at the next simulate every model's light step is
    // due, so that a lamp a script lights shines on what it reaches at once
    // rather than up to a whole schedule period later.
    bool modelLightsStale_ = false;
    SceneKeptRecords kept_;
    ScenePVS pvs_;
    TriggersCore triggers_{*this, repository_};
    GameObjectLink mainCharacter_;
    std::unique_ptr<SceneActionInstance> actions_;
    std::unique_ptr<SceneShadowWorld> shadowWorld_;
    std::unique_ptr<SceneShadows> shadows_;
    std::unique_ptr<TimerCore> timers_;
    std::unique_ptr<SceneSpriteHost> spriteHost_;
    std::unique_ptr<SceneParticleHost> particleHost_;
    std::unique_ptr<SceneModelHost> modelHost_;
    std::array<int32_t, LOD_LIGHT_LIMIT_COUNT> lodLightLimits_ {
        DEFAULT_LOD_LIGHT_LIMIT, DEFAULT_LOD_LIGHT_LIMIT, DEFAULT_LOD_LIGHT_LIMIT};
    PathGridBlocking gridBlocking_;
};

template <class T>
T* Scene::resolveAs(GameObjectLink link, int32_t kind) const
{
    GameObject* object = resolveKind(link, kind);
    return object ? static_cast<T*>(object) : nullptr;
}

} // namespace kv
