// A model object: a game object of a scene that shows one model data resource
// at a place. It keeps its instance name, its two flag words (ModelFlags.h),
// its pose, scale and inverse pose, its elements with their levels of
// detail, its properties, the links of its lights, particles and physics
// model, its controller and its animation player, and saves all of them in
// one record (ModelRecord.cpp). Placement is ModelPlacing.cpp and
// ModelPose.cpp; push, pop, release and validation ModelPush.cpp.
//
// Still standing in: the character subsystem's controller that the game
// core drives. Its bones are its
// animation player's skeleton.
//
// In a scene with visibility areas it registers itself from creation to
// release, one part per element (the element's current world box), unless
// it is a shadow receiver or path-grid debug object kept out of the areas.
//
// For the scene's shadows it is a caster or receiver with the bounds of its
// model data, the lights that reach its elements, and the render context
// that draws it (none while its scene is not shown).
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "core/object/GameObject.h"
#include "core/volume/IntersectionOBBox.h"
#include "core/volume/IntersectionSphere.h"
#include "core/resource/kinds/ModelProperty.h"
#include "model/ModelActionItems.h"
#include "model/anim/ModelAnimation.h"
#include "model/ModelContextLink.h"
#include "model/ModelControllerSlot.h"
#include "model/ModelElement.h"
#include "model/ModelElementOwner.h"
#include "model/ModelFlags.h"
#include "model/MemberPlacement.h"
#include "model/ModelLodRanges.h"
#include "model/ModelResourceHold.h"
#include "model/VisibilityClient.h"
#include "render/pass/shadow/ShadowWorld.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kv {

class AnimationInstance;
class CurrentTime;
struct ModelSkeleton;
class ResourceEntry;
class ModelController;
class ModelMorph;
class PhysicsModel;

class KvModelDefault;
struct LightSet;
class ModelCameraHost;
class ModelSceneHost;
struct KvModelParticle;

class Model final : public GameObject, public ShadowModel, public ModelElementOwner, public VisibilityClient {
public:

    static constexpr int32_t LOD_COUNT = ModelElement::LOD_COUNT;
    // Texture sets 0 to 99.
    static constexpr int32_t MODEL_TEXTURE_SETS = 100;

    // Visible, enabled and active; a name beginning with "grid_" marks a
    // path-grid debug object ("Registered path finding grid debug render
    // object [%s] in scene").
    Model(std::string name, const PoseMatrix& pose, int32_t sceneLink = 0);
    // The object's saved name is its model data's: a restored game makes the
    // model again from that data, and the record then gives back the
    // instance name.
    Model(std::string modelData, std::string instanceName, const PoseMatrix& pose, int32_t sceneLink);
    ~Model() override;

    // Builds the model after construction: the scale and pose from a
    // placement whose axes carry the scale, its elements from `data` (none,
    // with "Can't create model [%s]: resource not found", when there is
    // none and no stand-in data was given), its registration in the scene's
    // visibility areas, relight, the texture set, and the physics model.
    // Options: CREATE_HIDDEN, CREATE_CLEAR_RULES.
    static constexpr uint32_t CREATE_CLEAR_RULES = 0x1;
    static constexpr uint32_t CREATE_HIDDEN = 0x2;
    bool create(const PoseMatrix& placement, uint32_t options, KvModelDefault* data);
    // One element per data element, in data order, each with the model's
    // texture set. An expected count (-1: any) other than the data's logs
    // "Elements count in model [%s] is Invalid. Expected %i, but found %i"
    // and makes none (false).
    bool createElements(int32_t expected = -1);
    // The elements of the data that stands in for a model file (the debug
    // models of a scene): create() then takes the data as found.
    void markStandInData() { standInData_ = true; }
    // Makes the model an owner of its model data resource entry until
    // release, so the data it points into stays loaded and is allocated at
    // the loading step; false when the entry refuses (logged there).
    bool holdResource(ResourceEntry& entry)
    {
        return resource_.hold(entry, name().empty() ? GameObject::name() : name());
    }
    // The model data a model shows from construction: a model recreated from
    // a save has no instance name until its record brings it, so create()
    // makes nothing from the data, yet the record's elements are read
    // against it.
    void attachData(KvModelDefault* data);
    ResourceEntry* resourceEntry() const { return resource_.entry(); }

