// Interim bodies of the mesh's run-time companions: skinned instances are
// made without streams, and instancing groups take no member.
#include "model/data/KvMesh.h"
#include "model/data/MeshAnimInstance.h"

#include <algorithm>

namespace kv {

KvMesh::KvMesh() = default;
KvMesh::~KvMesh() = default;

MeshAnimInstance* KvMesh::createSkinnedInstance()
{
    if (bones.empty())
        return nullptr;
    skinnedInstances.push_back(std::make_unique<MeshAnimInstance>(*this));
    return skinnedInstances.back().get();
}

void KvMesh::deleteSkinnedInstance(MeshAnimInstance* instance)
{
    auto found = std::find_if(skinnedInstances.begin(), skinnedInstances.end(),
        [instance](const std::unique_ptr<MeshAnimInstance>& held) { return held.get() == instance; });
    if (found == skinnedInstances.end())
        return;
    std::swap(*found, skinnedInstances.back());
    skinnedInstances.pop_back();
}

bool KvMesh::pushInstance(MeshInstanceMember& member, int32_t element)
{
    (void)member;
    (void)element;
    return true;
}

bool KvMesh::popInstance(MeshInstanceMember& member, int32_t element)
{
    (void)member;
    (void)element;
    return true;
}

bool MeshAnimInstance::allocate(const char* modelName, const char* elementName)
{
    (void)modelName;
    (void)elementName;
    flags |= FLAG_ALLOCATED;
    return true;
}

bool MeshAnimInstance::deallocate()
{
    flags &= ~FLAG_ALLOCATED;
    return true;
}

bool MeshAnimInstance::skin(const std::vector<PoseMatrix>& matrices)
{
    (void)matrices;
    return allocated();
}

bool MeshAnimInstance::upload()
{
    return allocated();
}

} // namespace kv
