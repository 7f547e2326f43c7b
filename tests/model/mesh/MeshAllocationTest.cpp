// A mesh's device buffers on the null device: what a failed stream or index
// buffer does, the idle sweep on the fixed clock, draws of parts and stream
// runs, and the messages of releasing a mesh or model data still in use.
#include "model/data/KvModelDefault.h"
#include "model/data/MeshAnimInstance.h"
#include "model/data/MeshInstance.h"
#include "model/mesh/MeshRuntimeFixture.h"

#include "kvmodel/ModelSource.h"
#include "platform/gfx/GfxResult.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using MeshAllocationTest = test::MeshRuntimeTest;

// Losing one stream does not fail the mesh: allocate still returns true as long as the rest can be
// made.
TEST_F(MeshAllocationTest, AStreamWithoutABufferIsRemovedAndTheRestAllocates)
{
    auto mesh = test::meshInCode(3, {0, 1, 2});
    mesh->streams.push_back(KvMeshStream::create(test::MESH_FORMAT_PLAIN, 3));
    // Every pool the buffer tries refuses it, for the first stream only.
    null_.device->script().failNext("createVertexBuffer", platform::GFX_ERR_OUT_OF_VIDEO_MEMORY, 3);
    ASSERT_TRUE(mesh->allocate("crate", "box"));
    EXPECT_TRUE(logged("Can't allocate mesh stream [crate:0] : Removed"));
    // The removed stream leaves a null in its slot and the list keeps its length. Parts name their
    // stream by index, so closing the gap would make parts of stream 1 point at the wrong one.
    // Code that walks the streams after an allocation has to expect the null.
    EXPECT_EQ(mesh->streams[0], nullptr);
    ASSERT_NE(mesh->streams[1], nullptr);
    EXPECT_TRUE(mesh->streams[1]->gpuAllocated());
    EXPECT_TRUE(mesh->allocated());
    // Parts of the removed stream draw nothing.
    EXPECT_FALSE(mesh->drawPart(0));
}

// Unlike a lost stream, a lost index buffer leaves nothing to draw, so the whole mesh becomes
// empty and gives up its vertex buffers too.
TEST_F(MeshAllocationTest, ABadIndexBufferEmptiesTheMesh)
{
    // The first case fails on the data itself, 70000 being above 65535, the largest 16-bit index.
    // The second has good indices, and the device refuses three creations in a row.
    const struct {
        const char* label;
        std::vector<uint32_t> indices;
        bool failCreation;
    } cases[] = {
        {"an index beyond 16 bits", {0, 1, 70000}, false},
        {"the device refuses the buffer", {0, 1, 2}, true},
    };
    for (const auto& c : cases) {
        auto mesh = test::meshInCode(3, c.indices);
        if (c.failCreation)
            null_.device->script().failNext("createIndexBuffer", platform::GFX_ERR_OUT_OF_VIDEO_MEMORY, 3);
        EXPECT_FALSE(mesh->allocate("crate", "box")) << c.label;
        EXPECT_TRUE(logged("Create BAD mesh [crate.box]")) << c.label;
        EXPECT_TRUE(mesh->empty()) << c.label;
        EXPECT_FALSE(mesh->allocated()) << c.label;
        EXPECT_FALSE(mesh->streams[0]->gpuAllocated()) << c.label;
        // An empty mesh is not tried again.
        EXPECT_FALSE(mesh->drawPart(0)) << c.label;
    }
    // Null names are allowed: the model's prints as NULL and the element's as nothing, which
    // leaves the dot at the end.
    auto unnamed = test::meshInCode(3, {0, 1, 70000});
    EXPECT_FALSE(unnamed->allocate(nullptr, nullptr));
    EXPECT_EQ(log_->lastText(), "Create BAD mesh [NULL.]");
}

// A missing device says nothing about the mesh's data, so the mesh must not be emptied as it is
// for a bad index buffer. It keeps its contents and can still be allocated later.
TEST_F(MeshAllocationTest, WithoutADeviceNothingAllocatesOrDraws)
{
    deviceOn_ = false;
    auto mesh = test::meshInCode(3, {0, 1, 2});
    EXPECT_FALSE(mesh->allocate("crate", "box"));
    EXPECT_FALSE(mesh->drawPart(0));
    EXPECT_FALSE(mesh->empty());
}

