/*
 * Skins vertices on the CPU in two steps: buildSkinPalette sorts bone matrices into palette slots,
 * then skinVertices blends the palette entries each vertex names. Source and target are walked in
 * step, each by its own stride, so their layouts may differ. Vectors go through memcpy because
 * components sit at byte offsets that need not be aligned.
 */
#include "model/data/MeshSkinning.h"

#include "render/device/mesh/KvMeshStream.h"

#include <algorithm>
#include <cstring>

namespace kv {
namespace {

Vector3 loadSkinVector(const uint8_t* at)
{
    Vector3 value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

void storeSkinVector(uint8_t* at, const Vector3& value)
{
    std::memcpy(at, &value, sizeof(value));
}

} // namespace

std::vector<PoseMatrix> buildSkinPalette(const std::vector<uint8_t>& paletteSlots,
    const std::vector<PoseMatrix>& matrices)
{
    PoseMatrix zero;
    zero.rotation = Matrix3 {};
    std::vector<PoseMatrix> palette(paletteSlots.size(), zero);
    const size_t used = std::min(paletteSlots.size(), matrices.size());
    for (size_t bone = 0; bone < used; ++bone) {
        const uint8_t slot = paletteSlots[bone];
        // With slots {2, 0, 1}, matrices[0] lands in entry 1, matrices[2] in entry 0, and bone 1
        // is left out. When two bones share a slot, the later one wins.
        if (slot != 0 && slot <= palette.size())
            palette[slot - 1u] = matrices[bone];
    }
    return palette;
}

void skinVertices(const KvMeshStream& source, KvMeshStream& target, const std::vector<PoseMatrix>& palette)
{
    const VertexFormat& in = source.format();
    const VertexFormat& out = target.format();
    // Returns with the target untouched. The target's own position component is not tested, so its
    // format must have one.
    if (!in.has(VERTEX_BLENDWEIGHTS) || !in.has(VERTEX_BLENDINDICES) || !in.has(VERTEX_POSITION))
        return;
    const bool normals = out.has(VERTEX_NORMAL) && in.has(VERTEX_NORMAL);
    const bool texCoords = out.has(VERTEX_TEXCOORD0) && in.has(VERTEX_TEXCOORD0);
    const int32_t count = std::min(source.count(), target.count());
    const size_t paletteSize = palette.size();
    const uint8_t* from = source.data();
    uint8_t* to = target.data();
    for (int32_t v = 0; v < count; ++v, from += in.stride, to += out.stride) {
        float weights[4];
        std::memcpy(weights, from + in.offset(VERTEX_BLENDWEIGHTS), sizeof(weights));
        const uint8_t* index = from + in.offset(VERTEX_BLENDINDICES);
        // Weights after the first count only while every earlier one is
        // non-zero: the first zero ends the vertex's bone list.
        int32_t used = 1;
        // Weights {0.5, 0, 0.5, 0} give used = 1, so the third bone is ignored. The first weight
        // is taken even when it is zero.
        while (used < 4 && weights[used] != 0.0f)
            ++used;
        const Vector3 position = loadSkinVector(from + in.offset(VERTEX_POSITION));
        Vector3 skinned {};
        for (int32_t k = 0; k < used; ++k)
            if (index[k] < paletteSize)
                skinned += palette[index[k]].transformPoint(position) * weights[k];
        storeSkinVector(to + out.offset(VERTEX_POSITION), skinned);
        if (texCoords)
            std::memcpy(to + out.offset(VERTEX_TEXCOORD0), from + in.offset(VERTEX_TEXCOORD0), 8);
        if (normals) {
            // The fourth weight never enters the normal.
            const Vector3 normal = loadSkinVector(from + in.offset(VERTEX_NORMAL));
            Vector3 turned {};
            // The sum is stored without renormalising: weights 0.4, 0.3, 0.2, 0.1 blend the normal
            // with a total of 0.9.
            for (int32_t k = 0; k < std::min(used, 3); ++k)
                if (index[k] < paletteSize)
                    turned += palette[index[k]].rotateVector(normal) * weights[k];
            storeSkinVector(to + out.offset(VERTEX_NORMAL), turned);
        }
    }
}

} // namespace kv
