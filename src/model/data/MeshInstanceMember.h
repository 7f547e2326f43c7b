// What an instancing group of a mesh asks of one of its members (a model
// showing the element the mesh belongs to): the look that decides whether two
// members may share a draw, the member's placement, and the element's mark of
// being drawn through a group instead of on its own.
#pragma once

#include "core/math/PoseMatrix.h"

#include <array>
#include <cstdint>
#include <string>

namespace kv {

class KvMesh;

// The look of one element of one model: members whose looks are byte for byte
// equal may be merged.
struct ModelElementInfo {
    uint32_t textureSet = 0;
    // The first visibility entry the scene keeps for this element of this
    // model, -1 when the model is not registered or the list is empty.
    int32_t sceneValue = -1;
    // "UNDEFINED" when the element has no light set; zero-padded.
    std::array<char, 128> lightSetName {};

    bool operator==(const ModelElementInfo&) const = default;
};

class MeshInstanceMember {
public:
    virtual ~MeshInstanceMember() = default;
    // The model's instance name and the element's name, for messages.
    virtual const std::string& memberName() const = 0;
    virtual std::string memberElementName(int32_t element) const = 0;
    virtual void describeElement(int32_t element, ModelElementInfo& out) const = 0;
    // The element's level whose mesh is `mesh` is drawn only through that
    // mesh's group while marked. Each level's mesh has its own groups, so
    // the mark belongs to the level, not to the whole element.
    virtual void setElementInstanced(int32_t element, const KvMesh& mesh, bool instanced) = 0;
    // The member's world placement of a mesh placed at `meshPlacement` in
    // model space (the model's scaled pose after it).
    virtual void memberWorldMatrix(const PoseMatrix& meshPlacement, PoseMatrix& out) const = 0;
};

} // namespace kv