    // Into the render context: the crowd ("npc_", "npc2_") optimisation at
    // the video settings' detail level, the resource's render context (a
    // model of stand-in data has none), every shown element's levels of
    // detail, the pushed mark 0x2000, set even when the render context
    // refused the model so that a pop undoes the rest. "Can't push object
    // [%s] twice".
    bool push();
    // Out of it: "Can't pop object [%s]: push first".
    bool pop(bool flag);
    // A new model of the resource for a scene, named `name` unless
    // `noOwnName`, an owner of the resource; null for a resource flagged
    // unavailable ("Resource for model [%s] is invalid").
    static std::unique_ptr<Model> newModel(bool noOwnName, ResourceEntry& resource, int32_t sceneLink,
        const std::string& name);
    // The model into and out of its resource's render context (made by the
    // first push, gone with the last pop, when it reads the resource's
    // distance ranges); refused (logged, nothing changed) while the render
    // queue is locked, twice, for an unavailable resource or a model already
    // in its references, and a pop for a model not in. True on success.
    static bool pushToContext(ResourceEntry& resource, Model& model);
    static bool popFromContext(ResourceEntry& resource, Model& model);
    // A model that is going leaves its resource's references and its
    // context's list even while the queue is locked (its pop was refused
    // then): no context may keep a freed model. The context itself, empty,
    // stays for the queue to release at the next pop or push.
    static void leaveContext(ResourceEntry& resource, Model& model);
    // Listed in its resource's render context.
    bool inRenderContext() const { return contextLink_.inContext(); }
    ModelContextLink& contextLink() { return contextLink_; }
    // Pops a pushed model ("Model Destructor: Object [%s] is registered:
    // Unregister before release") and frees what it made in the scene.
    bool release();
    // Every element's level of detail within 0 to 2, at least one element, a
    // name.
    bool validate() const;
    // The saved record in one line (pose, flag words, each element's flags
    // and level of detail), without the bits a read sets or clears itself:
    // the same for a record written and read back.
    std::string recordSummary() const;
    bool isHidden() const { return (flags & ModelFlag::VISIBLE) == 0; }
    // Visible and enabled.
    bool active() const
    {
        return (flags & ModelFlag::VISIBLE) != 0 && (flagsEx & ModelFlagEx::ENABLED) != 0;
    }

    // The name the scene finds it by; the repository keeps the one it was
    // made with.
    const std::string& name() const override { return instanceName_; }
    // Takes `name` (at most 127 characters) unless `holder`, the model of
    // that name in its scene, is another one: "Model with name [%s] already
    // exist in this scene", false. The same name is kept without a search.
    bool rename(const std::string& name, const Model* holder);

    int32_t type() const override { return OBJECT_MODEL; }
    int32_t sceneIndex() const override { return sceneLink_; }
    // The model data it was made of: the model file of that name, where the
    // game has one.
    std::string dataName;
    // The saved record: bytes moved or the first negative result. Reading
    // never pushes; a name longer than 127 bytes, a negative count or one
    // beyond the bytes left, or a controller type that cannot be made
    // refuses the record (-1).
    [[nodiscard]] int32_t write(DataStream& out) const override;
    [[nodiscard]] int32_t read(DataStream& in) override;
    // A bone that no mesh brings, placed by `local` (a rotation and a
    // translation) in the model's own space, standing `heightOffset` above
    // the ground its pose is measured from (the debug models' places to hang
    // things from). Bones are kept sorted by name, compared byte for byte.
    void addBone(std::string name, const PoseMatrix& local, float heightOffset = 0.0f);
    // The bone's index, or minus its insertion point minus 1; an empty name
    // is never found.
    int32_t findBone(const std::string& name) const override;
    // The bone's model-space matrix through the scaled pose; false for an
    // index outside the bones.
    bool getBoneWorldPose(PoseMatrix& out, int32_t bone) const override;
    // The world pose of the bone's parent; false for a root or an index
    // outside the bones.
    bool getBoneParentWorldPose(PoseMatrix& out, int32_t bone) const;
    int32_t boneCount() const { return animation.boneCount(); }
    // Every pushed level of detail whose mesh the skeleton drives maps its
    // bones onto the skeleton again; true when some level was mapped.
    bool remapSkinnedMeshes(const ModelSkeleton& skeleton);
    // The model's own placement, after the placement its parent link gives
    // while it follows another object (or its bone). Always true.
    bool getWorldPose(PoseMatrix& out) const override;
    void setWorldPose(const PoseMatrix& pose) { (void)setPose(pose); }
    // The model's own placement, before any parent link.
    const PoseMatrix& ownPose() const { return pose_; }
    const PoseMatrix& inversePose() const { return inversePose_; }

