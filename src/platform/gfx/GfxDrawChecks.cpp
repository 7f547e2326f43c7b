/*
 * Decides whether a draw may run by checking the scene, the bindings and the bytes it would read
 * against the bound buffers. An indexed draw brings the lowest and highest index it uses, as
 * gfxIndexRange16 finds them; gfxCheckDrawIndexed turns these into a vertex range. Both kinds of
 * draw end in gfxCheckStreams, and GfxIndexedDrawCheck keeps the last indexed answer.
 */
#include "platform/gfx/GfxDrawChecks.h"

#include <cstring>

namespace kv::platform {

GfxIndexRange gfxIndexRange16(const uint8_t* bytes, int32_t byteSize, int32_t start, int32_t count)
{
    GfxIndexRange range;
    // Indices take 2 bytes each, so start 10 with count 6 needs (10 + 6) * 2 = 32 bytes; 64-bit
    // arithmetic keeps the sum from overflowing.
    if (!bytes || start < 0 || count <= 0 || (static_cast<int64_t>(start) + count) * 2 > byteSize) {
        return range;
    }
    range.lowest = 0xFFFF;
    range.highest = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint16_t index = 0;
        std::memcpy(&index, bytes + (static_cast<size_t>(start) + static_cast<size_t>(i)) * 2, sizeof(index));
        range.lowest = index < range.lowest ? index : range.lowest;
        range.highest = index > range.highest ? index : range.highest;
    }
    return range;
}

GfxResult gfxCheckStreams(const GfxStateStore& state, int64_t firstVertex, int64_t vertexCount)
{
    const GfxVertexDeclaration* declaration = state.declaration();
    if (!declaration || firstVertex < 0) {
        return GFX_ERR_INVALID_CALL;
    }
    for (const GfxVertexElement& element : declaration->elements()) {
        const GfxStateStore::StreamBinding& stream = state.stream(element.stream);
        if (!stream.buffer) {
            return GFX_ERR_INVALID_CALL;
        }
        const int64_t last = firstVertex + vertexCount - 1;
        // The last vertex needs only the element's own bytes, not a full stride: 4 vertices of
        // stride 32 with a 12-byte element at offset 0 end at 3 * 32 + 12 = 108.
        const int64_t end = stream.offset + last * stream.stride + element.offset + gfxDeclTypeSize(element.type);
        if (vertexCount > 0 && end > stream.buffer->desc().size) {
            return GFX_ERR_INVALID_CALL;
        }
    }
    return GFX_OK;
}

GfxResult gfxCheckDraw(const GfxStateStore& state, GfxPrimitiveType type, int32_t startVertex,
    int32_t primitiveCount, GfxDrawRange* range)
{
    const int64_t vertices = gfxVertexCount(type, primitiveCount);
    if (vertices < 0 || startVertex < 0 || !state.inScene()) {
        return GFX_ERR_INVALID_CALL;
    }
    range->vertexCount = vertices;
    return gfxCheckStreams(state, startVertex, vertices);
}

GfxResult gfxCheckDrawIndexed(const GfxStateStore& state, GfxPrimitiveType type, int32_t baseVertexIndex,
    int32_t startIndex, int32_t primitiveCount, int32_t indexBufferSize, const GfxIndexRange& indexRange,
    GfxDrawRange* range)
{
    const int64_t indices = gfxVertexCount(type, primitiveCount);
    if (indices < 0 || startIndex < 0 || !state.inScene() || !state.indices()) {
        return GFX_ERR_INVALID_CALL;
    }
    if ((static_cast<int64_t>(startIndex) + indices) * 2 > indexBufferSize) {
        return GFX_ERR_INVALID_CALL;
    }
    range->vertexCount = indices;
    // An empty draw reaches no vertex, so its index range and streams are not looked at; only a
    // declaration is required.
    if (indices == 0) {
        return state.declaration() ? GFX_OK : GFX_ERR_INVALID_CALL;
    }
    if (indexRange.lowest < 0) {
        return GFX_ERR_INVALID_CALL;
    }
    // Only the vertices the indices reach must exist.
    const int64_t first = static_cast<int64_t>(baseVertexIndex) + indexRange.lowest;
    // Both ends count: indices 4 to 9 with base 100 give first vertex 104 and 6 vertices.
    const int64_t count = static_cast<int64_t>(indexRange.highest) - indexRange.lowest + 1;
    return gfxCheckStreams(state, first, count);
}

// Repeats the last answer, refusals included, while the key is unchanged. The bindings enter the
// key only through bindingsRevision, so a change to them that matters here must move that number.
GfxResult GfxIndexedDrawCheck::check(const GfxStateStore& state, GfxPrimitiveType type, int32_t baseVertexIndex,
    int32_t startIndex, int32_t primitiveCount, int32_t indexBufferSize, const GfxIndexRange& indexRange,
    GfxDrawRange* range)
{
    const Key key {state.bindingsRevision(), state.inScene(), type, baseVertexIndex, startIndex, primitiveCount,
        indexBufferSize, indexRange.lowest, indexRange.highest};
    if (!held_ || !(key == key_)) {
        // Cleared first because a refused check can return before writing the range, which would
        // leave the previous draw's count in it.
        range_ = {};
        result_ = gfxCheckDrawIndexed(state, type, baseVertexIndex, startIndex, primitiveCount, indexBufferSize,
            indexRange, &range_);
        key_ = key;
        held_ = true;
    }
    *range = range_;
    return result_;
}

} // namespace kv::platform
