/*
 * Gives the registry one volume to test for a model. place() picks box or sphere and records the
 * choice in boxed_, which visibilityPartVolume() follows, so a model that moves keeps its old
 * volume until place() runs again.
 */
#include "scene/pvs/SceneModelVisibility.h"

#include "core/object/GameObjectLink.h"
#include "model/Model.h"

#include <algorithm>

namespace kv {
namespace {

constexpr float MODEL_SPHERE_RADIUS = 0.5f;
constexpr float MODEL_MIN_HALF_EXTENT = 0.01f;

} // namespace

void SceneModelVisibility::place()
{
    Vector3 min;
    Vector3 max;
    boxed_ = model_.visibleBounds(PoseMatrix::identity(), min, max);
    if (boxed_) {
        Vector3 half = (max - min) * 0.5f;
        // A flat model has no extent on one axis; raising each half extent to at least 0.01 turns
        // (2, 0, 1) into (2, 0.01, 1), so the box keeps some thickness.
        for (int axis = 0; axis < 3; ++axis)
            half[axis] = std::max(half[axis], MODEL_MIN_HALF_EXTENT);
        box_.setPoseScaled(PoseMatrix::translation((min + max) * 0.5f), half);
        return;
    }
    PoseMatrix pose;
    (void)model_.getWorldPose(pose);
    sphere_.setPoseUniform(PoseMatrix::translation(pose.origin), MODEL_SPHERE_RADIUS);
}

const std::string& SceneModelVisibility::visibilityName() const
{
    return model_.name();
}

int32_t SceneModelVisibility::visibilityLink() const
{
    return static_cast<int32_t>(GameObjectLink::fromObject(&model_).word());
}

const Intersection* SceneModelVisibility::visibilityPartVolume(int32_t part) const
{
    if (part != 0)
        return nullptr;
    if (boxed_)
        return &box_;
    return &sphere_;
}

bool SceneModelVisibility::visibilityAnimating() const
{
    return model_.bodyChannel().current >= 0;
}

} // namespace kv