    // Placement. setPose marks the dirty flags only when some one of the
    // twelve numbers moved by more than 0.001; true then.
    static constexpr float POSE_THRESHOLD = 0.001f;
    bool setPose(const PoseMatrix& pose);
    // Splits a placement whose axes carry the scale into `scale` and the
    // normalised `out`; an axis of zero length is logged and nothing changes
    // (false).
    bool setScaledPose(const PoseMatrix& placement, PoseMatrix& out);
    // Turns the model to face (d.x, 0, d.z); a direction without a
    // horizontal part is logged and the pose kept (false).
    bool setDirection(const Vector3& direction);
    // The pose with its axes scaled.
    void scaledPose(PoseMatrix& out) const override;

    // What its elements and their instancing groups ask of the model
    // (ModelElementHost.cpp).
    uint32_t modelFlags() const override { return flags; }
    void addModelFlags(uint32_t bits) override { flags |= bits; }
    uint32_t modelFlagsEx() const override { return flagsEx; }
    KvModelDefault* modelData() const override { return data_; }
    void addLodBones(const KvMesh& mesh, std::vector<int32_t>& boneMap) override;
    void removeLodBones(const KvMesh& mesh) override;
    bool skeletonBoneMatrix(int32_t bone, PoseMatrix& out) const override;
    const std::string& memberName() const override { return instanceName_; }
    std::string memberElementName(int32_t element) const override;
    void describeElement(int32_t element, ModelElementInfo& out) const override;
    void setElementInstanced(int32_t element, const KvMesh& mesh, bool instanced) override;
    void memberWorldMatrix(const PoseMatrix& meshPlacement, PoseMatrix& out) const override;
    std::string modelDataName() const override { return dataName; }
    TextureManager* textureManager() const override;
    MaterialVideo materialVideo() const override;
    bool fixedPipeline() const override;
    bool engineDebug() const override;
    // No visibility registration keeps entries per element yet: -1.
    int32_t elementSceneValue(int32_t element) const override;
    bool modelInView() const override;
    // Asks for what a draw of one of the model's elements reads of the model
    // (its placement, elements, hosts and flags), ahead of the draw: see
    // core/memory/CachePrefetch.h.
    void prefetchDrawState() const;
    double gameTime() const override;
    const ModelElementSettings& elementSettings() const override;
    void levelOfDetailChanged() override;
    // The renderer's services for its elements' draws, given by the render
    // context that draws the model (none: nothing is drawn).
    ModelDrawHost* drawHost() const override { return drawHost_; }
    void setDrawHost(ModelDrawHost* host) { drawHost_ = host; }
    ModelSceneHost* lightHost() const override { return sceneHost_; }
    // For view frames: first axis = the third, third = minus the first.
    void facingPose(PoseMatrix& out) const;
    // The character's eye height (the controller's skeleton is empty, so the
    // data's height).
    float eyeHeight(bool rest) const;
    // The x and z of the controller's eye with the head's y; false without.
    bool eyeTarget(Vector3& out) const;
    static bool isRightHanded(const PoseMatrix& placement);
    // Removes and hides nothing: a scene without physics. The attach logs
    // "Cant attach physics: Physics Scene not defined in object [%s]" and
    // still succeeds.
    bool attachPhysics(const char* name);
    void removePhysics();
    // A controller of the type (1 to 3) made for the model, the previous
    // one released; another type leaves the model without one.
    void setController(ModelControllerType type);
    void releaseController();
    ModelControllerSlot* controllerSlot() const { return controllerSlot_.get(); }
    // Only for a character controller: it walks to the target.
    bool setDirectControlTarget(const std::string& target, bool direct);
    bool onChannelsFinished();
    // Placed at the pose and told to the controller; true.
    bool teleport(const PoseMatrix& pose, const CurrentTime& time);
    // Follows the parent link; "Can't update model link [%s]: link not
    // initialized" without one.
    void updateLink(const CurrentTime& time);
    // Pushes an active model or pops an inactive one (while its scene has it
    // pushed).
    bool applyVisibility();
    // The frame (ModelFrame.cpp): simulate and update once per fixed step,
    // frameUpdate once per frame, renderUpdate before the draw lists are
    // built. The step flags the scene's schedule hands on say which costly
    // work is due: light collection and mirror planes in simulate, a partial
    // pose in update. A crowd character outside every view the camera may
    // see skips all but frameUpdate; a hidden model does nothing but its
    // frameUpdate.
    static constexpr int32_t STEP_LIGHTS = 0x1;
    static constexpr int32_t STEP_MIRRORS = 0x2;
    static constexpr int32_t STEP_PARTIAL_POSE = 0x8;
    bool simulate(const CurrentTime& time, int32_t phaseFlags) override;
    bool update(const CurrentTime& time, int32_t phaseFlags) override;
    bool frameUpdate(const CurrentTime& time, int32_t phaseFlags) override;
    bool renderUpdate(const CurrentTime& time, int32_t phaseFlags) override;
    // The frame's visibility, asked once per frame while the draw lists are
    // built (ModelRenderPrepare.cpp): which elements the scene's areas or
    // the camera may see (element flag 0x1), which have a material within
    // the camera's range and view (0x2, with the materials' in-view bits),
    // and from them the model's potentially-visible and in-view flags. A
    // model that comes into view is posed at once. True when the model is
    // in view or always animates.
    bool prepareRender();
    // Everything at once for a shot that must show the new pose in the same
    // frame (a dialog's animation): the frame's steps without time passing,
    // then the render preparation, whose result it returns.
    bool updateNow(const CurrentTime& time);
    // The companion's follow mode (walk_distance): from update, while no
    // dialog runs (ModelCompanion.cpp).
    bool followMainCharacter(const CurrentTime& time);
    // The script variables' waves for the model and its elements, copied
    // into the materials of their current levels; a search that found
    // nothing is not made again (ModelMaterialWaves.cpp).
    void applyMaterialWaves();
    // The model data's level-of-detail distances, when its render context
    // has them; without them every element keeps its level.
    std::optional<ModelLodRanges> lodRanges;

