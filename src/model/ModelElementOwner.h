// What an element of a model asks of the model that owns it. The elements
// (and their tests) see the model through this alone.
#pragma once

#include "core/math/PoseMatrix.h"
#include "model/data/MeshInstanceMember.h"
#include "render/resource/material/MaterialPass.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class KvMesh;
class KvModelDefault;
class ModelDrawHost;
class ModelSceneHost;
class TextureManager;
struct ModelElementSettings;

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

    // The model data's resource name, for messages.
    virtual std::string modelDataName() const = 0;
    // The services an element's materials allocate their textures through:
    // the texture manager (null when there is none, which fails every
    // allocation) and the video settings materials read.
    virtual TextureManager* textureManager() const = 0;
    virtual MaterialVideo materialVideo() const = 0;
    // The renderer draws through the fixed pipeline (detail level 0): skinned
    // elements get a copy that the CPU skins.
    virtual bool fixedPipeline() const = 0;
    // The engine's debug flag (extra information lines).
    virtual bool engineDebug() const = 0;
    // The first visibility entry the scene keeps for this element of the
    // model; -1 when the model is not registered or the list is empty.
    virtual int32_t elementSceneValue(int32_t element) const = 0;
    // Visible, in view this frame and enabled.
    virtual bool modelInView() const = 0;
    // The game time baked frame animations run on, in seconds.
    virtual double gameTime() const = 0;
    // The renderer settings the skin update reads.
    virtual const ModelElementSettings& elementSettings() const = 0;
    // An element changed its level of detail: the model marks what depends
    // on it for refresh.
    virtual void levelOfDetailChanged() = 0;
    // Drawing: the renderer's services while a render context draws the
    // model (else null: nothing is drawn), and the scene whose lights its
    // elements link to (null outside a scene: no light resolves).
    virtual ModelDrawHost* drawHost() const { return nullptr; }
    virtual ModelSceneHost* lightHost() const { return nullptr; }
};

} // namespace kv
