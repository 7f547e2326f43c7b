// The push and pop of one level of detail of an element: materials with
// their textures, the fixed pipeline's skinned copy, the skeleton's bones and
// the instancing group of the mesh.
#include "core/log/Logger.h"
#include "core/util/Random.h"
#include "model/ModelElement.h"
#include "model/ModelElementOwner.h"
#include "model/data/KvModelDefault.h"
#include "model/data/MeshAnimInstance.h"
#include "render/resource/material/Material.h"

#include <cstring>

namespace kv {

namespace {

// Elements of the background ("bg" names) are never animated on the fixed
// pipeline.
constexpr char BACKGROUND_PREFIX[] = "bg";

// Compares only the first two characters, case included; a shorter name simply does not match.
bool backgroundElementName(const std::string& name)
{
    return name.compare(0, sizeof BACKGROUND_PREFIX - 1, BACKGROUND_PREFIX) == 0;
}

// Some part is drawn at all (its stored weight value is not 0).
bool meshHasWeightedPart(const KvMesh& mesh)
{
    for (const std::unique_ptr<KvMeshPart>& part : mesh.parts)
        if (part->material.block.opacity != 0.0f)
            return true;
    return false;
}

} // namespace

// Reads the element's reflecting flag, so the answer can differ before and after a push; pushLod
// asks only once that flag is up to date.
bool ModelElement::joinsInstancing(int32_t lod) const
{
    const KvMesh* found = lodMesh(lod);
    if (!found)
        return false;
    const KvMesh& mesh = *found;
    return meshHasWeightedPart(mesh) && !mesh.skinsVertices() && (flags & FLAG_REFLECTS) == 0
        && (owner_->modelFlags() & MODEL_FLAGS_NO_INSTANCING) == 0;
}

// Leaves the slot without a copy for a background element, a rigid mesh or a failed creation. None
// of these fails the push.
void ModelElement::createSkinnedInstance(ModelElementLod& slot, KvMesh& mesh, int32_t lod, bool background)
{
    if (background) {
        logger().info("FFP optimization: Disable animations on object [%s](%i)", owner_->memberName().c_str(), index_);
        return;
    }
    if (!mesh.skinsVertices())
        return;
    MeshAnimInstance* instance = mesh.createSkinnedInstance();
    if (!instance)
        return;
    const KvModelDefault* data = owner_->modelData();
    // The copy gets its storage only when the model data is allocated. If that fails it goes back
    // to the mesh before the slot ever points to it.
    if (data && data->allocated && !instance->allocate(owner_->memberName().c_str(), name().c_str())) {
        mesh.deleteSkinnedInstance(instance);
        logger().error("Can't create element lod mesh instance [%i:%i]", index_, lod);
        return;
    }
    slot.instance = instance;
    // Kept so that heldInstance can tell whether the mesh has since dropped its copies.
    slot.instanceGeneration = mesh.generation;
}

MeshAnimInstance* ModelElement::heldInstance(ModelElementLod& slot, const KvMesh& mesh, int32_t lod)
{
    if (!slot.instance)
        return nullptr;
    // The mesh owns the copy and may be released while the slot still points to it. The pointer is
    // handed out only if the generation matches and the mesh still lists the copy.
    if (slot.instanceGeneration == mesh.generation && mesh.holdsSkinnedInstance(slot.instance))
        return slot.instance;
    logger().error("Model [%s] element [%s] lod %i: its mesh was released with the skinned instance",
        owner_->memberName().c_str(), name().c_str(), lod);
    // Forgetting the stale pointer also means the error is logged once, as later calls return at
    // the first test.
    slot.instance = nullptr;
    return nullptr;
}

void ModelElement::releaseSkinnedInstance(ModelElementLod& slot, KvMesh& mesh, int32_t lod)
{
    MeshAnimInstance* instance = heldInstance(slot, mesh, lod);
    if (!instance)
        return;
    // Storage goes first, because the pointer must not be used once the mesh has deleted the copy.
    if (instance->allocated())
        (void)instance->deallocate();
    mesh.deleteSkinnedInstance(instance);
    slot.instance = nullptr;
}

// Fills one level's slot from its mesh. A material that fails to allocate does not stop the work:
// the level stays pushed without FLAG_PUSH_OK, false is returned, and popLod is still needed to
// undo the bones, materials and group membership.
bool ModelElement::pushLod(int32_t lod, uint32_t set)
{
    KvMesh* mesh = lodMesh(lod);
    if (!mesh)
        return logger().error("Can't PUSH model element lod [%i] of element [%i]: no such level in the model data",
            lod, index_);
    ModelElementLod& slot = lods[static_cast<size_t>(lod)];
    const double phase = randomUnit();
    slot.randomPhase = phase < 1.0 ? static_cast<float>(phase) : 0.0f;
    // A second push would overwrite materials still in use and add the level's bones to the
    // skeleton twice.
    if (slot.pushed() || !slot.materials.empty())
        return logger().error("Can't PUSH model element lod: POP first");

    const std::string elementName = name();
    const bool background = backgroundElementName(elementName);
    // Set ahead of the steps that can fail, so that popLod accepts a level whose push went wrong.
    slot.flags |= ModelElementLod::FLAG_PUSHED;
    slot.boneMatrices.assign(mesh->bones.size(), PoseMatrix::identity());
    slot.matricesInWorld = false;

    if (!mesh->hasBakedFrames() && owner_->fixedPipeline())
        createSkinnedInstance(slot, *mesh, lod, background);

    slot.flags &= ~(ModelElementLod::FLAG_LIT | ModelElementLod::FLAG_REFLECTS);
    slot.largestBoneCount = 0;
    slot.materials.clear();
    slot.partBoxes.assign(mesh->parts.size(), IntersectionOBBox {});
    TextureManager* textures = owner_->textureManager();
    const MaterialVideo video = owner_->materialVideo();
    bool failed = false;
    // An invisible material is set up but gets no textures, and still counts towards the flags and
    // the bone maximum. After the first failure no further part counts towards them, though the
    // loop goes on.
    for (size_t k = 0; k < mesh->parts.size(); ++k) {
        const KvMeshPart& part = *mesh->parts[k];
        auto material = std::make_unique<Material>();
        material->setup(part.material, video);
        if (material->hasFlag(Material::FLAG_VISIBLE)) {
            material->variant = static_cast<uint8_t>(set);
            if (!textures || !material->allocate(*textures, video)) {
                logger().error("Can't allocate material %i for element [%s] texture %i", static_cast<int32_t>(k),
                    elementName.c_str(), static_cast<int32_t>(set));
                failed = true;
            }
        }
        if (!failed) {
            if (material->hasFlag(Material::FLAG_MARK_ELEMENT))
                slot.flags |= ModelElementLod::FLAG_LIT;
            if (material->hasFlag(Material::FLAG_WATER))
                slot.flags |= ModelElementLod::FLAG_REFLECTS;
            // The level keeps the highest value of its parts: 2, 4 and 1 give 4. bonesPerVertex
            // later reports it for the whole level.
            slot.largestBoneCount = std::max(slot.largestBoneCount, material->info.modelMaximum);
        }
        // Added even when hidden or failed, so that index k here stays the index of the mesh part;
        // drawing looks materials up by part number.
        slot.materials.push_back(std::move(material));
    }
    // Has to come before the joinsInstancing call below, which turns a reflecting element away.
    if ((slot.flags & ModelElementLod::FLAG_REFLECTS) != 0)
        flags |= FLAG_REFLECTS;

    slot.boneMap.clear();
    if (!mesh->hasBakedFrames())
        owner_->addLodBones(*mesh, slot.boneMap);
    // The conditions can change before the pop (the model's physics flag, a
    // reflecting level pushed later): remember what was done.
    if (joinsInstancing(lod) && mesh->pushInstance(*owner_, index_))
        slot.flags |= ModelElementLod::FLAG_JOINED_INSTANCING;

    flags |= FLAG_CHANGED | FLAG_SKIN_CHANGED;
    if (failed)
        slot.flags &= ~ModelElementLod::FLAG_PUSH_OK;
    else
        slot.flags |= ModelElementLod::FLAG_PUSH_OK;
    return !failed;
}

// Undoes pushLod, including a push that returned false. The mesh must still be the one that was
// pushed, since the bones and the group membership are taken back through it.
bool ModelElement::popLod(int32_t lod, bool flag)
{
    (void)flag;
    KvMesh* mesh = lodMesh(lod);
    if (!mesh || !lods[static_cast<size_t>(lod)].pushed())
        return logger().error("Can't pop model LOD element: push first");
    ModelElementLod& slot = lods[static_cast<size_t>(lod)];
    slot.flags &= ~(ModelElementLod::FLAG_PUSHED | ModelElementLod::FLAG_PUSH_OK);
    slot.boneMatrices.clear();
    slot.boneMatrices.shrink_to_fit();
    releaseSkinnedInstance(slot, *mesh, lod);
    // Each material is released explicitly before the list destroys it, including those that were
    // never given textures.
    for (std::unique_ptr<Material>& material : slot.materials)
        material->release(false);
    slot.materials.clear();
    slot.materials.shrink_to_fit();
    // The same test as in pushLod, so bones are removed only where they were added.
    if (!mesh->hasBakedFrames())
        owner_->removeLodBones(*mesh);
    slot.boneMap.clear();
    // Goes by the mark left at the push, not by asking joinsInstancing again, whose answer may
    // have changed since.
    if ((slot.flags & ModelElementLod::FLAG_JOINED_INSTANCING) != 0)
        (void)mesh->popInstance(*owner_, index_);
    slot.flags &= ~ModelElementLod::FLAG_JOINED_INSTANCING;
    slot.flags &= ~(ModelElementLod::FLAG_DRAW_1 | ModelElementLod::FLAG_DRAW_2 | ModelElementLod::FLAG_LIT);
    slot.cloth = nullptr;
    return true;
}

// Records whether the mesh's group now draws this element. The loop does not stop at the first
// match, because levels may share one mesh.
void ModelElement::markInstanced(const KvMesh& mesh, bool instanced)
{
    for (int32_t lod = 0; lod < LOD_COUNT; ++lod) {
        if (lodMesh(lod) != &mesh)
            continue;
        uint32_t& slotFlags = lods[static_cast<size_t>(lod)].flags;
        slotFlags = instanced ? (slotFlags | ModelElementLod::FLAG_IN_GROUP)
                              : (slotFlags & ~ModelElementLod::FLAG_IN_GROUP);
    }
    // The element's own flag follows the current level alone: with level 0 shown, marking level
    // 1's separate mesh changes only that slot, and the element flag follows when setCurrentLod
    // switches to it.
    syncInstancedFlag();
}

} // namespace kv