    // What the model brings into its scene (ModelParticles.cpp,
    // ModelLights.cpp, ModelRelight.cpp, ModelShadowRegistration.cpp), all
    // through the scene's host, which the scene gives at creation. Scene
    // objects made for the model are named "<instance>.<record>" (at most
    // 127 characters).
    void setSceneHost(ModelSceneHost* host) { sceneHost_ = host; }
    ModelSceneHost* sceneHost() const { return sceneHost_; }
    std::string compoundName(const std::string& record) const;
    // Every particle record of the data at the pose, paused unless its name
    // begins with "bg_"; false without data ("Can't create model [%s]
    // particles: Allocate model data first").
    bool createParticles(const PoseMatrix& pose);
    // The scene's particle of the record's compound name, made and hung on
    // the model (or its bone) when there is none; out is 0 when the scene
    // cannot make it.
    void createParticle(GameObjectLink& out, const KvModelParticle& record, const PoseMatrix& pose);
    bool deleteParticle(const std::string& recordName);
    bool deleteParticles();
    // One scene light per light record of the data ("<data>.<light>" is the
    // light data it is made from); false without data ("Can't create model
    // [%s] lights: Allocate model data first").
    bool createLights(const PoseMatrix& pose);
    bool deleteLights();
    // The "enabled by the model" bit of every light that resolves.
    void setLightsEnabled(bool on);
    // Chooses the light set (by time of day, a parent model's, or the
    // scene's where the model stands) and applies it.
    bool relight() override;
    // Each lit element's light links: the scene's lights of its light set
    // that touch its current level's world box (none outside a scene).
    bool collectLights();
    // The light set named `lightSetName()` given to the elements and the
    // model's lights; false without one.
    bool applyLightset();
    // The caster and receiver registrations with the scene's shadows
    // ("%s shadows caster [%s] (%s)" under the resource-log debug flag).
    void setShadowCaster(bool on);
    void setShadowReceiver(bool on);

    // An action spot of the data that stands in for a model file (the debug
    // models): a box of those half extents around the model's origin.
    void addAction(std::string name, const Vector3& halfExtents = {});
    // The name of action item `number`; "" outside the items.
    std::string actionName(int32_t number) const;

    // Follows `master` (by its bone when one is named) through the parent
    // link, at an identity offset: the model's own placement stays relative
    // to what it follows. A missing master or bone, or a master that follows
    // this model, logs "Object [%s] link: Fail link to [%s] bone [%s]" and
    // gives false.
    [[nodiscard]] bool link_object(const Model* master, const std::string& masterName, const std::string& bone);
    // The same for the scene's model of that name (ModelLink.cpp). A missing
    // target logs "Can't find game object with name [%s]" and "Object  [%s]
    // link: Can't find parent object [%s] to link"; a failed link keeps the
    // previous one. An empty bone takes the model's own root bone (none for
    // a model without bones). The controller's rules key names both models.
    [[nodiscard]] bool link_object(const std::string& target, const std::string& bone);
    // Stops following (the controller's rules key names the model alone);
    // true.
    bool unlink();
    // The controller named by its type ("none", "character", "boat",
    // "position", in any case); "none" removes it. An unknown name logs
    // "Invalid ModelControllerType map name [%s]", it and an empty one
    // "Unsupported controller type [%s] for object [%s]" (false).
    bool add_control(const std::string& typeName);

