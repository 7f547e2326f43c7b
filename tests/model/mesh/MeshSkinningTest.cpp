// Software skinning: which bones a vertex's weights take, the palette the
// bone list builds, and skinned instances giving the bind pose before any
// matrices arrive.
#include "model/data/MeshAnimInstance.h"
#include "model/data/MeshSkinning.h"
#include "model/mesh/MeshRuntimeFixture.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

constexpr float SKIN_TOLERANCE = 1e-5f;

uint32_t packedIndices(uint8_t i0, uint8_t i1, uint8_t i2, uint8_t i3)
{
    // The first index takes the lowest byte: (0, 1, 2, 0) packs to 0x00020100. Each byte is
    // widened before its shift, since a plain uint8_t would become a signed int and an i3 of 128
    // or more would not fit in it after 24 bits.
    return static_cast<uint32_t>(i0) | static_cast<uint32_t>(i1) << 8 | static_cast<uint32_t>(i2) << 16 |
           static_cast<uint32_t>(i3) << 24;
}

// The label names the table case in the failure text, as the loops below check many cases on the
// same lines.
void expectNear(const Vector3& actual, const Vector3& expected, const std::string& label)
{
    EXPECT_NEAR(actual.x, expected.x, SKIN_TOLERANCE) << label;
    EXPECT_NEAR(actual.y, expected.y, SKIN_TOLERANCE) << label;
    EXPECT_NEAR(actual.z, expected.z, SKIN_TOLERANCE) << label;
}

