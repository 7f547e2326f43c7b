#include "model/Model.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/resource/ResourceEntry.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "core/math/Rotation.h"
#include "core/time/CurrentTime.h"
#include "model/ModelMorph.h"
#include "model/ModelSettings.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace kv {

namespace {

// The names of the path-finding grid's debug objects.
constexpr std::string_view PATH_GRID_PREFIX = "grid_";

} // namespace

Model::Model(std::string name, const PoseMatrix& pose, int32_t sceneLink) : Model(name, name, pose, sceneLink) {}

Model::Model(std::string modelData, std::string instanceName, const PoseMatrix& pose, int32_t sceneLink)
    : GameObject(std::move(modelData)), pose_(pose), inversePose_(pose.inverse()), sceneLink_(sceneLink),
      instanceName_(instanceName.substr(0, MAX_NAME))
{
    look_distance = modelSettings().interestDistance;
    if (instanceName_.starts_with(PATH_GRID_PREFIX)) {
        flags |= ModelFlag::PATH_GRID;
        logger().systemInfo("Registered path finding grid debug render object [%s] in scene", instanceName_.c_str());
    }
    flags &= ~ModelFlag::IN_VIEW;
    flags |= ModelFlag::VISIBLE | ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::RELIGHT_PENDING |
        ModelFlag::PVS_PENDING | ModelFlag::LIGHTS_PENDING;
    flagsEx |= ModelFlagEx::ENABLED;
}

Model::~Model()
{
    // A model the scene forgot to release still lets go of what it holds.
    if ((flags & ModelFlag::PUSHED) != 0)
        (void)release();
    else if (ResourceEntry* entry = resource_.entry())
        leaveContext(*entry, *this);
    // Pushed or not, a registration left behind would keep the freed model
    // in its scene's areas.
    unregisterVisibility();
    // The animation instances call back into the model as they go: they go
    // while it is whole.
    animation.release();
}

void Model::addBone(std::string name, const PoseMatrix& local, float heightOffset)
{
    BoneTransform bind;
    PoseMatrix turn = local;
    for (int axis = 0; axis < 3; ++axis) {
        const float length = std::sqrt(dot(local.rotation.row[axis], local.rotation.row[axis]));
        bind.scale[axis] = length;
        if (length > 0.0f)
            turn.rotation.row[axis] = local.rotation.row[axis] * (1.0f / length);
    }
    bind.rotation = quaternionFromMatrix(turn.rotation);
    bind.translation = local.origin;
    if (findBone(name) >= 0)
        return;
    (void)animation.skeleton.addPlacedBone(name, bind);
    if (heightOffset != 0.0f)
        boneHeights_.push_back(BoneHeight {std::move(name), heightOffset});
}

int32_t Model::findBone(const std::string& name) const
{
    // std::string_view compares bytes as unsigned chars, as a byte search does.
    const std::vector<SkeletonBone>& bones = animation.skeleton.bones;
    const std::string_view key = name;
    const auto at = std::lower_bound(bones.begin(), bones.end(), key,
        [](const SkeletonBone& bone, std::string_view wanted) { return bone.nameView() < wanted; });
    const int32_t index = static_cast<int32_t>(at - bones.begin());
    if (!name.empty() && at != bones.end() && at->nameView() == key)
        return index;
    return -index - 1;
}

bool Model::getWorldPose(PoseMatrix& out) const
{
    out = pose_;
    PoseMatrix followed;
    if (parentLink.parent != 0 && parentLink.evaluate(followed))
        out.multiply(followed);
    return true;
}

bool Model::getBoneWorldPose(PoseMatrix& out, int32_t bone) const
{
    if (bone < 0 || bone >= boneCount())
        return false;
    PoseMatrix world;
    getWorldPose(world);
    for (int axis = 0; axis < 3; ++axis)
        world.rotation.row[axis] = world.rotation.row[axis] * scale_[axis];
    out = animation.skeleton.bones[static_cast<size_t>(bone)].matrix;
    out.multiply(world);
    return true;
}

bool Model::getBoneParentWorldPose(PoseMatrix& out, int32_t bone) const
{
    if (bone < 0 || bone >= boneCount())
        return false;
    const int32_t parent = animation.skeleton.bones[static_cast<size_t>(bone)].parent;
    return parent >= 0 && getBoneWorldPose(out, parent);
}

bool Model::teleportToWaypoint(const std::string& name, const PoseMatrix* waypoint, float offset)
{
    if (name.empty())
        return logger().scriptError("Fail teleport object to empty destination: [%s]->NULL", this->name().c_str());
    if (!waypoint)
        return logger().error("Required waypoint with name [%s] to execute TELEPORT for object [%s]", name.c_str(),
            this->name().c_str());
    if (!std::isfinite(offset))
        return logger().scriptError("Fail teleport object [%s] to [%s]: the distance is not a number",
            this->name().c_str(), name.c_str());
    // A model faces along its first axis: the distance puts it that far
    // ahead of the waypoint (behind, when negative). Every placement goes
    // through placeAt.
    PoseMatrix placed = *waypoint;
    placed.origin += waypoint->rotation.row[0] * offset;
    (void)teleport(placed, CurrentTime{});
    return true;
}

} // namespace kv
