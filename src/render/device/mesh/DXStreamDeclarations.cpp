/*
 * Builds a table of vertex declarations indexed by format id and answers lookups from it. allocate
 * fills the table, and the pointers that declaration returns stay owned by it, so the next
 * allocate or release invalidates them.
 */
#include "render/device/mesh/DXStreamDeclarations.h"

#include "core/log/Logger.h"

namespace kv {

using namespace platform;

std::vector<GfxVertexElement> DXStreamDeclarations::elements(int32_t formatId)
{
    if (!isVertexFormat(formatId))
        return {};
    const VertexFormat& format = vertexFormat(formatId);
    // Copies just the first elementCount entries, leaving out the rest of the record's array.
    return {format.elements.begin(), format.elements.begin() + format.elementCount};
}

bool DXStreamDeclarations::allocate(GfxDevice* device, bool fixedPipeline)
{
    release();
    if (!device)
        return false;
    for (int32_t id = 0; id < VERTEX_FORMAT_COUNT; ++id) {
        const int32_t source = fixedPipeline ? vertexFormat(id).fallback : id;
        if (!isVertexFormat(source))
            continue;
        // The slot follows id, not source, so callers look up the original format and get the
        // fallback's declaration.
        if (gfxFailed(device->createVertexDeclaration(elements(source), &declarations_[static_cast<size_t>(id)])))
            return logger().error("Failed to create vertex declaration [%i]", id);
    }
    return true;
}

void DXStreamDeclarations::release()
{
    for (auto& declaration : declarations_)
        declaration.reset();
}

GfxVertexDeclaration* DXStreamDeclarations::declaration(int32_t formatId) const
{
    return isVertexFormat(formatId) ? declarations_[static_cast<size_t>(formatId)].get() : nullptr;
}

} // namespace kv