TEST_F(MeshAllocationTest, TheSweepFreesAMeshIdleForMoreThanTheCacheTime)
{
    auto mesh = test::meshInCode(3, {0, 1, 2});
    ASSERT_TRUE(mesh->allocate("crate", "box"));
    // The clock is set after the allocation, which shows that the idle time counts from the first
    // sweep and not from the moment the buffers were made.
    clocks_.fixed.time = 100.0;
    // The first sweep starts the idle time of a mesh never drawn.
    mesh->refresh();
    EXPECT_EQ(mesh->lastUse, 100.0);
    // Exactly 30 after the first sweep the mesh is kept; at 130.25, idle for 30.25, it is freed.
    // The limit itself still counts as in use.
    clocks_.fixed.time = 130.0;
    mesh->refresh();
    EXPECT_TRUE(mesh->allocated());
    clocks_.fixed.time = 130.25;
    mesh->refresh();
    EXPECT_FALSE(mesh->allocated());
    EXPECT_FALSE(mesh->indexBuffer.allocated());
    EXPECT_FALSE(mesh->streams[0]->gpuAllocated());

    // The next draw brings it back and draws in the same call.
    calls().clear();
    (void)mesh->drawPart(0);
    EXPECT_TRUE(mesh->allocated());
    EXPECT_EQ(calls().count("drawIndexedPrimitive"), 1);
    // The draw stamps the mesh with its own time, so the next idle period starts from 130.25 and
    // not from the old 100.
    EXPECT_EQ(mesh->lastUse, 130.25);
}

// The same two sweeps, now 999 apart, far beyond the time that frees a mesh in the test above.
// With the setting off the buffers stay until something else deallocates them.
TEST_F(MeshAllocationTest, TheSweepIsOffWithoutRenderCaching)
{
    meshRuntime().settings.renderCaching = false;
    auto mesh = test::meshInCode(3, {0, 1, 2});
    ASSERT_TRUE(mesh->allocate("crate", "box"));
    clocks_.fixed.time = 1.0;
    mesh->refresh();
    clocks_.fixed.time = 1000.0;
    mesh->refresh();
    EXPECT_TRUE(mesh->allocated());
}

TEST_F(MeshAllocationTest, APartOrAStreamsRunOfPartsResolvesToOneDraw)
{
    // The mesh has no indices and is never allocated, since resolving a part only reads the part
    // list.
    auto mesh = test::meshInCode(8, {});
    mesh->streams.push_back(KvMeshStream::create(test::MESH_FORMAT_PLAIN, 8));
    mesh->parts.clear();
    // Stream 0, 0, 1, 0: the run of stream 0 ends at the stream-1 part.
    const int32_t layout[][4] = {{0, 4, 0, 2}, {0, 6, 6, 1}, {1, 3, 9, 1}, {0, 8, 12, 2}};
    for (const auto& l : layout) {
        auto part = std::make_unique<KvMeshPart>();
        part->stream = l[0];
        part->vertexCount = l[1];
        part->startIndex = l[2];
        part->primitiveCount = l[3];
        part->indexCount = l[3] * 3;
        mesh->parts.push_back(std::move(part));
    }
    // A selector from 0 up names a part, and a negative one names a stream as -1 minus its number.
    // For -1, the run of parts 0 and 1 takes the larger vertex count, 6, the first start index, 0,
    // and the sum of the primitives, 2 + 1 = 3. Selector -3 asks for stream 2 and 4 for a fifth
    // part, neither of which exists.
    const struct {
        int32_t selector;
        bool found;
        MeshDrawRange range;
    } cases[] = {
        {1, true, {0, 6, 6, 1}},
        {3, true, {0, 8, 12, 2}},
        {-1, true, {0, 6, 0, 3}},
        {-2, true, {1, 3, 9, 1}},
        {-3, false, {}},
        {4, false, {}},
    };
    for (const auto& c : cases) {
        MeshDrawRange range;
        ASSERT_EQ(mesh->resolvePart(c.selector, range), c.found) << c.selector;
        if (!c.found)
            continue;
        EXPECT_EQ(range.stream, c.range.stream) << c.selector;
        EXPECT_EQ(range.vertexCount, c.range.vertexCount) << c.selector;
        EXPECT_EQ(range.startIndex, c.range.startIndex) << c.selector;
        EXPECT_EQ(range.primitiveCount, c.range.primitiveCount) << c.selector;
    }
}

