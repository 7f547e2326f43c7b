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

} // namespace kv::platform
