// The model as its elements and their meshes' instancing groups see it.
#include "model/Model.h"

#include "core/log/Logger.h"
#include "core/memory/CachePrefetch.h"
#include "model/ModelSceneHost.h"
#include "model/anim/AnimationTrackerMapManager.h"
#include "model/ModelSettings.h"
#include "model/data/KvMesh.h"
#include "model/data/MeshRuntime.h"
#include "model/data/MeshInstanceMember.h"

#include <algorithm>
#include <cstring>

namespace kv {

void Model::addLodBones(const KvMesh& mesh, std::vector<int32_t>& boneMap)
{
    // Until the skeleton is sorted and the level mapped onto it, its bones
    // stand in their bind placement.
    boneMap.assign(mesh.bones.size(), -1);
    // In a game the tracker map says which bones follow a look target, and
    // a character without one has no skeleton; a model outside a game's
    // scene has no maps and keeps its bones untracked.
    const AnimationMapData* trackerMap = nullptr;
    if (AnimationTrackerMapManager* const maps = sceneHost_ ? sceneHost_->trackerMaps() : nullptr) {
        std::string mapName;
        trackerMap = chooseTrackerMap(*maps, modelDataName(), mapName);
        if (!trackerMap) {
            logger().error("Expected character tracker data for model [%s]", mapName.c_str());
            return;
        }
    }
    for (size_t bone = 0; bone < mesh.bones.size(); ++bone)
        (void)animation.skeleton.addBone(static_cast<int32_t>(bone), mesh, trackerMap);
}

void Model::removeLodBones(const KvMesh& mesh)
{
    for (size_t bone = 0; bone < mesh.bones.size(); ++bone)
        (void)animation.skeleton.removeLodBone(static_cast<int32_t>(bone), mesh);
}

bool Model::skeletonBoneMatrix(int32_t bone, PoseMatrix& out) const
{
    const ModelSkeleton& skeleton = animation.skeleton;
    if (skeleton.orderStale() || bone < 0 || bone >= boneCount())
        return false;
    out = skeleton.bones[static_cast<size_t>(bone)].matrix;
    return true;
}

bool Model::remapSkinnedMeshes(const ModelSkeleton& skeleton)
{
    bool mapped = false;
    for (ModelElement& element : elements_) {
        for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod) {
            ModelElementLod& slot = element.lods[static_cast<size_t>(lod)];
            const KvMesh* mesh = element.lodMesh(lod);
            if (!mesh || !slot.pushed() || mesh->bones.empty() || mesh->hasBakedFrames())
                continue;
            // A bone the skeleton lacks follows bone 0; the map stays usable.
            (void)skeleton.remapMesh(*mesh, slot.boneMap);
            mapped = true;
        }
    }
    return mapped;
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
    out = composeMemberPlacement(meshPlacement, pose_, scale_);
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

void Model::prefetchDrawState() const
{
    prefetchBytes(this, CACHE_LINE_BYTES);
    // The draws call the model through its element owner's face, whose
    // table pointer lies on a line of its own.
    prefetchBytes(static_cast<const ModelElementOwner*>(this), CACHE_LINE_BYTES);
    prefetchObject(flags);
    prefetchObject(pose_);
    prefetchObject(inversePose_);
    prefetchObject(data_);
    prefetchObject(scale_);
    prefetchObject(outOfView_);
    prefetchObject(elements_);
    prefetchObject(elementLights_);
    prefetchObject(sceneHost_);
    prefetchObject(drawHost_);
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
