// What an element of a model asks of the model that owns it. The elements
// (and their tests) see the model through this alone.
#pragma once

#include "core/math/PoseMatrix.h"
#include "model/data/MeshInstanceMember.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class KvMesh;
class KvModelDefault;

class ModelElementOwner : public MeshInstanceMember {
public:
    // The model's flag words (the model object documents their bits).
    virtual uint32_t modelFlags() const = 0;
    virtual void addModelFlags(uint32_t bits) = 0;
    virtual uint32_t modelFlagsEx() const = 0;
    // The model data when its header is loaded, else null.
    virtual KvModelDefault* modelData() const = 0;
    // The model's pose with its axes scaled.
    virtual void scaledPose(PoseMatrix& out) const = 0;
    // The skeleton: a level of detail's bones added (boneMap gets, for each
    // bone of the mesh, the skeleton bone that drives it or -1) and removed,
    // and a skeleton bone's model-space matrix.
    virtual void addLodBones(const KvMesh& mesh, std::vector<int32_t>& boneMap) = 0;
    virtual void removeLodBones(const KvMesh& mesh) = 0;
    virtual bool skeletonBoneMatrix(int32_t bone, PoseMatrix& out) const = 0;
};

} // namespace kv