// Sets up each kind of companion a mesh can still hold on release: a group, a waiting member and a
// skinned instance. Release reports each kind once and then clears it anyway.
TEST_F(MeshAllocationTest, ReleasingAMeshNamesTheCompanionsStillHeld)
{
    auto mesh = test::meshInCode(3, {0, 1, 2});
    // The bone with a palette slot has to be there before createSkinnedInstance is called; a level
    // without bones gets no skinned instance.
    MeshBone skinning;
    skinning.paletteSlot = 1;
    mesh->bones.push_back(skinning);
    test::FakeMember first("crate1");
    // Its different look, 5, keeps this member out of the group that the first and the second
    // form, so it is still waiting when the mesh is released.
    test::FakeMember waiting("crate2", 5);
    test::FakeMember second("crate3");
    ASSERT_TRUE(mesh->pushInstance(first, 0));
    ASSERT_TRUE(mesh->pushInstance(waiting, 0));
    ASSERT_TRUE(mesh->pushInstance(second, 0));
    ASSERT_NE(mesh->createSkinnedInstance(), nullptr);
    ASSERT_TRUE(mesh->allocate("crate", "box"));
    // Clears what the set-up logged, so that the count of three covers the release alone.
    log_->clear();
    mesh->release();
    EXPECT_EQ(log_->recordCount(), 3);
    EXPECT_TRUE(logged("Not all mesh instance requests deleted"));
    EXPECT_TRUE(logged("KvMesh:release() -> first release mesh anim_instances"));
    EXPECT_TRUE(logged("KvMesh:release() -> first release mesh instances"));
    EXPECT_TRUE(mesh->skinnedInstances.empty());
    EXPECT_TRUE(mesh->instanceGroups.empty());
    EXPECT_TRUE(mesh->waitingMembers.empty());
    EXPECT_FALSE(mesh->allocated());
    EXPECT_FALSE(mesh->dataLoaded());
}

// The registry only compares and prints the pointers. The two addresses here are made up and must
// never be dereferenced.
TEST_F(MeshAllocationTest, AClothIsListedOnce)
{
    auto mesh = test::meshInCode(3, {0, 1, 2});
    auto* cloth = reinterpret_cast<ClothMesh*>(uintptr_t {0x1234});
    auto* other = reinterpret_cast<ClothMesh*>(uintptr_t {0x5678});
    EXPECT_TRUE(mesh->pushClothInstance(cloth));
    EXPECT_TRUE(mesh->pushClothInstance(other));
    EXPECT_FALSE(mesh->pushClothInstance(cloth));
    // The pointer prints in hexadecimal, padded with spaces to eight places.
    EXPECT_EQ(log_->lastText(), "Can't push cloth [    1234] instance: already registered");
    // The second removal finds nothing and leaves the other cloth in the list.
    mesh->removeClothInstance(cloth);
    mesh->removeClothInstance(cloth);
    EXPECT_EQ(mesh->clothMeshes, (std::vector<ClothMesh*> {other}));
}

class ModelAllocationTest : public test::MeshRuntimeTest {
protected:
    // Levels 0 and 1 have geometry and level 2 stays empty. A failed parse is reported but still
    // returns null. The move is needed because a member of a local is not moved implicitly on
    // return, and a unique_ptr cannot be copied.
    std::unique_ptr<KvModelDefault> crate()
    {
        ModelSourceResult source = parseModelSource("element box\nlod 0 box 1 1 1\nlod 1 plane 1 1\n");
        EXPECT_TRUE(source.model) << source.error;
        return std::move(source.model);
    }
};

