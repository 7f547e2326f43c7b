// A model as its elements see it: the model data made by kvmodel's writer
// from its text form, flag words, a pose, a skeleton whose bone k is a
// translation by (k, 0, 0), and the render services over a texture manager
// on the null device. It records what the elements ask of it.
#pragma once

#include "kvmodel/ModelSource.h"
#include "model/ModelElement.h"
#include "model/ModelElementOwner.h"
#include "model/ModelElementSettings.h"
#include "model/data/KvModelDefault.h"
#include "model/data/MeshRuntime.h"
#include "core/time/TimeCore.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/state/DeviceStateCache.h"
#include "support/NullGfxDevice.h"
#include "render/resource/texture/TextureManagerFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kv::test {

class ElementOwnerFake final : public ModelElementOwner {
public:
    uint32_t modelFlags() const override { return flags; }
    void addModelFlags(uint32_t bits) override { flags |= bits; }
    uint32_t modelFlagsEx() const override { return flagsEx; }
    KvModelDefault* modelData() const override { return sharedData ? sharedData : data.get(); }
    void scaledPose(PoseMatrix& out) const override { out = pose; }
    void addLodBones(const KvMesh& mesh, std::vector<int32_t>& boneMap) override
    {
        ++bonesAdded;
        boneMap.clear();
        for (size_t k = 0; k < mesh.bones.size(); ++k)
            boneMap.push_back(mapBones ? static_cast<int32_t>(k) : -1);
    }
    void removeLodBones(const KvMesh& mesh) override
    {
        (void)mesh;
        ++bonesRemoved;
    }
    bool skeletonBoneMatrix(int32_t bone, PoseMatrix& out) const override
    {
        out = PoseMatrix::translation({static_cast<float>(bone), 0.0f, 0.0f});
        return true;
    }
    std::string modelDataName() const override { return "crate_data"; }
    TextureManager* textureManager() const override { return textures; }
    MaterialVideo materialVideo() const override { return video; }
    bool fixedPipeline() const override { return video.details == 0; }
    bool engineDebug() const override { return debug; }
    int32_t elementSceneValue(int32_t element) const override { return element == 0 ? sceneValue : -1; }
    bool modelInView() const override { return inView; }
    double gameTime() const override { return time; }
    const ModelElementSettings& elementSettings() const override { return settings; }
    void levelOfDetailChanged() override { ++lodChanges; }
    ModelDrawHost* drawHost() const override { return host; }
    ModelSceneHost* lightHost() const override { return scene; }

    const std::string& memberName() const override { return name; }
    std::string memberElementName(int32_t element) const override { return std::to_string(element); }
    void describeElement(int32_t element, ModelElementInfo& out) const override
    {
        (void)element;
        out = ModelElementInfo {};
    }
    void setElementInstanced(int32_t element, const KvMesh& mesh, bool instanced) override
    {
        for (ModelElement* shown : elements)
            if (shown->index() == element)
                shown->markInstanced(mesh, instanced);
    }
    void memberWorldMatrix(const PoseMatrix& meshPlacement, PoseMatrix& out) const override
    {
        out = meshPlacement;
        out.multiply(pose);
    }

    // The model data from kvmodel's text form.
    void load(const std::string& source)
    {
        ModelSourceResult made = parseModelSource(source);
        ASSERT_TRUE(made.model) << made.error;
        data = std::move(made.model);
    }

    std::unique_ptr<KvModelDefault> data;
    // The elements the instancing marks reach, when a test lists them.
    std::vector<ModelElement*> elements;
    // Another model's data, for models that show the same meshes.
    KvModelDefault* sharedData = nullptr;
    std::string name = "crate_01";
    uint32_t flags = 0;
    uint32_t flagsEx = 0x10;
    PoseMatrix pose {};
    TextureManager* textures = nullptr;
    MaterialVideo video;
    bool debug = false;
    int32_t sceneValue = -1;
    bool inView = true;
    double time = 0.0;
    ModelElementSettings settings;
    bool mapBones = true;
    int32_t bonesAdded = 0;
    int32_t bonesRemoved = 0;
    int32_t lodChanges = 0;
    ModelDrawHost* host = nullptr;
    ModelSceneHost* scene = nullptr;
};

// Elements over a fake owner, with the texture files the tests pack.
class ModelElementFixture : public TextureManagerFixture {
protected:
    // The meshes' skinned copies allocate on a null device, on the fixed
    // pipeline when the owner runs at details 0.
    void SetUp() override
    {
        TextureManagerFixture::SetUp();
        meshCache_.reset(meshDevice_.device, false);
        MeshRuntime& runtime = meshRuntime();
        runtime.device = [this] {
            BufferDevice buffers;
            buffers.device = meshDevice_.device;
            buffers.fixedPipeline = owner.video.details == 0;
            return buffers;
        };
        runtime.stateCache = &meshCache_;
        runtime.clocks = &meshClocks_;
        runtime.settings = MeshSettings {};
    }
    void TearDown() override
    {
        meshRuntime() = MeshRuntime {};
        TextureManagerFixture::TearDown();
    }
    // Packs the textures and points the owner at the manager.
    void openTextures()
    {
        ASSERT_TRUE(open());
        owner.textures = textures.get();
    }
    KvMesh& mesh(int32_t element, int32_t lod)
    {
        return owner.data->elements[static_cast<size_t>(element)]->lods[static_cast<size_t>(lod)];
    }
    // Every part of every level of an element draws with this material.
    void setMaterial(int32_t element, int32_t type, const char* diffuse, float opacity = 1.0f)
    {
        for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod)
            for (std::unique_ptr<KvMeshPart>& part : mesh(element, lod).parts) {
                part->material.block.type = type;
                part->material.block.opacity = opacity;
                if (diffuse)
                    part->material.sources[MATERIAL_SOURCE_DIFFUSE].setup(diffuse, TextureRef::KIND_2D, 1, 1, 0);
            }
    }
    bool loggedText(const std::string& text) { return logged(text); }
    // What the meshes' buffers asked of the device.
    platform::GfxCallLog& meshCalls() { return meshDevice_.system.log(); }

    ElementOwnerFake owner;

private:
    NullGfxDevice meshDevice_;
    DXStreamDeclarations meshDeclarations_;
    DeviceStateCache meshCache_ {meshDeclarations_};
    TimeCore meshClocks_;
};

} // namespace kv::test
