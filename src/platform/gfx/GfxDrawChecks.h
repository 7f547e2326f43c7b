// The checks a draw passes before any backend touches memory: a declaration
// and the streams it reads are bound, and every vertex and index the draw can
// reach lies inside its buffer.
#pragma once

#include "platform/gfx/GfxStateStore.h"

namespace kv::platform {

struct GfxDrawRange {
    int64_t vertexCount = 0; // vertices (or indices) the primitives use
};

struct GfxIndexRange {
    int32_t lowest = -1; // -1 when there is no index
    int32_t highest = -1;
};

// Lowest and highest 16-bit index among `count` indices from `start`.
GfxIndexRange gfxIndexRange16(const uint8_t* bytes, int32_t byteSize, int32_t start, int32_t count);

// Every stream the declaration reads must hold vertices [first, first + count).
GfxResult gfxCheckStreams(const GfxStateStore& state, int64_t firstVertex, int64_t vertexCount);

GfxResult gfxCheckDraw(const GfxStateStore& state, GfxPrimitiveType type, int32_t startVertex,
    int32_t primitiveCount, GfxDrawRange* range);

// indexRange: the indices the draw reads (gfxIndexRange16 over its range).
GfxResult gfxCheckDrawIndexed(const GfxStateStore& state, GfxPrimitiveType type, int32_t baseVertexIndex,
    int32_t startIndex, int32_t primitiveCount, int32_t indexBufferSize, const GfxIndexRange& indexRange,
    GfxDrawRange* range);

// gfxCheckDrawIndexed with its last outcome kept: a draw that repeats the
// last one's arguments while the state's bindings revision and scene flag
// are those it was checked with gets the same outcome without the look at
// every stream (the declaration and a bound buffer's size do not change
// while they stay bound).
class GfxIndexedDrawCheck {
public:
    // As gfxCheckDrawIndexed, `range` as a fresh range comes out of it.
    GfxResult check(const GfxStateStore& state, GfxPrimitiveType type, int32_t baseVertexIndex, int32_t startIndex,
        int32_t primitiveCount, int32_t indexBufferSize, const GfxIndexRange& indexRange, GfxDrawRange* range);

private:
    struct Key {
        uint64_t bindings = 0;
        bool inScene = false;
        GfxPrimitiveType type = GFX_PRIMITIVE_POINTLIST;
        int32_t baseVertexIndex = 0;
        int32_t startIndex = 0;
        int32_t primitiveCount = 0;
        int32_t indexBufferSize = 0;
        int32_t lowestIndex = 0;
        int32_t highestIndex = 0;
        bool operator==(const Key&) const = default;
    };

    bool held_ = false;
    Key key_;
    GfxResult result_ = GFX_OK;
    GfxDrawRange range_;
};

} // namespace kv::platform
