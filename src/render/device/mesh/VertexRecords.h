// The vertex records of the 49 formats, laid out as the table of
// VertexFormats.h says (each record's size and every component's offset are
// checked against it where the stream classes are made). Every field is a
// 4-byte little-endian value, so a block of records moves as raw bytes.
#pragma once

#include "core/math/Vector3.h"

#include <cstdint>

namespace kv {

// Two packed floats, 8 bytes, which is what the table counts for each of texCoord0,
// lightmapTexCoord and texCoord1. A further member here would move every component behind a
// coordinate pair and stop the stream classes from compiling.
struct VertexUV {
    float u = 0.0f;
    float v = 0.0f;
    friend constexpr bool operator==(const VertexUV&, const VertexUV&) = default;
};

// Four floats, 16 bytes, declared to the device as one FLOAT4 element. They start at zero, so a
// freshly appended vertex has weights that sum to 0 until its writer fills them in.
struct VertexWeights {
    float w0 = 0.0f;
    float w1 = 0.0f;
    float w2 = 0.0f;
    float w3 = 0.0f;
    friend constexpr bool operator==(const VertexWeights&, const VertexWeights&) = default;
};

// Format 0, the shortest record: position at 0, texCoord0 at 12, 20 bytes in all. Member order is
// memory order in all these records, so reordering members changes the data and fails the table
// check.
struct Vertex_KvMS_D {
    Vector3 position;
    VertexUV texCoord0;
};
struct Vertex_KvMS_W_D {
    Vector3 position;
    VertexUV texCoord0;
    // Four byte-sized indices in one 32-bit value, as the table declares it UBYTE4. It has no
    // initialiser of its own: Record {} zeroes it, while a plain local variable of this type
    // leaves it undefined.
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
struct Vertex_KvMS_DC {
    Vector3 position;
    // The colour stands before the texture coordinates, so adding it moves texCoord0 from 12 to 16
    // and the stride from 20 to 24. Like blendIndices it is zero only when the record is made with
    // {}.
    uint32_t color;
    VertexUV texCoord0;
};
// Format 3 = 2 (colour) + 1 (weights): 24 bytes of format 2, then indices at 24 and weights at 28,
// 44 in all. Its fallback, 3 - 1 = 2, reads just the first 24 bytes of each vertex.
struct Vertex_KvMS_W_DC {
    Vector3 position;
    uint32_t color;
    VertexUV texCoord0;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
// Format 4: the normal goes in at 12 and pushes texCoord0 to 24, for a stride of 32.
struct Vertex_KvMS_D_N {
    Vector3 position;
    Vector3 normal;
    VertexUV texCoord0;
};
struct Vertex_KvMS_W_D_N {
    Vector3 position;
    Vector3 normal;
    VertexUV texCoord0;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
// Format 6 = 4 + 2: with both present the normal comes first, so the colour is at 24 and texCoord0
// at 28, for a stride of 36.
struct Vertex_KvMS_DC_N {
    Vector3 position;
    Vector3 normal;
    uint32_t color;
    VertexUV texCoord0;
};
struct Vertex_KvMS_W_DC_N {
    Vector3 position;
    Vector3 normal;
    uint32_t color;
    VertexUV texCoord0;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
// Format 8: the first 32 bytes are format 4 and the binormal follows at 32, for a stride of 44.
// Keeping the binormal behind the coordinates is what lets the fallback, 8 - 4 = 4, draw from the
// same data.
struct Vertex_KvMS_D_BUMP {
    Vector3 position;
    Vector3 normal;
    VertexUV texCoord0;
    Vector3 binormal;
};
// Format 9 drops both weights and binormal when it falls back: 9 - 1 - 4 = 4, so 32 of its 64
// bytes are read and the binormal at 32, indices at 44 and weights at 48 are stepped over.
struct Vertex_KvMS_W_D_BUMP {
    Vector3 position;
    Vector3 normal;
    VertexUV texCoord0;
    Vector3 binormal;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
struct Vertex_KvMS_DC_BUMP {
    Vector3 position;
    Vector3 normal;
    uint32_t color;
    VertexUV texCoord0;
    Vector3 binormal;
};
struct Vertex_KvMS_W_DC_BUMP {
    Vector3 position;
    Vector3 normal;
    uint32_t color;
    VertexUV texCoord0;
    Vector3 binormal;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
// Format 12: the lightmap pair follows texCoord0 at 20, for a stride of 28, and is declared as
// texture coordinate 1.
struct Vertex_KvMS_LM {
    Vector3 position;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
};
struct Vertex_KvMS_W_LM {
    Vector3 position;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
struct Vertex_KvMS_LMC {
    Vector3 position;
    uint32_t color;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
};
struct Vertex_KvMS_W_LMC {
    Vector3 position;
    uint32_t color;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
struct Vertex_KvMS_LM_N {
    Vector3 position;
    Vector3 normal;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
};
struct Vertex_KvMS_W_LM_N {
    Vector3 position;
    Vector3 normal;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
struct Vertex_KvMS_LMC_N {
    Vector3 position;
    Vector3 normal;
    uint32_t color;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
};
struct Vertex_KvMS_W_LMC_N {
    Vector3 position;
    Vector3 normal;
    uint32_t color;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
// Format 20 = 12 + 8: the lightmap pair at 32 comes before the binormal at 40, for a stride of 52.
// The fallback is format 16, the first 40 bytes.
struct Vertex_KvMS_LM_BUMP {
    Vector3 position;
    Vector3 normal;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    Vector3 binormal;
};
struct Vertex_KvMS_W_LM_BUMP {
    Vector3 position;
    Vector3 normal;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    Vector3 binormal;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
struct Vertex_KvMS_LMC_BUMP {
    Vector3 position;
    Vector3 normal;
    uint32_t color;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    Vector3 binormal;
};
// Format 23 = 12 + 8 + 2 + 1, the fullest record with one texture set: binormal at 44, indices at
// 56, weights at 60, 76 bytes. It falls back to 18, whose stride is 44.
struct Vertex_KvMS_W_LMC_BUMP {
    Vector3 position;
    Vector3 normal;
    uint32_t color;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    Vector3 binormal;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
// Format 24 has the same 28 bytes as format 12, but the pair at 20 is texCoord1 and not a
// lightmap. Stride alone therefore does not tell two formats apart; the id does.
struct Vertex_KvMS2_D {
    Vector3 position;
    VertexUV texCoord0;
    VertexUV texCoord1;
};
struct Vertex_KvMS2_W_D {
    Vector3 position;
    VertexUV texCoord0;
    VertexUV texCoord1;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
struct Vertex_KvMS2_DC {
    Vector3 position;
    uint32_t color;
    VertexUV texCoord0;
    VertexUV texCoord1;
};
struct Vertex_KvMS2_W_DC {
    Vector3 position;
    uint32_t color;
    VertexUV texCoord0;
    VertexUV texCoord1;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
struct Vertex_KvMS2_D_N {
    Vector3 position;
    Vector3 normal;
    VertexUV texCoord0;
    VertexUV texCoord1;
};
struct Vertex_KvMS2_W_D_N {
    Vector3 position;
    Vector3 normal;
    VertexUV texCoord0;
    VertexUV texCoord1;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
struct Vertex_KvMS2_DC_N {
    Vector3 position;
    Vector3 normal;
    uint32_t color;
    VertexUV texCoord0;
    VertexUV texCoord1;
};
struct Vertex_KvMS2_W_DC_N {
    Vector3 position;
    Vector3 normal;
    uint32_t color;
    VertexUV texCoord0;
    VertexUV texCoord1;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
struct Vertex_KvMS2_D_BUMP {
    Vector3 position;
    Vector3 normal;
    VertexUV texCoord0;
    VertexUV texCoord1;
    Vector3 binormal;
};
// Format 33 = 24 + 8 + 1: texCoord1 at 32, binormal at 40, indices at 52, weights at 56, 72 bytes.
// Its fallback is 33 - 1 - 4 = 28, the first 40 bytes.
struct Vertex_KvMS2_W_D_BUMP {
    Vector3 position;
    Vector3 normal;
    VertexUV texCoord0;
    VertexUV texCoord1;
    Vector3 binormal;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
struct Vertex_KvMS2_DC_BUMP {
    Vector3 position;
    Vector3 normal;
    uint32_t color;
    VertexUV texCoord0;
    VertexUV texCoord1;
    Vector3 binormal;
};
struct Vertex_KvMS2_W_DC_BUMP {
    Vector3 position;
    Vector3 normal;
    uint32_t color;
    VertexUV texCoord0;
    VertexUV texCoord1;
    Vector3 binormal;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
// Format 36 carries both extra pairs, the lightmap at 20 and texCoord1 at 28. The lightmap keeps
// texture coordinate index 1 and texCoord1 moves to index 2, whereas in formats without a lightmap
// texCoord1 has index 1.
struct Vertex_KvMS2_LM {
    Vector3 position;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    VertexUV texCoord1;
};
struct Vertex_KvMS2_W_LM {
    Vector3 position;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    VertexUV texCoord1;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
struct Vertex_KvMS2_LMC {
    Vector3 position;
    uint32_t color;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    VertexUV texCoord1;
};
struct Vertex_KvMS2_W_LMC {
    Vector3 position;
    uint32_t color;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    VertexUV texCoord1;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
struct Vertex_KvMS2_LM_N {
    Vector3 position;
    Vector3 normal;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    VertexUV texCoord1;
};
struct Vertex_KvMS2_W_LM_N {
    Vector3 position;
    Vector3 normal;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    VertexUV texCoord1;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
struct Vertex_KvMS2_LMC_N {
    Vector3 position;
    Vector3 normal;
    uint32_t color;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    VertexUV texCoord1;
};
struct Vertex_KvMS2_W_LMC_N {
    Vector3 position;
    Vector3 normal;
    uint32_t color;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    VertexUV texCoord1;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
struct Vertex_KvMS2_LM_BUMP {
    Vector3 position;
    Vector3 normal;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    VertexUV texCoord1;
    Vector3 binormal;
};
struct Vertex_KvMS2_W_LM_BUMP {
    Vector3 position;
    Vector3 normal;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    VertexUV texCoord1;
    Vector3 binormal;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
struct Vertex_KvMS2_LMC_BUMP {
    Vector3 position;
    Vector3 normal;
    uint32_t color;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    VertexUV texCoord1;
    Vector3 binormal;
};
// Format 47 has every component: normal 12, colour 24, texCoord0 28, lightmap 36, texCoord1 44,
// binormal 52, indices 64, weights 68, 84 bytes in all. Its fallback is format 42 with 52 bytes.
struct Vertex_KvMS2_W_LMC_BUMP {
    Vector3 position;
    Vector3 normal;
    uint32_t color;
    VertexUV texCoord0;
    VertexUV lightmapTexCoord;
    VertexUV texCoord1;
    Vector3 binormal;
    uint32_t blendIndices;
    VertexWeights blendWeights;
};
// The same 24-byte layout as format 2, yet a type and id of its own. Id 48 lies outside the flag
// arithmetic, so flagsOf handles it separately, and it is its own fallback.
struct Vertex_KvMS_TEMP {
    Vector3 position;
    uint32_t color;
    VertexUV texCoord0;
};

// X(id, suffix) for every format: the record Vertex_<suffix> and the stream
// class KvMeshStream_<suffix>.
#define KV_VERTEX_FORMAT_LIST(X) \
    X(0, KvMS_D) \
    X(1, KvMS_W_D) \
    X(2, KvMS_DC) \
    X(3, KvMS_W_DC) \
    X(4, KvMS_D_N) \
    X(5, KvMS_W_D_N) \
    X(6, KvMS_DC_N) \
    X(7, KvMS_W_DC_N) \
    X(8, KvMS_D_BUMP) \
    X(9, KvMS_W_D_BUMP) \
    X(10, KvMS_DC_BUMP) \
    X(11, KvMS_W_DC_BUMP) \
    X(12, KvMS_LM) \
    X(13, KvMS_W_LM) \
    X(14, KvMS_LMC) \
    X(15, KvMS_W_LMC) \
    X(16, KvMS_LM_N) \
    X(17, KvMS_W_LM_N) \
    X(18, KvMS_LMC_N) \
    X(19, KvMS_W_LMC_N) \
    X(20, KvMS_LM_BUMP) \
    X(21, KvMS_W_LM_BUMP) \
    X(22, KvMS_LMC_BUMP) \
    X(23, KvMS_W_LMC_BUMP) \
    X(24, KvMS2_D) \
    X(25, KvMS2_W_D) \
    X(26, KvMS2_DC) \
    X(27, KvMS2_W_DC) \
    X(28, KvMS2_D_N) \
    X(29, KvMS2_W_D_N) \
    X(30, KvMS2_DC_N) \
    X(31, KvMS2_W_DC_N) \
    X(32, KvMS2_D_BUMP) \
    X(33, KvMS2_W_D_BUMP) \
    X(34, KvMS2_DC_BUMP) \
    X(35, KvMS2_W_DC_BUMP) \
    X(36, KvMS2_LM) \
    X(37, KvMS2_W_LM) \
    X(38, KvMS2_LMC) \
    X(39, KvMS2_W_LMC) \
    X(40, KvMS2_LM_N) \
    X(41, KvMS2_W_LM_N) \
    X(42, KvMS2_LMC_N) \
    X(43, KvMS2_W_LMC_N) \
    X(44, KvMS2_LM_BUMP) \
    X(45, KvMS2_W_LM_BUMP) \
    X(46, KvMS2_LMC_BUMP) \
    X(47, KvMS2_W_LMC_BUMP) \
    X(48, KvMS_TEMP)

} // namespace kv
