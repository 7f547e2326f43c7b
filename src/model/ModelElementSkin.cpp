// The per-frame skin update of an element's level of detail and its world
// boxes: baked frames run on the game clock, skeleton-driven matrices follow
// the model's bones, and the fixed pipeline's skinned copy is uploaded when
// the element is seen (far elements, if the settings say so, only every few
// frames).
#include "core/util/Random.h"
#include "model/ModelElement.h"
#include "model/ModelElementOwner.h"
#include "model/ModelElementSettings.h"
#include "model/data/BakedFrameSampler.h"
#include "model/data/KvModelDefault.h"
#include "model/data/MeshAnimInstance.h"

#include <algorithm>

namespace kv {

namespace {

// A box of the mesh placed in the world: after its bone when it follows one
// and the matrices are model-space, then after the model's scaled pose.
PoseMatrix skinBoxPlacement(const KvMeshBox& box, const ModelElementLod& slot, const PoseMatrix& model)
{
    PoseMatrix pose = box.placement;
    const bool followsBone = box.bone >= 0 && static_cast<size_t>(box.bone) < slot.boneMatrices.size();
    if (followsBone)
        pose.multiply(slot.boneMatrices[static_cast<size_t>(box.bone)]);
    if (!followsBone || !slot.matricesInWorld)
        pose.multiply(model);
    return pose;
}

} // namespace

void ModelElement::sampleBakedFrames(ModelElementLod& slot, const KvMesh& mesh) const
{
    const double position = static_cast<double>(mesh.bakedSpeed) * owner_->gameTime() + slot.randomPhase;
    for (size_t bone = 0; bone < slot.boneMatrices.size(); ++bone)
        (void)sampleBakedFrame(mesh, static_cast<int32_t>(bone), position, slot.boneMatrices[bone]);
    slot.matricesInWorld = false;
}

void ModelElement::skinFromSkeleton(ModelElementLod& slot, const KvMesh& mesh, int32_t lod)
{
    const size_t count = std::min(slot.boneMatrices.size(), mesh.bones.size());
    for (size_t bone = 0; bone < count; ++bone)
        slot.boneMatrices[bone] = mesh.bones[bone].offset;
    const bool mapped = slot.boneMap.size() == slot.boneMatrices.size();
    if (mapped) {
        PoseMatrix placement;
        owner_->scaledPose(placement);
        for (size_t bone = 0; bone < count; ++bone) {
            PoseMatrix skeletonBone;
            const int32_t driver = slot.boneMap[bone];
            if (driver < 0 || !owner_->skeletonBoneMatrix(driver, skeletonBone)) {
                // A bone no skeleton bone drives keeps its bind placement in
                // the model's space, so that the skin stands in its bind
                // pose instead of folding onto the bones' joints.
                skeletonBone = mesh.bones[bone].placement;
                skeletonBone.multiply(mesh.placement);
            }
            slot.boneMatrices[bone].multiply(skeletonBone);
            slot.boneMatrices[bone].multiply(placement);
        }
    }
    slot.matricesInWorld = mapped;

    const bool seen = (flags & FLAG_IN_VIEW) != 0 && owner_->modelInView();
    if (!seen || !mapped)
        return;
    MeshAnimInstance* instance = heldInstance(slot, mesh, lod);
    if (!instance)
        return;
    const ModelElementSettings& settings = owner_->elementSettings();
    if (settings.ffpAnimationLodUpdate) {
        // The counter starts anywhere, so that equal far models spread their
        // uploads over the frames, and advances once per update.
        int32_t counter = slot.skinCounter();
        if (counter <= 0 || counter > ModelElementLod::SKIN_COUNTER_WRAP)
            counter = randomInt() % ModelElementLod::SKIN_COUNTER_WRAP + 1;
        slot.setSkinCounter(counter >= ModelElementLod::SKIN_COUNTER_WRAP ? 1 : counter + 1);
        const int32_t period = settings.ffpAnimationLodUpdatePeriod[static_cast<size_t>(std::clamp(lod, 0, 2))];
        if (period > 0 && counter % period != 0)
            return;
    }
    if ((owner_->modelFlags() & MODEL_FLAG_BONE_POSE) != 0)
        slot.flags &= ~ModelElementLod::FLAG_SKIN_REQUESTED;
    if (instance->skin(slot.boneMatrices))
        (void)instance->upload();
}

void ModelElement::updateSkin(int32_t lod, bool forced)
{
    if (lod < 0 || lod >= LOD_COUNT)
        return;
    ModelElementLod& slot = lods[static_cast<size_t>(lod)];
    if (forced)
        slot.flags |= ModelElementLod::FLAG_SKIN_REQUESTED;
    if (slot.cloth)
        flags |= FLAG_CHANGED;
    const KvMesh* mesh = lodMesh(lod);
    if (slot.boneMatrices.empty() || !mesh)
        return;
    if (mesh->hasBakedFrames()) {
        sampleBakedFrames(slot, *mesh);
        flags |= FLAG_CHANGED | FLAG_SKIN_CHANGED;
        return;
    }
    if ((slot.flags & ModelElementLod::FLAG_SKIN_REQUESTED) == 0)
        return;
    flags |= FLAG_CHANGED | FLAG_SKIN_CHANGED;
    skinFromSkeleton(slot, *mesh, lod);
}

void ModelElement::refreshBounds()
{
    refreshBounds(std::clamp(currentLod, 0, LOD_COUNT - 1));
}

void ModelElement::refreshBounds(int32_t lod)
{
    const KvMesh* mesh = lodMesh(lod);
    if (!mesh)
        return;
    ModelElementLod& slot = lods[static_cast<size_t>(lod)];
    PoseMatrix model;
    owner_->scaledPose(model);
    slot.box.setPoseScaled(skinBoxPlacement(mesh->box, slot, model), mesh->box.halfSize);
    slot.partBoxes.resize(mesh->parts.size());
    for (size_t k = 0; k < mesh->parts.size(); ++k) {
        const KvMeshBox& box = mesh->parts[k]->box;
        slot.partBoxes[k].setPoseScaled(skinBoxPlacement(box, slot, model), box.halfSize);
    }
}

} // namespace kv
