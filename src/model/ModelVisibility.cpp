// The model in its scene's visibility registry: registered from creation to
// release when it takes part in the scene's areas, one part per element.
#include "model/Model.h"

#include "core/object/GameObjectLink.h"
#include "model/ModelSceneHost.h"

#include <algorithm>

namespace kv {
namespace {

constexpr float STAND_IN_SPHERE_RADIUS = 0.5f;
constexpr float STAND_IN_MIN_HALF_EXTENT = 0.01f;

} // namespace

int32_t Model::visibilityLink() const
{
    return static_cast<int32_t>(GameObjectLink::fromObject(this).word());
}

int32_t Model::visibilityPartCount() const
{
    return elements_.empty() ? 1 : elementCount();
}

const Intersection* Model::visibilityPartVolume(int32_t part) const
{
    if (part < 0 || part >= visibilityPartCount())
        return nullptr;
    if (elements_.empty() || standInData_) {
        if (standInBoxed_)
            return &standInBox_;
        return &standInSphere_;
    }
    const ModelElement& element = elements_[static_cast<size_t>(part)];
    const int32_t lod = std::clamp(element.currentLod, 0, LOD_COUNT - 1);
    if (!element.lodMesh(lod))
        return nullptr;
    return &element.lods[static_cast<size_t>(lod)].box;
}

void Model::placeVisibilityVolumes()
{
    for (ModelElement& element : elements_)
        element.refreshBounds();
    // The stand-in volume: the scene-given bounds as a world box, else a
    // small sphere where the model stands.
    PoseMatrix place;
    (void)getWorldPose(place);
    standInBoxed_ = hasBounds_;
    if (standInBoxed_) {
        Vector3 min;
        Vector3 max;
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 local {(corner & 1) ? boundsMax_.x : boundsMin_.x,
                (corner & 2) ? boundsMax_.y : boundsMin_.y, (corner & 4) ? boundsMax_.z : boundsMin_.z};
            const Vector3 p = place.transformPoint(local);
            for (int axis = 0; axis < 3; ++axis) {
                min[axis] = corner == 0 ? p[axis] : std::min(min[axis], p[axis]);
                max[axis] = corner == 0 ? p[axis] : std::max(max[axis], p[axis]);
            }
        }
        Vector3 half = (max - min) * 0.5f;
        for (int axis = 0; axis < 3; ++axis)
            half[axis] = std::max(half[axis], STAND_IN_MIN_HALF_EXTENT);
        standInBox_.setPoseScaled(PoseMatrix::translation((min + max) * 0.5f), half);
        return;
    }
    standInSphere_.setPoseUniform(PoseMatrix::translation(place.origin), STAND_IN_SPHERE_RADIUS);
}

void Model::registerVisibility()
{
    pvsIndex = -1;
    // The record of a model made again from a save brings its index back,
    // and its saved registration is found by link.
    if (!sceneHost_ || instanceName_.empty() || !inSceneVolumes())
        return;
    placeVisibilityVolumes();
    (void)sceneHost_->registerVisibility(*this);
}

void Model::updateVisibilityAreas()
{
    if (pvsIndex < 0 || !sceneHost_)
        return;
    placeVisibilityVolumes();
    sceneHost_->updateVisibility(*this);
}

void Model::unregisterVisibility()
{
    // Whatever its shadow bits say now: a registration left behind would
    // keep the released model.
    if (sceneHost_ && pvsIndex >= 0)
        sceneHost_->unregisterVisibility(*this);
    pvsIndex = -1;
}

} // namespace kv