    // Taking the role logs "Select main character [%s]"; a following
    // companion stops following first.
    void setMainCharacter(bool on);
    bool mainCharacter() const { return (flags & ModelFlag::MAIN_CHARACTER) != 0; }

    // Shown or hidden at once (the fade neither delays nor softens it):
    // logs "%s object %s" ("Show" or "Hide", the name) on a change.
    bool setVisible(bool visible, float fadeSeconds);
    bool visible() const { return (flags & ModelFlag::VISIBLE) != 0; }
    // Placed on the waypoint, `offset` along its first axis (the way a
    // model faces). An empty name is a script error, "Fail teleport object
    // to empty destination: [%s]->NULL"; a missing waypoint logs "Required
    // waypoint with name [%s] to execute TELEPORT for object [%s]".
    bool teleportToWaypoint(const std::string& name, const PoseMatrix* waypoint, float offset);

    int32_t elementCount() const { return static_cast<int32_t>(elements_.size()); }
    const ModelElement& element(int32_t index) const { return elements_[static_cast<size_t>(index)]; }
    ModelElement& element(int32_t index) { return elements_[static_cast<size_t>(index)]; }
    // An element of the data that stands in for a model file (the debug
    // models): a data element of that name and data flags with empty
    // meshes.
    void addElement(std::string name, uint32_t dataFlags = 0);
    // The index of the first data element named as the request lower-cased
    // (stored names are compared as they are), or -1 without data.
    int32_t findElement(const std::string& name) const;
    // Shows or hides one element ("%s object element [%s.%s] (%s)"); an
    // active model pushes or pops its levels of detail. False for an index
    // outside the elements or an element already so.
    bool setElementVisible(int32_t index, bool shown);
    // Every element's light set, handed to the materials of its levels.
    void applyLightsetToElements(const LightSet& set);
    // The push's shadow decisions: a receiver ("shadow_" names, data
    // element flags 0x20 and 0x40) marks the elements that receive; a
    // caster has "bip01" or "body", or an element flagged 0x10 or named
    // "castshadow_".
    void setupShadowReceiver();
    void setupShadowCaster();
    // Counted in bounds: a receiver, or neither kind of shadow registration.
    bool inSceneVolumes() const;
    // The bounds of every element (only while inSceneVolumes; else the
    // outputs are kept).
    void bounds(Vector3& min, Vector3& max) const;
    // Whether the model is drawn: pushed with its scene and active.
    bool drawn() const { return pushed && active(); }
    // Pushed with its scene.
    bool pushed = false;

    // Voices (ModelVoice.cpp). A voice plays a sound with its lip-sync
    // morph, which drives the player's eight morph channels; a second voice
    // replaces the first. Its length in seconds, 0 when it does not start
    // ("Can't play voice [%s] invisible object [%s]" on a hidden model).
    float voice(const std::string& name);
    // A voice that plays.
    bool test_voice() const;
    // Ends a present voice at once.
    void stop_voice();
    // Some animation channel plays.
    bool test_open() const { return animation.isPlaying(); }
    // The morph of that name made for an active model without one (pushed
    // with a pushed model); false, logged, otherwise.
    bool createMorph(const std::string& name);
    // Stops and lets go of a present morph; the eight morph channel values
    // go to 0 at once either way. Always true.
    bool releaseMorph();
    const ModelMorph* morph() const { return morph_.get(); }
    // The shadows' view of the model.
    const std::string& shadowName() const override { return name(); }

