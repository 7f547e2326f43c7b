// The device side of mesh model data: allocation at the resource's
// allocation step, deallocation, the texture check and the idle sweep, each
// run over every element's three levels of detail.
#include "core/log/Logger.h"
#include "model/data/KvModelDefault.h"
#include "model/data/KvModelElement.h"

namespace kv {

// Empty levels are skipped and do not count as failures. The result relies on the logger's error
// call yielding false, so one failed level makes the whole element report failure.
bool KvModelElement::allocate(const char* modelName)
{
    bool result = true;
    for (KvMesh& mesh : lods) {
        if (mesh.empty())
            continue;
        if (!mesh.allocate(modelName, name.c_str()))
            result = logger().error("Can't allocate element [%s]", name.c_str());
    }
    return result;
}

// Skips the empty levels that allocate skipped.
bool KvModelElement::deallocate()
{
    for (KvMesh& mesh : lods)
        if (!mesh.empty() && !mesh.deallocate())
            return false;
    return true;
}

// Unlike allocation, this also asks empty levels, and it goes on after a failure so that each bad
// level is reported.
bool KvModelElement::validateTextures() const
{
    bool result = true;
    for (const KvMesh& mesh : lods)
        if (!mesh.validateTextures())
            result = logger().error("Ca't validate textures for element [%s]", name.c_str());
    return result;
}

bool KvModelDefault::allocate(const char* resourceName)
{
    // A second call is refused before any element is touched, and the first allocation stands.
    if (allocated)
        return logger().error(" model data already allocated. Deallocate first");
    bool result = true;
    for (const std::unique_ptr<KvModelElement>& element : elements)
        if (!element->allocate(resourceName))
            result = logger().error("Failed allocation mesh for model [%s]", element->name.c_str());
    // Even a partial allocation counts: what failed is retried at its draw.
    allocated = true;
    return result;
}

bool KvModelDefault::deallocate(const char* resourceName)
{
    (void)resourceName;
    // Cleared before the elements run, so the model counts as deallocated even when one of them
    // fails. The loop still visits the remaining elements.
    allocated = false;
    bool result = true;
    for (const std::unique_ptr<KvModelElement>& element : elements)
        if (!element->deallocate())
            result = false;
    return result;
}

bool KvModelDefault::validateTextures() const
{
    bool result = true;
    for (const std::unique_ptr<KvModelElement>& element : elements)
        if (!element->validateTextures())
            result = false;
    return result;
}

void KvModelDefault::refresh()
{
    for (const std::unique_ptr<KvModelElement>& element : elements)
        for (KvMesh& mesh : element->lods)
            mesh.refresh();
}

MeshAnimInstance* KvModelDefault::createSkinnedInstance(int32_t element, int32_t lod)
{
    // Both indices are checked before use: with two elements, element 2 is refused, and so is
    // level 3, as levels run from 0 to 2. The sign test comes before the cast to size_t, which
    // would turn -1 into a huge index.
    if (element < 0 || static_cast<size_t>(element) >= elements.size() || lod < 0 ||
        lod >= KvModelElement::LOD_COUNT)
        return nullptr;
    return elements[static_cast<size_t>(element)]->lods[static_cast<size_t>(lod)].createSkinnedInstance();
}

} // namespace kv
