// The mesh's run-time companions: skinned instances made for pushed model
// elements, the instancing membership of models that show the mesh, and the
// cloth meshes the physics layer makes from it.
#include "core/log/Logger.h"
#include "model/data/KvMesh.h"
#include "model/data/MeshAnimInstance.h"
#include "model/data/MeshInstance.h"
#include "model/data/MeshRuntime.h"

#include <algorithm>

namespace kv {

// Constructor and destructor are defined here because KvMesh.h only declares MeshAnimInstance and
// MeshInstance, and unique_ptr needs the full types to destroy them.
KvMesh::KvMesh() = default;

KvMesh::~KvMesh()
{
    // Whoever still holds a companion is going away with the mesh.
    for (const std::unique_ptr<MeshAnimInstance>& instance : skinnedInstances)
        instance->dropStreams();
    for (const std::unique_ptr<MeshInstance>& group : instanceGroups)
        group->dropAll();
}

MeshAnimInstance* KvMesh::createSkinnedInstance()
{
    if (!skinsVertices())
        return nullptr;
    // The mesh owns the copy and the caller only borrows it, until deleteSkinnedInstance() or a
    // release. The pointer stays good when the vector grows, because the vector moves the owners
    // and not the copies.
    skinnedInstances.push_back(std::make_unique<MeshAnimInstance>(*this));
    return skinnedInstances.back().get();
}

// Compares addresses and never follows the pointer, so it can be asked about a copy that is
// already gone. A new copy may have the same address, which is what generation is for.
bool KvMesh::holdsSkinnedInstance(const MeshAnimInstance* instance) const
{
    return instance &&
           std::any_of(skinnedInstances.begin(), skinnedInstances.end(),
               [instance](const std::unique_ptr<MeshAnimInstance>& held) { return held.get() == instance; });
}

void KvMesh::deleteSkinnedInstance(MeshAnimInstance* instance)
{
    auto found = std::find_if(skinnedInstances.begin(), skinnedInstances.end(),
        [instance](const std::unique_ptr<MeshAnimInstance>& held) { return held.get() == instance; });
    if (found == skinnedInstances.end())
        return;
    // Order does not matter in this list, so the last entry fills the gap and nothing else moves.
    std::swap(*found, skinnedInstances.back());
    skinnedInstances.pop_back();
}

// Tries an open group with the same key first, then the waiting models, and otherwise puts the
// member on the waiting list. With a minimum of 3, the first two matching models wait and the
// third finds 2 partners and forms the group. A minimum of 0 or 1 forms a group at once, and a
// negative one turns instancing off.
bool KvMesh::pushInstance(MeshInstanceMember& member, int32_t element)
{
    const int32_t minimum = meshRuntime().settings.minInstancesPerGroup;
    if (minimum < 0)
        return true;
    ModelElementInfo key;
    member.describeElement(element, key);
    for (const std::unique_ptr<MeshInstance>& group : instanceGroups)
        if (!group->full() && group->key == key && group->addModel(member, element))
            return true;
    std::vector<size_t> partners;
    for (size_t i = 0; i < waitingMembers.size(); ++i) {
        // A model can be waiting with another of its elements and must not count as its own
        // partner.
        if (waitingMembers[i].model == &member)
            continue;
        ModelElementInfo waiting;
        waitingMembers[i].model->describeElement(waitingMembers[i].element, waiting);
        if (waiting == key)
            partners.push_back(i);
    }
    if (static_cast<int32_t>(partners.size()) < minimum - 1) {
        waitingMembers.push_back({&member, element});
        return true;
    }
    auto group = std::make_unique<MeshInstance>(*this, key);
    (void)group->addModel(member, element);
    // Partners join only while the group has room; the rest keep waiting.
    std::vector<size_t> joined;
    for (size_t i : partners) {
        if (group->full())
            break;
        // Only partners the group accepted are noted; one it refuses stays on the waiting list.
        if (group->addModel(*waitingMembers[i].model, waitingMembers[i].element))
            joined.push_back(i);
    }
    // Remove from the back so the collected positions stay valid.
    for (auto it = joined.rbegin(); it != joined.rend(); ++it)
        waitingMembers.erase(waitingMembers.begin() + static_cast<std::ptrdiff_t>(*it));
    if (meshRuntime().settings.logResources())
        logger().info("Instancing group of %i models formed with [%s] element [%s]",
            static_cast<int32_t>(joined.size()) + 1, member.memberName().c_str(),
            member.memberElementName(element).c_str());
    instanceGroups.push_back(std::move(group));
    return true;
}

bool KvMesh::popInstance(MeshInstanceMember& member, int32_t element)
{
    // Mirrors the early return of pushInstance(): nothing was registered, so a search would end in
    // the error below.
    if (meshRuntime().settings.minInstancesPerGroup < 0)
        return true;
    auto waiting = std::find_if(waitingMembers.begin(), waitingMembers.end(),
        [&member](const WaitingMember& w) { return w.model == &member; });
    if (waiting != waitingMembers.end()) {
        waitingMembers.erase(waiting);
        return true;
    }
    for (auto it = instanceGroups.begin(); it != instanceGroups.end(); ++it) {
        if (!(*it)->removeModel(member))
            continue;
        // A group that shrinks below the minimum is kept; it goes when its last member leaves. The
        // erase invalidates the iterator, so the function has to return right after it.
        if ((*it)->members.empty())
            instanceGroups.erase(it);
        return true;
    }
    return logger().error("Unregistered mesh instance for model [%s] element [%s]: Failed POP from instancing list",
        member.memberName().c_str(), member.memberElementName(element).c_str());
}

// The list holds plain pointers and does not own the cloth meshes. Refusing duplicates means a
// single removeClothInstance() leaves no pointer behind.
bool KvMesh::pushClothInstance(ClothMesh* cloth)
{
    if (std::find(clothMeshes.begin(), clothMeshes.end(), cloth) != clothMeshes.end())
        return logger().error("Can't push cloth [%8X] instance: already registered",
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(cloth)));
    clothMeshes.push_back(cloth);
    return true;
}

// Forgets the pointer without deleting the cloth mesh; one that is not listed is ignored.
void KvMesh::removeClothInstance(ClothMesh* cloth)
{
    auto found = std::find(clothMeshes.begin(), clothMeshes.end(), cloth);
    if (found == clothMeshes.end())
        return;
    std::swap(*found, clothMeshes.back());
    clothMeshes.pop_back();
}

} // namespace kv