    // As its scene's visibility registry sees it.
    VisibilityKind visibilityKind() const override { return VisibilityKind::MODEL; }
    const char* visibilityTypeName() const override { return "Model"; }
    const std::string& visibilityName() const override { return name(); }
    int32_t visibilityLink() const override;
    // One part per element; a model without elements has one, its stand-in
    // volume.
    int32_t visibilityPartCount() const override;
    // The element's current world box; null for an element whose current
    // level has no mesh.
    const Intersection* visibilityPartVolume(int32_t part) const override;
    int32_t visibilityIndex() const override { return pvsIndex; }
    void setVisibilityIndex(int32_t index) override { pvsIndex = index; }
    // Its animation plays (a portal tied to it is open).
    bool visibilityAnimating() const override { return animation.isPlaying(); }
    // Re-places the parts of a registered model and sorts it into its
    // scene's areas again (after it moved or changed its detail).
    void updateVisibilityAreas();
    // The caster and receiver bits with the in-view bits of a drawn model
    // and the main character's bit.
    uint32_t shadowFlags() const override;
    bool isActive() const override { return drawn(); }
    void shadowWorldPose(PoseMatrix& out) const override { getWorldPose(out); }
    bool shadowBone(const char* name, PoseMatrix& pose, float& heightOffset) const override;
    bool visibleBounds(const PoseMatrix& frame, Vector3& min, Vector3& max) const override;
    Vector3 dataSize() const override;
    // The shadow lights (their scene says which) among the light links of
    // the shown elements of a potentially visible, active model and the
    // lights its scene hands every model, each once. The debug models give
    // the lights their scene handed them.
    void collectElementLinks(std::vector<GameObjectLink>& out) const override;
    const std::string& lightSetName() const override { return lightSet_; }
    // The light set the model is lit by, by name (at most 127 characters);
    // the materials and the shadows' blur look it up by that name.
    void applyLightset(const std::string& name) { lightSet_ = name.substr(0, MAX_NAME); }
    void drawShadowProjection(const FrameView& view, const ShadowItem& item,
        const ElementLightShadow* parameters) override;
    void drawShadowPass(const FrameView& view, const ShadowItem& item, const ElementLightShadow* parameters) override;
    // FLAG_SHADOW_CASTER and FLAG_SHADOW_RECEIVER set or cleared.
    void setShadowFlag(uint32_t flag, bool on);
    // Flag word bits the scene reads: a skeleton with the root bone "bip01"
    // (with FLAG_IN_VIEW, a candidate for the nearest model), a possible look
    // target, the mark of a model its scene's data placed, and the request
    // to be deleted by the scene's next update. The device-refresh mark says
    // that the renderer made its device data again, so what the model keeps
    // there must be made again too (the skins' forced update).
    static constexpr uint32_t FLAG_ROOT_SKELETON = ModelFlag::ROOT_SKELETON;
    static constexpr uint32_t FLAG_DEVICE_REFRESH = ModelFlag::FORCE_SKINS;
    static constexpr uint32_t FLAG_LOOK_TARGET = ModelFlag::LOOK_TARGET;
    static constexpr uint32_t FLAG_SCENE_DATA = ModelFlag::SCENE_DATA;
    static constexpr uint32_t FLAG_DELETE_REQUEST = ModelFlag::DELETE_REQUEST;
    // The flag word as the shadows and the scene read it.
    uint32_t flagWord() const { return shadowFlags(); }
    // One of the scene's bits above set or cleared.
    void setSceneFlag(uint32_t flag, bool on);
    // The placement of the bone "bip01 head" when the model has it, else the
    // model's own placement.
    void headPose(PoseMatrix& out) const;
    // The model data's bounds in the model's own space.
    void setBounds(const Vector3& min, const Vector3& max);
    // The lights that reach the model's lit elements.
    void setElementLights(std::vector<GameObjectLink> reaching) { elementLights_ = std::move(reaching); }

    // What a waypoint's pose sets on the model it stands for: its scale
    // (the pose applied again), its placement for the clocks, its texture
    // set. A texture set other than the model's (or any while the creation
    // asks for one, flags 0x1000) goes to every element that has another:
    // shown and pushed elements push their levels again with it. Either way
    // the model is lit again, whose result is returned.
    void setScale(const Vector3& scale);
    const Vector3& scale() const { return scale_; }
    bool placeAt(const PoseMatrix& pose, const CurrentTime& time);
    [[nodiscard]] bool setTextureSet(int32_t set);
    int32_t textureSet() const { return textureSet_; }

    // Sequence commands (ModelSequences.cpp): a sequence text played on the
    // body or the face channel, or as an idle sequence that the channel
    // replays whenever it runs out. A body text "$group" plays the body and
    // face texts the scene's crowd table gives for the model's data and
    // texture set. False, logged, when the text cannot be parsed or the
    // channel refuses it.
    static constexpr int32_t BODY_MASK = 0;
    static constexpr int32_t FACE_MASK = 3;
    bool sequence(const std::string& text);
    bool face_sequence(const std::string& text);
    bool sequence_idle(const std::string& text);
    bool face_sequence_idle(const std::string& text);

