/*
 * Runs one element of a model through its detail levels: pushing and popping them, switching
 * texture sets, measuring bounds and tearing down. The element stores only its owner and an index,
 * and looks its data up through them on each use, so most methods must cope with finding none. The
 * flags carry the state between calls: shown, pushed, and lit according to the current level.
 * Levels should be popped and the element hidden before release, which logs what is still held and
 * then drops it anyway.
 */
#include "model/ModelElement.h"

#include "core/log/Logger.h"
#include "core/resource/kinds/LightSet.h"
#include "model/ModelElementOwner.h"
#include "model/data/KvModelDefault.h"
#include "model/data/MeshInstanceMember.h"
#include "render/resource/material/Material.h"

#include <algorithm>
#include <cstring>

namespace kv {

namespace {

// Bounds start inverted, with min at 10000 and max at -10000, so that the first corner replaces
// both. This holds for coordinates within that range; with no corner added, min stays above max.
constexpr float ELEMENT_BOUNDS_START = 10000.0f;

void growElementBounds(const BoxData& box, Vector3& min, Vector3& max)
{
    for (const Vector3& corner : box.corners) {
        min = {std::min(min.x, corner.x), std::min(min.y, corner.y), std::min(min.z, corner.z)};
        max = {std::max(max.x, corner.x), std::max(max.y, corner.y), std::max(max.z, corner.z)};
    }
}

} // namespace

ModelElementLod::ModelElementLod() = default;
ModelElementLod::~ModelElementLod() = default;
ModelElementLod::ModelElementLod(ModelElementLod&&) noexcept = default;
ModelElementLod& ModelElementLod::operator=(ModelElementLod&&) noexcept = default;

// Reports each thing still held but does not stop for it: the maps, instance and cloth are dropped
// either way.
void ModelElementLod::checkReleased()
{
    if ((flags & FLAG_PUSH_OK) != 0)
        logger().error("Pop model element lod before releasing");
    if (!materials.empty())
        logger().error("Model lod materials not deallocated");
    if (instance)
        logger().error("Model lod instance not deallocated");
    if (cloth)
        logger().error("Model lod cloth not deallocated");
    boneMap.clear();
    // Clearing a vector keeps its memory; shrinking asks for it to be given back.
    boneMap.shrink_to_fit();
    boneMatrices.clear();
    boneMatrices.shrink_to_fit();
    instance = nullptr;
    cloth = nullptr;
}

// An element without data returns early and so never gets the shown flag. A data flag on a single
// element can also mark the whole model as rootless.
ModelElement::ModelElement(ModelElementOwner& owner, int32_t index) : owner_(&owner), index_(index)
{
    const KvModelElement* data = dataElement();
    if (!data)
        return;
    flags |= FLAG_SHOWN;
    if ((data->flags & KvModelElement::FLAG_NO_LEADING_ROOT) != 0)
        owner.addModelFlags(MODEL_FLAG_ROOTLESS);
    if ((data->flags & KvModelElement::FLAG_HIDDEN) != 0) {
        flags &= ~FLAG_SHOWN;
        if (owner.engineDebug())
            logger().info("Hide custom model [%s] element [%s]", owner.memberName().c_str(), data->name.c_str());
    }
}

// Null when the owner has no model data or the index is outside its elements.
const KvModelElement* ModelElement::dataElement() const
{
    const KvModelDefault* data = owner_->modelData();
    if (!data || index_ < 0 || static_cast<size_t>(index_) >= data->elements.size())
        return nullptr;
    return data->elements[static_cast<size_t>(index_)].get();
}

KvMesh* ModelElement::lodMesh(int32_t lod) const
{
    const KvModelElement* data = dataElement();
    if (!data || lod < 0 || lod >= LOD_COUNT)
        return nullptr;
    // The model data is the owner's to change; the element reaches its meshes'
    // run-time companions (skinned copies, groups) through it.
    return const_cast<KvMesh*>(&data->lods[static_cast<size_t>(lod)]);
}

bool ModelElement::hasMaterials(int32_t lod) const
{
    return lod >= 0 && lod < LOD_COUNT && !lods[static_cast<size_t>(lod)].materials.empty();
}

std::string ModelElement::name() const
{
    const KvModelElement* data = dataElement();
    return data ? data->name : "NULL";
}

// Without data there is nothing to push and the result is true, so the element still counts as
// pushed. After a failure the levels that did go in stay in, and popPushedLods finds them by their
// own state.
bool ModelElement::pushLodsAndFlags()
{
    bool ok = true;
    if (dataElement()) {
        // The push stands left of the && so that a failed level does not keep later ones from
        // being tried: results of true, false, true give false, with the third level pushed.
        for (int32_t lod = 0; lod < LOD_COUNT; ++lod)
            ok = pushLod(lod, textureSet()) && ok;
    }
    // Clamped because currentLod is used as an array index; the lit flag follows this level alone.
    const ModelElementLod& current = lods[static_cast<size_t>(std::clamp(currentLod, 0, LOD_COUNT - 1))];
    if (ok && (current.flags & ModelElementLod::FLAG_LIT) != 0)
        flags |= FLAG_LIT;
    else
        flags &= ~FLAG_LIT;
    flags = ok ? (flags | FLAG_PUSHED) : (flags & ~FLAG_PUSHED);
    return ok;
}

bool ModelElement::pushAllLods()
{
    // Cleared first, so that a mark left by an earlier push does not outlive it.
    flags &= ~FLAG_REFLECTS;
    return pushLodsAndFlags();
}

bool ModelElement::popPushedLods(bool flag)
{
    bool ok = true;
    if (dataElement()) {
        for (int32_t lod = 0; lod < LOD_COUNT; ++lod)
            if (lods[static_cast<size_t>(lod)].pushed())
                ok = popLod(lod, flag) && ok;
    }
    return ok;
}

// The lights and the pushed flag go even when a level fails to pop; the result alone tells of the
// failure.
bool ModelElement::popAllLods(bool flag)
{
    const bool ok = popPushedLods(flag);
    lights.clear();
    flags &= ~FLAG_PUSHED;
    return ok;
}

bool ModelElement::applyTextureSet(uint32_t set)
{
    if (set == textureSet())
        return true;
    // Only an element whose three levels all went in is pushed again; one
    // whose push failed keeps its levels until it is hidden or popped.
    const bool again = (flags & (FLAG_SHOWN | FLAG_PUSHED)) == (FLAG_SHOWN | FLAG_PUSHED);
    // The old levels are popped before the set changes, while textureSet() still names the set
    // they were pushed with. The push below then reads the new one.
    if (again) {
        (void)popPushedLods(false);
        lights.clear();
        flags &= ~FLAG_PUSHED;
    }
    setTextureSet(set);
    if (!again)
        return true;
    flags &= ~FLAG_REFLECTS;
    const bool ok = pushLodsAndFlags();
    if ((flags & FLAG_REFLECTS) != 0)
        logger().systemInfo("Connected reflection for %s:%s (%s)", owner_->memberName().c_str(), name().c_str(),
            owner_->modelDataName().c_str());
    refreshBounds();
    return ok;
}

void ModelElement::bounds(Vector3& min, Vector3& max) const
{
    min = Vector3 {ELEMENT_BOUNDS_START, ELEMENT_BOUNDS_START, ELEMENT_BOUNDS_START};
    max = Vector3 {-ELEMENT_BOUNDS_START, -ELEMENT_BOUNDS_START, -ELEMENT_BOUNDS_START};
    const ModelElementLod& current = lods[static_cast<size_t>(std::clamp(currentLod, 0, LOD_COUNT - 1))];
    growElementBounds(current.box.box, min, max);
}

// Leaves the bounds inverted when the level has no mesh or the mesh has no parts.
void ModelElement::partBounds(int32_t lod, const PoseMatrix& placement, Vector3& min, Vector3& max) const
{
    min = Vector3 {ELEMENT_BOUNDS_START, ELEMENT_BOUNDS_START, ELEMENT_BOUNDS_START};
    max = Vector3 {-ELEMENT_BOUNDS_START, -ELEMENT_BOUNDS_START, -ELEMENT_BOUNDS_START};
    const KvMesh* mesh = lodMesh(lod);
    if (!mesh)
        return;
    const ModelElementLod& slot = lods[static_cast<size_t>(lod)];
    // Skeleton-driven matrices carry the model's own placement: it is taken
    // off again, so that the parts follow their bones (as the world boxes
    // do) under the placement asked for.
    PoseMatrix modelPlacement;
    owner_->scaledPose(modelPlacement);
    const PoseMatrix worldToModel = modelPlacement.inverse();
    for (const std::unique_ptr<KvMeshPart>& part : mesh->parts) {
        PoseMatrix pose = part->box.placement;
        const int32_t bone = part->box.bone;
        // A part with no bone, or with one past the level's matrices, keeps its own placement.
        if (bone >= 0 && static_cast<size_t>(bone) < slot.boneMatrices.size()) {
            pose.multiply(slot.boneMatrices[static_cast<size_t>(bone)]);
            // With the model at x 100 and a bone matrix that puts the part at x 103 in the world,
            // the inverse brings it back to 3, and a requested placement at x 20 then gives 23.
            if (slot.matricesInWorld)
                pose.multiply(worldToModel);
        }
        pose.multiply(placement);
        growElementBounds(computeOBBox(part->box.halfSize, pose), min, max);
    }
}

void ModelElement::describe(ModelElementInfo& out) const
{
    out = ModelElementInfo {};
    out.textureSet = textureSet();
    out.sceneValue = owner_->elementSceneValue(index_);
    static constexpr char UNDEFINED[] = "UNDEFINED";
    const char* lightSetName = lightSet ? lightSet->name : UNDEFINED;
    // Limited to one less than the array's size, so a long name is cut and the last character
    // stays free for the terminator.
    const size_t length = strnlen(lightSetName, out.lightSetName.size() - 1);
    std::memcpy(out.lightSetName.data(), lightSetName, length);
}

void ModelElement::release()
{
    if ((flags & FLAG_SHOWN) != 0 || !lights.empty())
        logger().error(" Can't right delete model [%s] element: Release first", owner_->memberName().c_str());
    // One level still in a group is enough to report the whole element.
    const bool inGroup = std::any_of(lods.begin(), lods.end(),
        [](const ModelElementLod& lod) { return (lod.flags & ModelElementLod::FLAG_IN_GROUP) != 0; });
    if ((flags & FLAG_INSTANCED) != 0 || inGroup)
        logger().error("Can't release model [%s] element [%s]: Release static instance first",
            owner_->memberName().c_str(), name().c_str());
    flags &= ~FLAG_SHOWN;
    lights.clear();
    lights.shrink_to_fit();
    // Must run before the levels are replaced below, since it reports what they still hold.
    for (ModelElementLod& lod : lods)
        lod.checkReleased();
    lightSet = nullptr;
    for (ModelElementLod& lod : lods)
        lod = ModelElementLod {};
}

} // namespace kv
