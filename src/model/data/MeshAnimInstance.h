// A skinned copy of a mesh's streams that the CPU skins for renderers without
// vertex shaders. Being built: until then it holds nothing and skins nothing.
#pragma once

#include "core/math/PoseMatrix.h"

#include <cstdint>
#include <vector>

namespace kv {

class KvMesh;

class MeshAnimInstance {
public:
    static constexpr uint32_t FLAG_ALLOCATED = 0x1;
    static constexpr uint32_t FLAG_ALLOCATING = 0x2;
    static constexpr uint32_t FLAG_SKIP_FIRST_SKIN = 0x4;

    explicit MeshAnimInstance(KvMesh& mesh) : mesh_(&mesh) {}

    bool allocated() const { return (flags & FLAG_ALLOCATED) != 0; }
    [[nodiscard]] bool allocate(const char* modelName, const char* elementName);
    bool deallocate();
    // One matrix per mesh bone; none gives the bind pose.
    bool skin(const std::vector<PoseMatrix>& matrices);
    bool upload();

    uint32_t flags = 0;
    double lastUse = -1.0;

private:
    KvMesh* mesh_;
};

} // namespace kv