    // The settings a placing pose gives (ModelPoseSettings.cpp): its texture
    // set, light sets and animation rules copied into `properties`, its
    // rules to start at the next push.
    void applyPoseSettings(const ModelProperty& settings);
    // At push: slot 0 selects the last rule, the other slots none, and the
    // rule of slot 0 plays.
    void startPoseAnimations();
    // Every animation of the rule the slot selects as a body sequence, in
    // order; true for a slot that selects none, false when one fails.
    bool playPropertyRule(int32_t slot);
    // The rule each selection slot selects (-1: none).
    static constexpr int32_t RULE_SELECTION_SLOTS = 16;
    std::array<int32_t, RULE_SELECTION_SLOTS> ruleSelection = filledSelection();

    // The second flag word's crowd bits: a random background character, and
    // one made so recently that no view has seen it yet.
    static constexpr uint32_t FLAG2_NEW_RANDOM = ModelFlagEx::CROWD_UNSEEN;
    static constexpr uint32_t FLAG2_RANDOM = ModelFlagEx::CROWD;
    // The frame's view evaluation: whether the camera sees the model. The
    // first one ends the model's being new.
    void evaluateView(bool seen);
    // Drawn and not found out of view by the last evaluation.
    bool inView() const { return drawn() && !outOfView_; }
    // Leaves its scene's drawing (popped from the render context when it
    // was pushed there); no longer new.
    void leaveScene();

    // The action items, one per action spot of the model data, in its order.
    using ActionRanges = ModelActionRanges;
    ModelActionItems actionItems{*this};
    // Brings the items in line with the data's action spots: a different
    // count rebuilds them with the settings' limits (disabled), and every
    // item takes its spot's name. Nothing while no data is loaded.
    void allocateActionItems();
    // Item `item`'s action point in the world, placed now; false outside the
    // items.
    bool actionItemWorldPoint(int32_t item, Vector3& point) const;
    // Item `item`'s action point on the virtual screen of the current
    // camera; with no camera, the x and y of the world point. False outside
    // the items.
    bool actionItemPoint(int32_t item, float& x, float& y) const;
    // The current camera, through the scene host; null without one.
    ModelCameraHost* cameraHost() const;
    // The first item's limits (the defaults for a model without items).
    ActionRanges firstActionRanges() const;
    // False for a model without items.
    bool setFirstActionRanges(const ActionRanges& ranges);

    // The character subsystem's controller that the game core drives; none
    // until that subsystem gives it one.
    ModelController* controller = nullptr;
    // The physics model it is bound to; none until physics is built.
    PhysicsModel* physicsModel = nullptr;

    // The model's registration in its scene's visibility registry (-1: not
    // registered); saved with the model.
    int32_t pvsIndex = -1;
    uint32_t flags = 0;
    uint32_t flagsEx = 0;
    GameObjectLink physicsLink;
    ModelProperty properties;
    std::vector<GameObjectLink> lights;
    std::vector<GameObjectLink> particles;
    ModelAnimation animation {*this};
    // Animation instances: the skeleton they bind their bones to (the
    // player's).
    ModelSkeleton* animationSkeleton = &animation.skeleton;

