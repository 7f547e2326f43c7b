// Meshes on the null device: the mesh run-time's device, state cache and
// clock set up for a test and put back afterwards, meshes built in code, and
// a model that takes part in instancing groups.
#pragma once

#include "core/log/Logger.h"
#include "core/time/TimeCore.h"
#include "model/data/KvMesh.h"
#include "model/data/MeshInstanceMember.h"
#include "model/data/MeshRuntime.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/state/DeviceStateCache.h"
#include "support/NullGfxDevice.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {

// D+Normal and its skinned form.
inline constexpr int32_t MESH_FORMAT_PLAIN = 4;
inline constexpr int32_t MESH_FORMAT_SKINNED = 5;

// One stream of `vertices` vertices (position (i, 0, 0)), the indices, and
// one part over all of them; vertex data loaded.
inline std::unique_ptr<KvMesh> meshInCode(int32_t vertices, std::vector<uint32_t> indices,
    int32_t format = MESH_FORMAT_PLAIN)
{
    auto mesh = std::make_unique<KvMesh>();
    mesh->streams.push_back(KvMeshStream::create(format, vertices));
    for (int32_t i = 0; i < vertices; ++i)
        mesh->streams[0]->set(i, VERTEX_POSITION, Vector3 {static_cast<float>(i), 0.0f, 0.0f});
    auto part = std::make_unique<KvMeshPart>();
    part->vertexCount = vertices;
    // Counted before `indices` is moved into the mesh further down, because a moved-from vector's
    // size can't be relied on.
    part->indexCount = static_cast<int32_t>(indices.size());
    // Three indices make one triangle, so {0, 1, 2} gives 1; integer division drops one or two
    // left over.
    part->primitiveCount = part->indexCount / 3;
    mesh->parts.push_back(std::move(part));
    mesh->indices = std::move(indices);
    mesh->flags = KvMesh::FLAG_DATA_LOADED;
    return mesh;
}

// Answers each element with the same `info` and keeps the last on/off state set per element, so a
// test sets the public fields first and reads `instanced` afterwards.
class FakeMember final : public MeshInstanceMember {
public:
    explicit FakeMember(std::string name, uint32_t textureSet = 0) : name_(std::move(name))
    {
        info.textureSet = textureSet;
    }
    const std::string& memberName() const override { return name_; }
    std::string memberElementName(int32_t element) const override { return "element" + std::to_string(element); }
    void describeElement(int32_t element, ModelElementInfo& out) const override
    {
        (void)element;
        out = info;
    }
    void setElementInstanced(int32_t element, const KvMesh& mesh, bool on) override
    {
        (void)mesh;
        instanced[element] = on;
    }
    void memberWorldMatrix(const PoseMatrix& meshPlacement, PoseMatrix& out) const override
    {
        out = meshPlacement;
        // The product starts from the mesh placement and then takes in `world`; matrix products
        // depend on order, so swapping the two changes the result.
        out.multiply(world);
    }

    ModelElementInfo info;
    PoseMatrix world {};
    std::map<int32_t, bool> instanced;

private:
    std::string name_;
};

class MeshRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cache_.reset(null_.device, false);
        MeshRuntime& runtime = meshRuntime();
        // The lambda reads deviceOn_ and fixedPipeline_ at each call, so a test can switch the
        // device off or change the pipeline half-way without setting the runtime up again.
        runtime.device = [this] {
            BufferDevice device;
            device.device = deviceOn_ ? null_.device : nullptr;
            device.fixedPipeline = fixedPipeline_;
            return device;
        };
        // The runtime is global but now points at members of this fixture, as the lambda's
        // captured `this` does too.
        runtime.stateCache = &cache_;
        runtime.clocks = &clocks_;
        runtime.settings = MeshSettings {};
    }
    // Runs before the fixture's members are destroyed, so the global runtime keeps no pointer or
    // callback into a finished test.
    void TearDown() override { meshRuntime() = MeshRuntime {}; }

    // Matches a record's whole text, not a part of it.
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log_->recordCount(); ++i)
            if (log_->record(i).text == text)
                return true;
        return false;
    }
    platform::GfxCallLog& calls() { return null_.system.log(); }

    ScopedLogger log_;
    NullGfxDevice null_;
    DXStreamDeclarations declarations_;
    // Built from declarations_, which therefore has to be declared above it.
    DeviceStateCache cache_ {declarations_};
    TimeCore clocks_;
    bool deviceOn_ = true;
    bool fixedPipeline_ = false;
};

} // namespace kv::test