TEST_F(ModelAllocationTest, ASecondAllocationIsRefusedWithoutTouchingTheMeshes)
{
    auto model = crate();
    ASSERT_TRUE(model->allocate("crate"));
    EXPECT_TRUE(model->allocated);
    KvMesh& lod0 = model->elements[0]->lods[0];
    ASSERT_TRUE(lod0.allocated());
    (void)lod0.deallocate();
    // Level 0 was freed by hand just before, so a second allocation that got through would bring
    // it back. The model's own flag decides the refusal, not the state of its meshes.
    EXPECT_FALSE(model->allocate("crate"));
    EXPECT_EQ(log_->lastText(), " model data already allocated. Deallocate first");
    EXPECT_FALSE(lod0.allocated());
    // Succeeds although level 0 is already free, and frees level 1 as well.
    EXPECT_TRUE(model->deallocate("crate"));
    EXPECT_FALSE(model->allocated);
    EXPECT_FALSE(model->elements[0]->lods[1].allocated());
}

// The flag is set even when allocate returns false, because some elements may hold buffers by
// then. It has to be dropped before the model can be allocated again.
TEST_F(ModelAllocationTest, AFailedElementIsNamedAndTheModelStillCountsAsAllocated)
{
    auto model = crate();
    deviceOn_ = false;
    EXPECT_FALSE(model->allocate("crate"));
    EXPECT_TRUE(logged("Can't allocate element [box]"));
    EXPECT_TRUE(logged("Failed allocation mesh for model [box]"));
    EXPECT_TRUE(model->allocated);
    EXPECT_TRUE(model->dropAllocation());
    EXPECT_FALSE(model->allocated);
}

TEST_F(ModelAllocationTest, ReleasingAllocatedDataDeallocatesItAndStillFreesEverything)
{
    auto model = crate();
    ASSERT_TRUE(model->allocate("crate"));
    // False reports that the model was still allocated; it does not mean that nothing happened.
    // The buffers and the elements are gone after the call, so it must not be repeated as a retry.
    EXPECT_FALSE(model->release());
    EXPECT_TRUE(logged(" KvModel is allocated at this time. Can't release. Deallocate first."));
    EXPECT_FALSE(model->allocated);
    EXPECT_TRUE(model->elements.empty());

    auto clean = crate();
    // Removes the first model's messages, so the zero below speaks for the clean release only.
    log_->clear();
    EXPECT_TRUE(clean->release());
    EXPECT_EQ(log_->recordCount(), 0);
}

TEST_F(ModelAllocationTest, ReleasingAnElementWithAnAllocatedLevelDeallocatesItFirst)
{
    auto model = crate();
    KvModelElement& element = *model->elements[0];
    // Allocates the element directly, past the model, so the model's own flag is not involved. The
    // element has to find its allocated levels itself, and it names each one.
    ASSERT_TRUE(element.allocate("crate"));
    element.release();
    EXPECT_TRUE(logged(" Model element [box] lod 0 is'nt deallocated. Deallocate element before releasing object"));
    EXPECT_TRUE(logged(" Model element [box] lod 1 is'nt deallocated. Deallocate element before releasing object"));
}

TEST_F(ModelAllocationTest, SkinnedInstancesComeFromAnElementsLevel)
{
    ModelSourceResult source = parseModelSource("element body\nlod 0 limb 4 0.1\nlod 1 box 1 1 1\n");
    ASSERT_TRUE(source.model) << source.error;
    KvModelDefault& model = *source.model;
    EXPECT_NE(model.createSkinnedInstance(0, 0), nullptr);
    EXPECT_EQ(model.elements[0]->lods[0].skinnedInstances.size(), 1u);
    // Pairs of element and level: a box level without bones, a level past the last, a negative
    // level, an element past the last and a negative element.
    const int32_t refused[][2] = {{0, 1}, {0, 3}, {0, -1}, {1, 0}, {-1, 0}};
    for (const auto& r : refused)
        EXPECT_EQ(model.createSkinnedInstance(r[0], r[1]), nullptr) << r[0] << "," << r[1];
    // The mesh owns its skinned instances and callers hold plain pointers, so the pointer passed
    // here is dead after the call.
    model.elements[0]->lods[0].deleteSkinnedInstance(model.elements[0]->lods[0].skinnedInstances[0].get());
    EXPECT_TRUE(model.elements[0]->lods[0].skinnedInstances.empty());
}

} // namespace
} // namespace kv