    // Animation events (ModelEvents.cpp): a text "kind=value" that an
    // animation instance (or, without one, a walking character) fires as
    // playback enters and leaves its span: "sound", "footstep" (left, right
    // or turn), "particle" (the model's particle "<model>.<value>" started
    // or stopped), "release_sounds" and "action" (the controller's, else the
    // scripts' callback_animation_enter). Events of a model whose first
    // element is at a far level of detail are dropped as the render
    // settings say. True when the event was handled; an unknown kind or
    // footstep type is logged and false. Callers that fire it for playback
    // force it; an unforced event needs a model that may be seen.
    bool onAnimationEvent(AnimationInstance* instance, const char* text, const CurrentTime& time, bool leaving,
        bool forced);
    bool onAnimationEvent(AnimationInstance& instance, const char* text, const CurrentTime& time, bool leaving,
        bool forced)
    {
        return onAnimationEvent(&instance, text, time, leaving, forced);
    }
    // Stops the sounds the instance's events started (its sound group).
    void stopEventSounds(const AnimationInstance& instance);
    // A footstep of that type: the sound "fs_<surface>(<category>)<l, r or
    // t>_##" at the foot's bone (the model's placement without it), and the
    // surface's dust when the foot is near the camera. An unknown type logs
    // "Invalid animation footstep type [%s]" (false).
    bool playFootstep(const std::string& type);
    // The reach of head tracking, and the companion follow distance (-1: no
    // following).
    float look_distance = 4.0f;
    float walk_distance = -1.0f;

private:
    static constexpr std::array<int32_t, RULE_SELECTION_SLOTS> filledSelection()
    {
        std::array<int32_t, RULE_SELECTION_SLOTS> slots {};
        slots.fill(-1);
        return slots;
    }
    // One sequence text on a channel (0 the body, 1 the face); `groups`
    // lets a body text "$group" go through the crowd table.
    bool playSequence(const std::string& text, int32_t channel, bool groups);
    bool playIdleSequence(const std::string& text, int32_t channel);
    bool playGroupSequences(const std::string& text);
    // Parses with the scene's animations; false without them.
    bool parseSequence(AnimationSequence& out, const std::string& text) const;
    // Tells the controller a sequence starts and plays the parsed sequence;
    // a refusal of the channel is logged.
    bool startSequence(const AnimationSequence& parsed, int32_t channel, bool idle);
    struct BoneHeight {
        std::string bone;
        float offset = 0.0f;
    };
    bool anyElementVisible() const;
    // A crowd character that no view may see this frame skips its steps.
    bool crowdOutOfSight() const;
    // A physics model is bound to the model (none without a physics scene).
    bool physicsAttached() const { return physicsModel != nullptr; }
    // The frame's steps (ModelFrame.cpp).
    void chooseLevelsOfDetail();
    void placeMirrorPlanes();
    void applyRootMotion();
    void beginPhysicsUpdate();
    // The parent the model follows, when that is a model.
    const Model* parentModel() const;
    // The render preparation's test of one shown element under a camera;
    // false when the path-grid case decided it whole.
    bool decideElementView(ModelElement& element, int32_t index, ModelCameraHost& camera, bool cameraMode);
    // Moved to a free teleport point near the main character, facing it.
    void teleportNearMainCharacter(const Model& main, const CurrentTime& time);
    // Registers the model in its scene's areas when it takes part in them
    // (pvsIndex set; a nameless model made again from a save waits for its
    // record's index instead).
    void registerVisibility();
    void unregisterVisibility();
    // The parts' volumes where the model now stands.
    void placeVisibilityVolumes();
    bool standInVisibleBounds(const PoseMatrix& frame, Vector3& min, Vector3& max) const;
    // Release's check of every element: no static instance, hidden, its
    // light links and light set let go, its levels checked.
    void releaseElementAttachments();
    void markPlacementDirty();
    // Every element's change of level or skin answered (its bounds again,
    // and the model's placement marks for a skin that moved) and its
    // sort-key offset set: 0, or under the camera-mode flag by the distance
    // of its current level's box from the scene's current camera. Placement
    // and the render preparation share it.
    void settleElementChanges();
    // The scene's current camera while the camera-mode flag is set.
    std::optional<Vector3> sortingCamera() const;
    // The texture set (0 with "Invalid texture set [%i] for model [%s]:
    // Choice default value" outside 0 to 99) stored in the model and given
    // to every element, without the relight.
    void moveToTextureSet(int32_t set);
    int32_t readElements(DataStream& in);
    // The held data is about to be deleted (its manager is cleared): the
    // pushed levels let go of what they made in its meshes, and the elements
    // stop looking into it.
    void forgetData();

    PoseMatrix pose_;
    PoseMatrix inversePose_;
    int32_t sceneLink_;
    std::string instanceName_;
    std::unique_ptr<ModelControllerSlot> controllerSlot_;
    bool standInData_ = false;
    // The model data resource's contents while the model shows it.
    KvModelDefault* data_ = nullptr;
    Vector3 scale_{1.0f, 1.0f, 1.0f};
    int32_t textureSet_ = 0;
    bool outOfView_ = false;
    // The height offsets addBone was given, by bone name.
    std::vector<BoneHeight> boneHeights_;
    std::vector<ModelElement> elements_;
    // The debug models' data: named elements without meshes.
    std::unique_ptr<KvModelDefault> standIn_;
    // Declared after the data it guards so that it lets the entry go first.
    ModelResourceHold resource_{[this] { forgetData(); }};
    ModelContextLink contextLink_{instanceName_};
    std::unique_ptr<ModelMorph> morph_;
    bool hasBounds_ = false;
    Vector3 boundsMin_;
    Vector3 boundsMax_;
    std::vector<GameObjectLink> elementLights_;
    std::string lightSet_ = "_default";
    ModelSceneHost* sceneHost_ = nullptr;
    ModelDrawHost* drawHost_ = nullptr;
    // A model without elements, or with the debug models' mesh-less ones,
    // has one volume for its parts: the box of the bounds the scene gave it,
    // else a small sphere at its origin.
    IntersectionOBBox standInBox_;
    IntersectionSphere standInSphere_;
    bool standInBoxed_ = false;
};

} // namespace kv
