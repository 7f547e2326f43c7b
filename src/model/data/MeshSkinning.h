// Software skinning: positions and normals of a skinned copy computed from
// the mesh's bind-pose vertices, their four blend indices and weights, and a
// palette of bone placements.
#pragma once

#include "core/math/PoseMatrix.h"

#include <cstdint>
#include <vector>

namespace kv {

class KvMeshStream;

// The skin palette of a mesh: one placement per bone, zero-filled; bone b
// with palette slot p (1-based, 0 none) puts matrices[b] at p - 1. Bones
// beyond the matrices given keep the zero entry.
std::vector<PoseMatrix> buildSkinPalette(const std::vector<uint8_t>& paletteSlots,
    const std::vector<PoseMatrix>& matrices);

// Skins every vertex `target` shares with `source` (which has the blend
// indices and weights): position from up to four weighted bones, the
// normal from up to three, texture coordinates 0 copied; other components
// keep what the target holds. A later weight counts only while every earlier
// one is non-zero; a blend index beyond the palette adds nothing.
void skinVertices(const KvMeshStream& source, KvMeshStream& target, const std::vector<PoseMatrix>& palette);

} // namespace kv
