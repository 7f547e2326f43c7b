// A model's steps in the scene's frame: simulate and update once per fixed
// step, frameUpdate once per frame, renderUpdate before the draw lists. Each
// costly job runs only on its flag: light collection on LIGHTS_PENDING,
// relight on RELIGHT_PENDING (every frame for an in-view model with rootless
// elements), the waves on WAVES_PENDING, the full pose only for a model the
// camera may see, the physics bones on PHYSICS_BONES_PENDING, the action
// items only for a model in view.
#include "model/Model.h"

#include "core/math/Quaternion.h"
#include "core/math/Rotation.h"
#include "core/time/CurrentTime.h"
#include "model/ModelCameraHost.h"
#include "model/ModelMorph.h"
#include "model/ModelSceneHost.h"
#include "model/data/KvMesh.h"

namespace kv {

namespace {

// The model moves by its own root motion (or by physics) when it has one of
// these.
constexpr uint32_t ROOT_MOTION_FLAGS =
    ModelFlag::ROOTLESS_ELEMENT | ModelFlag::ROOT_SKELETON | ModelFlag::PHYSICS_DRIVEN | ModelFlag::HAS_CONTROLLER;

} // namespace

bool Model::crowdOutOfSight() const
{
    return (flagsEx & ModelFlagEx::CROWD) != 0 && (flags & ModelFlag::POTENTIALLY_VISIBLE) == 0;
}

const Model* Model::parentModel() const
{
    if (parentLink.parent == 0)
        return nullptr;
    const GameObject* parent = parentLink.parent.objectIn(table());
    return parent && parent->type() == OBJECT_MODEL ? static_cast<const Model*>(parent) : nullptr;
}

bool Model::simulate(const CurrentTime& time, int32_t phaseFlags)
{
    flags &= ~ModelFlag::POSE_CHANGED;
    if (crowdOutOfSight())
        return true;
    // A morph follows the world clock here, even for a hidden model, and
    // writes the player's morph channels.
    if (morph_)
        (void)morph_->update(time, animation.skeleton.morphWeights);
    if (!active())
        return true;
    if ((flags & ModelFlag::IN_VIEW) != 0 &&
        ((flags & ModelFlag::PHYSICS_STATE) != 0 || (phaseFlags & STEP_LIGHTS) != 0))
        flags |= ModelFlag::LIGHTS_PENDING;
    chooseLevelsOfDetail();
    if ((phaseFlags & STEP_MIRRORS) != 0 && (flags & ModelFlag::IN_VIEW) != 0)
        placeMirrorPlanes();
    const bool quiet = (flags & (ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::ALWAYS_ANIMATE)) == 0;
    animation.advance(time, quiet);
    applyRootMotion();
    return true;
}

void Model::chooseLevelsOfDetail()
{
    Vector3 camera;
    if (!lodRanges || !sceneHost_ || !sceneHost_->cameraPosition(camera))
        return;
    PoseMatrix place;
    (void)getWorldPose(place);
    const Vector3 d = camera - place.origin;
    const float d2 = dot(d, d);
    // A change of level marks the element and the model (levelOfDetailChanged).
    for (ModelElement& element : elements_)
        if ((element.flags & ModelElement::FLAG_SHOWN) != 0)
            (void)element.chooseLod(*lodRanges, d2);
}

void Model::placeMirrorPlanes()
{
    constexpr uint32_t reflecting = ModelElement::FLAG_IN_VIEW | ModelElement::FLAG_REFLECTS;
    ModelCameraHost* camera = cameraHost();
    if (!sceneHost_ || !data_ || !camera || !camera->hasCamera())
        return;
    for (const ModelElement& element : elements_) {
        if ((element.flags & reflecting) != reflecting)
            continue;
        const KvMesh* mesh = element.lodMesh(element.currentLod);
        if (!mesh)
            continue;
        PoseMatrix world;
        memberWorldMatrix(mesh->placement, world);
        sceneHost_->setMirrorPlane(world.origin, normalized(world.rotation.row[1]));
    }
}

void Model::applyRootMotion()
{
    const bool pending = animation.rootMotionActive;
    if ((flags & ROOT_MOTION_FLAGS) == 0 && !pending)
        return;
    const bool linked = parentLink.parent != 0;
    if (physicsAttached() && (flags & ModelFlag::PHYSICS_DRIVEN) != 0) {
        // The body carries the model: the controller takes the motion, and
        // the pose is set again for what the body did.
        if (pending && !linked && controllerSlot_)
            controllerSlot_->call("apply root motion");
        (void)setPose(pose_);
    } else if (pending && !linked) {
        if (controllerSlot_ && physicsAttached()) {
            controllerSlot_->call("apply root motion");
        } else {
            const auto& motion = animation.rootMotion;
            PoseMatrix moved = pose_;
            for (int axis = 0; axis < 3; ++axis)
                moved.origin += pose_.rotation.row[axis] * (scale_[axis] * motion.translation[axis]);
            moved.rotate(quaternionToMatrix3(motion.rotation));
            (void)setPose(moved);
        }
    }
    animation.rootMotionActive = false;
    animation.rootMotion = BoneTransform {{}, {}, {}};
    // A controller that gave up on the motion is deleted only now.
    if (controllerSlot_ && controllerSlot_->releaseRequested())
        releaseController();
}

bool Model::update(const CurrentTime& time, int32_t phaseFlags)
{
    if (!active() || crowdOutOfSight())
        return true;
    const bool potentiallyVisible = (flags & ModelFlag::POTENTIALLY_VISIBLE) != 0;
    if (parentLink.parent != 0)
        updateLink(time);
    if (controllerSlot_ && !(sceneHost_ && sceneHost_->dialogRunning()) && walk_distance >= 0.0f)
        (void)followMainCharacter(time);
    if ((flags & ModelFlag::ROOT_SKELETON) != 0 && physicsAttached())
        beginPhysicsUpdate();
    if (controllerSlot_ && ((flags & ROOT_MOTION_FLAGS) != 0 || animation.rootMotionActive)) {
        controllerSlot_->updateAt(time);
        // Deleted only now that its update has returned.
        if (controllerSlot_->releaseRequested())
            releaseController();
    }
    if (potentiallyVisible)
        if (const Model* parent = parentModel())
            animation.syncToParent(parent->animation);
    const bool partial = (phaseFlags & STEP_PARTIAL_POSE) != 0 &&
        (flags & (ModelFlag::ALWAYS_ANIMATE | ModelFlag::ROOT_SKELETON)) != 0 &&
        (flagsEx & ModelFlagEx::CROWD) == 0;
    animation.buildPose(time, partial, mainCharacter());
    // The physics bones follow the new pose (none without a physics scene).
    if (physicsAttached() && potentiallyVisible)
        flags &= ~ModelFlag::PHYSICS_BONES_PENDING;
    // The camera emptied its spot at its own update, before the models'
    // turn; each model in view now offers it its items.
    if ((flags & ModelFlag::IN_VIEW) != 0 && active())
        (void)actionItems.update(cameraHost());
    return true;
}

void Model::beginPhysicsUpdate()
{
    // The body's pose starts the step, smoothed by the controller; without a
    // physics scene the body stands where the model does.
    flags |= ModelFlag::ALWAYS_ANIMATE;
    const PoseMatrix start = pose_;
    if (controllerSlot_)
        controllerSlot_->call("smooth position");
    (void)setPose(start);
}

bool Model::frameUpdate(const CurrentTime& time, int32_t)
{
    flagsEx &= ~ModelFlagEx::POSE_REQUESTED;
    animation.updateHeadTracker(time, mainCharacter());
    return true;
}

bool Model::renderUpdate(const CurrentTime&, int32_t)
{
    if (crowdOutOfSight() || !active())
        return true;
    if ((flags & ModelFlag::IN_VIEW) != 0 && (flagsEx & ModelFlagEx::WAVES_PENDING) != 0) {
        flagsEx &= ~ModelFlagEx::WAVES_PENDING;
        applyMaterialWaves();
    }
    const bool forced = (flags & ModelFlag::FORCE_SKINS) != 0;
    flags &= ~ModelFlag::FORCE_SKINS;
    for (ModelElement& element : elements_)
        if ((element.flags & ModelElement::FLAG_SHOWN) != 0)
            element.updateSkin(element.currentLod, forced);
    constexpr uint32_t relitEveryFrame = ModelFlag::IN_VIEW | ModelFlag::ROOTLESS_ELEMENT;
    if ((flags & ModelFlag::RELIGHT_PENDING) != 0 || (flags & relitEveryFrame) == relitEveryFrame)
        (void)relight();
    constexpr uint32_t collect = ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::LIGHTS_PENDING;
    if ((flags & collect) == collect) {
        flags &= ~ModelFlag::LIGHTS_PENDING;
        (void)collectLights();
    }
    return true;
}

} // namespace kv
