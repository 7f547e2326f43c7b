// One item of a draw list: the render object whose context draws it (the
// draw walk hands a run of consecutive items of one object to its context
// in one call), which part of what the context holds, and the two camera
// distances the list orders by. Contexts without models fill their own
// indices into the index fields and leave the distances 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv {

class RenderObject;

struct RenderItem {
    RenderObject* renderObject = nullptr;
    // An index into the context's models; -1 - g names instancing group g.
    int32_t modelIndex = 0;
    // -1: the item concerns the whole model.
    int32_t element = 0;
    // -1: a simplified (texture-LOD) element.
    int32_t part = 0;
    int32_t lod = 0;
    // The smallest own distance of the items made together; the key the
    // items of one entry are sorted by.
    float groupDistance = 0.0f;
    // Squared distance from the camera to the part's bounding sphere.
    float ownDistance = 0.0f;
};

// The pointer and six 32-bit fields, nothing between them.
static_assert(offsetof(RenderItem, modelIndex) == sizeof(RenderObject*));
static_assert(sizeof(RenderItem) == sizeof(RenderObject*) + 6 * sizeof(int32_t));

} // namespace kv