TEST(MeshSkinningTest, LaterWeightsCountOnlyWhileEveryEarlierOneIsSet)
{
    // Three bones moving along x, y and z; the vertex at (1, 1, 1) with a
    // normal along y.
    const std::vector<PoseMatrix> palette = {PoseMatrix::translation({10, 0, 0}),
        PoseMatrix::translation({0, 20, 0}), PoseMatrix::translation({0, 0, 30})};
    // Each expected position is the weighted sum of the moved vertex, with no rescaling when
    // weights drop out. Two bones give 0.5 * (11, 1, 1) + 0.5 * (1, 21, 1) = (6, 11, 1). With 0.5,
    // 0, 0.5 only the first bone counts, which leaves half of (11, 1, 1). Four quarters reach bone
    // 0 twice and sum to (24, 24, 34) / 4 = (6, 6, 8.5), while the normal takes three of them and
    // ends at 0.75.
    const struct {
        const char* label;
        VertexWeights weights;
        uint32_t indices;
        Vector3 position;
        Vector3 normal;
    } cases[] = {
        {"one bone", {1, 0, 0, 0}, packedIndices(0, 1, 2, 0), {11, 1, 1}, {0, 1, 0}},
        {"a zero weight ends the list", {0.5f, 0, 0.5f, 0}, packedIndices(0, 1, 2, 0), {5.5f, 0.5f, 0.5f},
            {0, 0.5f, 0}},
        {"two bones", {0.5f, 0.5f, 0, 0}, packedIndices(0, 1, 2, 0), {6, 11, 1}, {0, 1, 0}},
        {"four bones, three for the normal", {0.25f, 0.25f, 0.25f, 0.25f}, packedIndices(0, 1, 2, 0),
            {6, 6, 8.5f}, {0, 0.75f, 0}},
        {"an index beyond the palette adds nothing", {0.5f, 0.5f, 0, 0}, packedIndices(0, 9, 0, 0),
            {5.5f, 0.5f, 0.5f}, {0, 0.5f, 0}},
        {"every index beyond the palette", {1, 0, 0, 0}, packedIndices(200, 0, 0, 0), {0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        // Both streams are made anew for each case, so no result can carry over from the one
        // before.
        auto source = KvMeshStream::create(test::MESH_FORMAT_SKINNED, 1);
        source->set(0, VERTEX_POSITION, Vector3 {1, 1, 1});
        source->set(0, VERTEX_NORMAL, Vector3 {0, 1, 0});
        // Texture coordinates take no part in the blend and must come through unchanged, hence the
        // exact comparison at the end of the loop.
        source->set(0, VERTEX_TEXCOORD0, VertexUV {0.25f, 0.75f});
        source->set(0, VERTEX_BLENDWEIGHTS, c.weights);
        source->set(0, VERTEX_BLENDINDICES, c.indices);
        auto target = KvMeshStream::create(test::MESH_FORMAT_PLAIN, 1);
        skinVertices(*source, *target, palette);
        Vector3 position;
        Vector3 normal;
        VertexUV uv;
        // Fatal checks, because the comparisons below would otherwise read values that were never
        // filled in.
        ASSERT_TRUE(target->get(0, VERTEX_POSITION, position));
        ASSERT_TRUE(target->get(0, VERTEX_NORMAL, normal));
        ASSERT_TRUE(target->get(0, VERTEX_TEXCOORD0, uv));
        expectNear(position, c.position, c.label);
        expectNear(normal, c.normal, c.label);
        EXPECT_EQ(uv, (VertexUV {0.25f, 0.75f})) << c.label;
    }
}

TEST(MeshSkinningTest, ARotatedBoneTurnsPositionsAndNormalsButMovesOnlyPositions)
{
    // Bone 0 turns a quarter about z (x goes to y) and moves up 5; bone 1
    // only moves along x. The vertex at (1, 0, 0) with a normal along y.
    PoseMatrix turned = PoseMatrix::translation({0, 0, 5});
    // Row 0 is where x goes and row 1 where y goes. The point (1, 0, 0) becomes (0, 1, 0) plus the
    // origin, so (0, 1, 5); the normal (0, 1, 0) becomes (-1, 0, 0) and takes no origin.
    turned.rotation = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    const std::vector<PoseMatrix> palette = {turned, PoseMatrix::translation({10, 0, 0})};
    // The second case averages both bones: 0.5 * (0, 1, 5) + 0.5 * (11, 0, 0) = (5.5, 0.5, 2.5),
    // and for the normal 0.5 * (-1, 0, 0) + 0.5 * (0, 1, 0) = (-0.5, 0.5, 0).
    const struct {
        const char* label;
        VertexWeights weights;
        Vector3 position;
        Vector3 normal;
    } cases[] = {
        {"the turned bone alone", {1, 0, 0, 0}, {0, 1, 5}, {-1, 0, 0}},
        {"half turned, half moved", {0.5f, 0.5f, 0, 0}, {5.5f, 0.5f, 2.5f}, {-0.5f, 0.5f, 0}},
    };
    for (const auto& c : cases) {
        auto source = KvMeshStream::create(test::MESH_FORMAT_SKINNED, 1);
        source->set(0, VERTEX_POSITION, Vector3 {1, 0, 0});
        source->set(0, VERTEX_NORMAL, Vector3 {0, 1, 0});
        source->set(0, VERTEX_BLENDWEIGHTS, c.weights);
        // Both cases name bones 0 and 1; in the first the zero weight keeps bone 1 out.
        source->set(0, VERTEX_BLENDINDICES, packedIndices(0, 1, 0, 0));
        auto target = KvMeshStream::create(test::MESH_FORMAT_PLAIN, 1);
        skinVertices(*source, *target, palette);
        Vector3 position;
        Vector3 normal;
        ASSERT_TRUE(target->get(0, VERTEX_POSITION, position));
        ASSERT_TRUE(target->get(0, VERTEX_NORMAL, normal));
        expectNear(position, c.position, c.label);
        expectNear(normal, c.normal, c.label);
    }
}

TEST(MeshSkinningTest, PaletteSlotsPlaceEachBonesMatrix)
{
    // Each bone's matrix has its own x, so the origin found in a palette entry tells which bone
    // was put there.
    const std::vector<PoseMatrix> matrices = {PoseMatrix::translation({1, 0, 0}),
        PoseMatrix::translation({2, 0, 0}), PoseMatrix::translation({3, 0, 0}), PoseMatrix::translation({4, 0, 0})};
    // Bone 2 skins nothing; slots beyond the list are ignored.
    const std::vector<PoseMatrix> palette = buildSkinPalette({2, 1, 0, 3, 9}, matrices);
    // One entry per slot in the list, however many of them get filled.
    ASSERT_EQ(palette.size(), 5u);
    // Slots count from 1 and 0 means none. Bone 0 has slot 2 and fills entry 1, bone 1 has slot 1
    // and fills entry 0, and bone 3 has slot 3 and fills entry 2.
    EXPECT_EQ(palette[0].origin.x, 2.0f);
    EXPECT_EQ(palette[1].origin.x, 1.0f);
    EXPECT_EQ(palette[2].origin.x, 4.0f);
    // Unfilled entries are zero, so a vertex bound to them collapses
    // instead of keeping a stale placement.
    EXPECT_EQ(palette[3].rotation.row[0].x, 0.0f);
    EXPECT_EQ(palette[4].origin.x, 0.0f);
}

class MeshSkinnedInstanceTest : public test::MeshRuntimeTest {
protected:
    // A skinned triangle bound wholly to bone 0.
    std::unique_ptr<KvMesh> skinnedMesh()
    {
        auto mesh = test::meshInCode(3, {0, 1, 2}, test::MESH_FORMAT_SKINNED);
        for (int32_t i = 0; i < 3; ++i) {
            mesh->streams[0]->set(i, VERTEX_BLENDWEIGHTS, VertexWeights {1, 0, 0, 0});
            mesh->streams[0]->set(i, VERTEX_BLENDINDICES, 0u);
        }
        MeshBone bone;
        bone.name = "root";
        // Slot 1 is palette entry 0, the entry that the vertices' blend index 0 refers to. The two
        // have to change together.
        bone.paletteSlot = 1;
        mesh->bones.push_back(bone);
        return mesh;
    }
};

TEST_F(MeshSkinnedInstanceTest, AllocationGivesTheBindPoseInTheDrawingFormat)
{
    // The fixed pipeline gets a stream without weights and indices, the other keeps the skinned
    // format; the positions must come out the same in both.
    for (bool fixed : {false, true}) {
        fixedPipeline_ = fixed;
        auto mesh = skinnedMesh();
        MeshAnimInstance* instance = mesh->createSkinnedInstance();
        ASSERT_NE(instance, nullptr);
        ASSERT_TRUE(instance->allocate("keeper", "body"));
        // Allocating the instance allocates the mesh it was made from as well.
        EXPECT_TRUE(mesh->allocated());
        ASSERT_EQ(instance->streams.size(), 1u);
        ASSERT_NE(instance->streams[0], nullptr);
        EXPECT_EQ(instance->streams[0]->formatId(), fixed ? test::MESH_FORMAT_PLAIN : test::MESH_FORMAT_SKINNED);
        EXPECT_TRUE(instance->streams[0]->gpuAllocated());
        Vector3 position;
        // Vertex 2 sits at x = 2, so a stream left at zero would not pass for the bind pose.
        ASSERT_TRUE(instance->streams[0]->get(2, VERTEX_POSITION, position));
        EXPECT_EQ(position, (Vector3 {2, 0, 0}));

        // One matrix is enough for the single bone, and it takes (2, 0, 0) to (2, 5, 0).
        ASSERT_TRUE(instance->skin({PoseMatrix::translation({0, 5, 0})}));
        ASSERT_TRUE(instance->streams[0]->get(2, VERTEX_POSITION, position));
        EXPECT_EQ(position, (Vector3 {2, 5, 0}));
        EXPECT_TRUE(instance->upload());
        // No matrices: back to the bind pose.
        ASSERT_TRUE(instance->skin({}));
        ASSERT_TRUE(instance->streams[0]->get(2, VERTEX_POSITION, position));
        EXPECT_EQ(position, (Vector3 {2, 0, 0}));
        EXPECT_TRUE(instance->deallocate());
    }
}

TEST_F(MeshSkinnedInstanceTest, AFailedAllocationLetsALaterDrawTryAgain)
{
    auto mesh = skinnedMesh();
    MeshAnimInstance* instance = mesh->createSkinnedInstance();
    // The runtime asks for the device at each use, so from here it is handed a null one and the
    // allocation fails.
    deviceOn_ = false;
    EXPECT_FALSE(instance->allocate("keeper", "body"));
    EXPECT_EQ(instance->flags & MeshAnimInstance::FLAG_ALLOCATING, 0u);
    deviceOn_ = true;
    // Empties the call log so that the count below covers the draw alone.
    calls().clear();
    (void)instance->drawPart(0);
    // No second allocate call was made: drawPart did the allocation itself and went on to draw in
    // the same call.
    EXPECT_TRUE(instance->allocated());
    EXPECT_EQ(calls().count("drawIndexedPrimitive"), 1);
}

TEST_F(MeshSkinnedInstanceTest, MisuseIsLoggedAndSucceeds)
{
    auto mesh = skinnedMesh();
    MeshAnimInstance* instance = mesh->createSkinnedInstance();
    // Neither kind of misuse changes the return value, so the log text is the only sign of it.
    EXPECT_TRUE(instance->deallocate());
    EXPECT_EQ(log_->lastText(), "Can't deallocate mesh anim_instance: allocate first");
    ASSERT_TRUE(instance->allocate("keeper", "body"));
    EXPECT_TRUE(instance->allocate("keeper", "body"));
    EXPECT_EQ(log_->lastText(), "Mesh anim_instance already allocated. Deallocate first");
    // Without bones there is nothing to skin.
    EXPECT_EQ(test::meshInCode(3, {0, 1, 2})->createSkinnedInstance(), nullptr);
}

} // namespace
} // namespace kv
