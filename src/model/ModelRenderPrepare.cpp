// The model's render preparation, once per frame while the draw lists are
// built, and the immediate update a dialog shot asks for.
//
// Element flag 0x1 (potentially visible) comes from the scene's areas, or,
// under the camera-mode flag, from the camera's view volume; 0x2 (in view)
// from the materials of the current level, each within the camera's range
// and view. The model takes POTENTIALLY_VISIBLE and IN_VIEW from its
// elements.
#include "model/Model.h"

#include "core/time/CurrentTime.h"
#include "model/ModelCameraHost.h"
#include "model/ModelSceneHost.h"
#include "model/ModelSettings.h"
#include "render/resource/material/Material.h"

namespace kv {

namespace {

constexpr uint32_t ELEMENT_SEEN = ModelElement::FLAG_POTENTIALLY_VISIBLE | ModelElement::FLAG_IN_VIEW;

void setElementSeen(ModelElement& element, bool seen)
{
    element.flags = seen ? element.flags | ELEMENT_SEEN : element.flags & ~ELEMENT_SEEN;
}

} // namespace

bool Model::prepareRender()
{
    const bool wasInView = (flags & ModelFlag::IN_VIEW) != 0;
    flags &= ~(ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW);
    if (!active())
        return false;

    // A script asked for the pose: every element counts as seen.
    if ((flagsEx & ModelFlagEx::POSE_REQUESTED) != 0) {
        flags |= ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW;
        for (ModelElement& element : elements_) {
            element.flags |= ELEMENT_SEEN;
            for (const auto& material : element.currentSlot().materials)
                material->flags |= Material::FLAG_SHOWN;
        }
        return true;
    }

    // A model on a parent nobody may see is not seen either.
    if (const Model* parent = parentModel(); parent && (parent->flags & ModelFlag::POTENTIALLY_VISIBLE) == 0)
        return false;
    const bool cameraMode = modelSettings().cameraMode();
    if (cameraMode && sceneHost_ && !sceneHost_->screenSpriteShows(*this))
        return false;

    settleElementChanges();
    if ((flags & ModelFlag::PVS_PENDING) != 0) {
        flags &= ~ModelFlag::PVS_PENDING;
        updateVisibilityAreas();
    }

    ModelCameraHost* camera = cameraHost();
    const bool hasCamera = camera && camera->hasCamera();
    for (int32_t i = 0; i < elementCount(); ++i) {
        ModelElement& element = elements_[static_cast<size_t>(i)];
        const bool shown = (element.flags & ModelElement::FLAG_SHOWN) != 0;
        if (!shown)
            element.flags &= ~ELEMENT_SEEN;
        else if (hasCamera)
            (void)decideElementView(element, i, *camera, cameraMode);
        // Without a camera a shown element keeps last frame's flags, but
        // brings the model no view from them.
        if ((!shown || hasCamera) && (element.flags & ModelElement::FLAG_IN_VIEW) != 0) {
            flags |= ModelFlag::IN_VIEW;
            flagsEx &= ~ModelFlagEx::CROWD_UNSEEN;
        }
        if ((element.flags & ModelElement::FLAG_POTENTIALLY_VISIBLE) != 0)
            flags |= ModelFlag::POTENTIALLY_VISIBLE;
    }

    // A model that comes into view is posed for this very frame.
    if (!wasInView && (flags & ModelFlag::IN_VIEW) != 0) {
        CurrentTime still;
        still.game.time = gameTime();
        animation.buildPose(still, false, false);
    }
    return (flags & (ModelFlag::IN_VIEW | ModelFlag::ALWAYS_ANIMATE)) != 0;
}

bool Model::decideElementView(ModelElement& element, int32_t index, ModelCameraHost& camera, bool cameraMode)
{
    element.flags |= ELEMENT_SEEN;
    if ((flags & ModelFlag::SHADOW_RECEIVER) != 0 && (flags & ModelFlag::ELEMENT_RECEIVER) == 0) {
        setElementSeen(element, sceneHost_ && sceneHost_->showsShadowReceivers());
    } else if ((flags & ModelFlag::PATH_GRID) != 0) {
        setElementSeen(element, sceneHost_ && sceneHost_->showsPathGrid());
        return false;
    } else if (!cameraMode) {
        if (pvsIndex >= 0 && sceneHost_ && !sceneHost_->partVisible(*this, index))
            element.flags &= ~ModelElement::FLAG_POTENTIALLY_VISIBLE;
    } else if (!camera.boxInView(element.currentSlot().box)) {
        element.flags &= ~ModelElement::FLAG_POTENTIALLY_VISIBLE;
    }

    element.flags &= ~ModelElement::FLAG_IN_VIEW;
    if ((element.flags & ModelElement::FLAG_POTENTIALLY_VISIBLE) == 0 ||
        (element.flags & ModelElement::FLAG_DISTANCE_HIDDEN) != 0)
        return true;
    const ModelElementLod& slot = element.currentSlot();
    for (size_t k = 0; k < slot.materials.size(); ++k) {
        // A material is its mesh part; a part without its box is judged by
        // the level's.
        const IntersectionOBBox& box = k < slot.partBoxes.size() ? slot.partBoxes[k] : slot.box;
        const bool inRange = camera.boxWithinRange(box) && camera.boxInView(box);
        Material& material = *slot.materials[k];
        const bool shows = material.hasFlag(Material::FLAG_VISIBLE) && inRange;
        material.flags = shows ? material.flags | Material::FLAG_SHOWN : material.flags & ~Material::FLAG_SHOWN;
        if (inRange)
            element.flags |= ModelElement::FLAG_IN_VIEW;
    }
    // The debug models' elements have no meshes: the model's stand-in
    // volume stands for them.
    if (standInData_ && slot.materials.empty()) {
        const bool inRange = !standInBoxed_ || (camera.boxWithinRange(standInBox_) && camera.boxInView(standInBox_));
        if (inRange)
            element.flags |= ModelElement::FLAG_IN_VIEW;
    }
    return true;
}

bool Model::updateNow(const CurrentTime& time)
{
    CurrentTime still = time;
    still.game.delta = 0.0;
    still.world.delta = 0.0;
    still.real.delta = 0.0;
    flags |= ModelFlag::RELIGHT_PENDING | ModelFlag::PVS_PENDING | ModelFlag::LIGHTS_PENDING |
        ModelFlag::FORCE_SKINS | ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW | ModelFlag::ALWAYS_ANIMATE;
    (void)simulate(still, 0);
    (void)update(still, 0);
    (void)renderUpdate(still, 0);
    for (ModelElement& element : elements_) {
        element.flags |= ModelElement::FLAG_CHANGED;
        if (data_ && (element.flags & ModelElement::FLAG_SHOWN) != 0)
            element.refreshBounds();
    }
    return prepareRender();
}

} // namespace kv
