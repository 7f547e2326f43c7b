// The model as its elements and their meshes' instancing groups see it.
#include "model/Model.h"

#include "model/ModelSceneHost.h"
#include "model/ModelSettings.h"
#include "model/data/KvMesh.h"
#include "model/data/MeshRuntime.h"
#include "model/data/MeshInstanceMember.h"

#include <algorithm>
#include <cstring>

namespace kv {

void Model::addLodBones(const KvMesh& mesh, std::vector<int32_t>& boneMap)
{
    // The mesh's bones become the model's named places where they stand in
    // the bind pose, so that objects link to them and bone positions are
    // asked of them. No animation drives them yet: the mesh draws in its
    // bind pose.
    // Bones stand in the mesh's own space; the model's places are in its.
    for (const MeshBone& bone : mesh.bones) {
        PoseMatrix place = bone.placement;
        place.multiply(mesh.placement);
        addBone(bone.name, place);
    }
    boneMap.assign(mesh.bones.size(), -1);
}

void Model::removeLodBones(const KvMesh&) {}

bool Model::skeletonBoneMatrix(int32_t bone, PoseMatrix& out) const
{
    if (bone < 0 || bone >= animation.boneCount())
        return false;
    out = PoseMatrix::identity();
    return true;
}

std::string Model::memberElementName(int32_t element) const
{
    if (element < 0 || element >= static_cast<int32_t>(elements_.size()))
        return "NULL";
    return elements_[static_cast<size_t>(element)].name();
}

void Model::describeElement(int32_t element, ModelElementInfo& out) const
{
    out = ModelElementInfo {};
    if (element >= 0 && element < static_cast<int32_t>(elements_.size())) {
        const ModelElement& described = elements_[static_cast<size_t>(element)];
        described.describe(out);
        if (described.lightSet)
            return;
    }
    // Until a light set is handed to the elements, the model's named one
    // tells instancing groups apart.
    out.lightSetName = {};
    const std::string& lightSet = lightSet_.empty() ? std::string("UNDEFINED") : lightSet_;
    std::memcpy(out.lightSetName.data(), lightSet.data(), std::min(lightSet.size(), out.lightSetName.size() - 1));
}

void Model::setElementInstanced(int32_t element, const KvMesh& mesh, bool instanced)
{
    // Each level keeps its own mark; the element's flag follows the current
    // level's.
    if (element < 0 || element >= static_cast<int32_t>(elements_.size()))
        return;
    elements_[static_cast<size_t>(element)].markInstanced(mesh, instanced);
}

void Model::memberWorldMatrix(const PoseMatrix& meshPlacement, PoseMatrix& out) const
{
    PoseMatrix scaled;
    scaledPose(scaled);
    out = meshPlacement;
    out.multiply(scaled);
}

TextureManager* Model::textureManager() const
{
    return modelSettings().textures;
}

MaterialVideo Model::materialVideo() const
{
    const ModelSettings& settings = modelSettings();
    return settings.materialVideo ? settings.materialVideo() : MaterialVideo {};
}

bool Model::fixedPipeline() const
{
    return meshRuntime().currentDevice().fixedPipeline;
}

bool Model::engineDebug() const
{
    return modelSettings().debugLines();
}

int32_t Model::elementSceneValue(int32_t element) const
{
    // The element's entry lives in the model's registration: elements of
    // equal look merge when they stand in the same first area.
    if (element < 0 || element >= elementCount() || pvsIndex < 0 || !sceneHost_)
        return -1;
    return sceneHost_->visibilityEntry(*this, element);
}

bool Model::modelInView() const
{
    return active() && (flags & ModelFlag::IN_VIEW) != 0;
}

double Model::gameTime() const
{
    const ModelSettings& settings = modelSettings();
    return settings.gameTime ? settings.gameTime() : 0.0;
}

const ModelElementSettings& Model::elementSettings() const
{
    return modelSettings().element;
}

void Model::levelOfDetailChanged()
{
    // What a change of level moves: the visibility areas, the physics bones
    // and the skins.
    flags |= ModelFlag::PVS_PENDING | ModelFlag::PHYSICS_BONES_PENDING | ModelFlag::FORCE_SKINS;
    // The new level's materials take the script waves again.
    flagsEx |= ModelFlagEx::WAVES_PENDING;
}

} // namespace kv
