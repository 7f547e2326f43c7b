// A cloth mesh on the recording null device: what it draws, when it refuses
// to, and its release from the model mesh's cloth list.
#include "character/IndexedMesh.h"

#include "model/data/KvMesh.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/state/DeviceStateCache.h"
#include "support/NullGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace kv::test {
namespace {

// Draws a small mesh through a state cache on the null device and reads the device's call log to
// see what reached it. The fixture allocates the buffers, binds the cache to the device and opens
// a scene; the tests then check the one draw call and its arguments, the states in which no draw
// may be issued, and what a release leaves behind. The cache refers to the declarations, so these
// are declared before it.
class IndexedMeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(declarations_.allocate(null_.device, false));
        cache_.reset(null_.device, false);
        BufferDevice device;
        device.device = null_.device;
        ASSERT_TRUE(mesh_.vertices.allocate(device, 10, 24, 4, 0));
        ASSERT_TRUE(mesh_.indices.allocate(device, 12));
        mesh_.vertexCount = 10;
        // Not a multiple of three: 14 / 3 is 4 in whole numbers, the triangle count the draw test
        // expects. Those 4 triangles use 12 indices, just what the buffer holds.
        mesh_.indexCount = 14;
        ASSERT_EQ(null_.device->beginScene(), platform::GFX_OK);
        // Allocation, reset and beginScene may have logged calls of their own; from here on the
        // log holds only what a test causes.
        null_.system.log().clear();
    }

    platform::GfxCallLog& calls() { return null_.system.log(); }

    NullGfxDevice null_;
    DXStreamDeclarations declarations_;
    DeviceStateCache cache_{declarations_};
    IndexedMesh mesh_;
};

TEST_F(IndexedMeshTest, DrawsOneTriangleListOverTheWholeMesh)
{
    int32_t prepared = 0;
    // The caller's hook, in which the cached state is committed to the device. The counter shows
    // that one draw runs it once.
    ASSERT_TRUE(mesh_.draw(&cache_, [&] {
        ++prepared;
        cache_.commit();
    }));
    EXPECT_EQ(prepared, 1);
    ASSERT_EQ(calls().count("drawIndexedPrimitive"), 1);
    const platform::GfxCall* draw = calls().last("drawIndexedPrimitive");
    // Stops the test before the indexing below could run past a shorter argument list.
    ASSERT_GE(draw->args.size(), 6u);
    EXPECT_EQ(draw->args[0], static_cast<double>(platform::GFX_PRIMITIVE_TRIANGLELIST));
    EXPECT_EQ(draw->args[1], 0.0) << "base vertex";
    EXPECT_EQ(draw->args[2], 0.0) << "minimum index";
    EXPECT_EQ(draw->args[3], 10.0) << "vertex count";
    EXPECT_EQ(draw->args[4], 0.0) << "start index";
    EXPECT_EQ(draw->args[5], 4.0) << "index count / 3 triangles";
}

TEST_F(IndexedMeshTest, RefusesWhatCannotBeDrawn)
{
    struct Case {
        std::function<void(IndexedMesh&)> change;
        bool device;
        const char* what;
    };
    const Case cases[] = {
        {[](IndexedMesh& m) { m.drawn = false; }, true, "flagged off"},
        {[](IndexedMesh& m) { (void)m.vertices.release(); }, true, "no vertex buffer"},
        {[](IndexedMesh& m) { (void)m.indices.release(); }, true, "no index buffer"},
        {[](IndexedMesh& m) { (void)m.vertices.lock(0); }, true, "vertices still locked"},
        {[](IndexedMesh& m) { (void)m.indices.lock(0); }, true, "indices still locked"},
        {[](IndexedMesh&) {}, false, "no device"},
    };
    for (const Case& c : cases) {
        // Each case gets a new mesh that has all a draw needs, so its single change is the only
        // reason for the refusal and a released buffer or open lock does not carry over to the
        // next case.
        IndexedMesh mesh;
        BufferDevice device;
        device.device = null_.device;
        ASSERT_TRUE(mesh.vertices.allocate(device, 3, 24, 4, 0));
        ASSERT_TRUE(mesh.indices.allocate(device, 3));
        mesh.vertexCount = 3;
        mesh.indexCount = 3;
        c.change(mesh);
        // Never reset with a device, unlike cache_ in SetUp, so it stands for a cache that exists
        // but has nothing to draw on.
        DeviceStateCache noDevice{declarations_};
        calls().clear();
        EXPECT_FALSE(mesh.draw(c.device ? &cache_ : &noDevice)) << c.what;
        EXPECT_EQ(calls().count("drawIndexedPrimitive"), 0) << c.what;
    }
    EXPECT_FALSE(mesh_.draw(nullptr)) << "no state cache";
}

TEST_F(IndexedMeshTest, ReleaseFreesTheBuffersAndLeavesTheClothList)
{
    KvMesh lod;
    IndexedMesh other;
    ASSERT_TRUE(lod.pushClothInstance(&mesh_));
    ASSERT_TRUE(lod.pushClothInstance(&other));
    // Names the list that the mesh has to leave on release. The list belongs to a local that is
    // destroyed before the fixture's mesh_.
    mesh_.listedIn = &lod;
    (void)mesh_.vertices.lock(0);

    EXPECT_TRUE(mesh_.release());
    EXPECT_FALSE(mesh_.vertices.allocated());
    EXPECT_FALSE(mesh_.indices.allocated());
    ASSERT_EQ(lod.clothMeshes.size(), 1u);
    // The size alone would also fit if the wrong entry had been removed.
    EXPECT_EQ(lod.clothMeshes[0], &other);
    EXPECT_TRUE(mesh_.release()) << "a second release holds nothing and still succeeds";
    EXPECT_EQ(lod.clothMeshes.size(), 1u);
}

} // namespace
} // namespace kv::test
