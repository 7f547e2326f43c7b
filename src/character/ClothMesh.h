// What a model mesh's cloth list holds: a mesh the physics layer drapes over
// one level of detail. The mesh only lists it; the physics layer owns it.
#pragma once

namespace kv {

class ClothMesh {
public:
    virtual ~ClothMesh() = default;

protected:
    ClothMesh() = default;
    ClothMesh(const ClothMesh&) = delete;
    ClothMesh& operator=(const ClothMesh&) = delete;
};

} // namespace kv
