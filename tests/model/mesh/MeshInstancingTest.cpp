// Instancing groups: when members wait, form a group and leave it, when a
// group is full, how the merged indices keep each member's faces turned the
// right way, and the group's placed geometry and draws.
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "model/data/MeshInstance.h"
#include "model/mesh/MeshRuntimeFixture.h"
#include "platform/gfx/GfxResult.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using MeshInstancingTest = test::MeshRuntimeTest;

TEST_F(MeshInstancingTest, TheGroupSizeSettingDefaultsToTwo)
{
    // The last two numbers do not fit 32 bits. Cut down to 32 bits, 30000000000 would become
    // -64771072 and switch grouping off, so the value has to be limited to its range before it is
    // narrowed. Anything below -1 becomes -1.
    const struct {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"", 2},
        {"[render]\nmin_instances_per_group = 5\n", 5},
        {"[render]\nmin_instances_per_group = -1\n", -1},
        {"[render]\nmin_instances_per_group = -5\n", -1},
        {"[render]\nmin_instances_per_group = 30000000000\n", 65536},
        {"[render]\nmin_instances_per_group = -30000000000\n", -1},
    };
    for (const auto& c : cases) {
        IniConfig settings;
        MemoryStream stream;
        const std::string text = c.text;
        ASSERT_EQ(stream.write(text.data(), static_cast<int32_t>(text.size())), static_cast<int32_t>(text.size()));
        // Writing leaves the position at the end of the text, where the parser would find nothing
        // to read.
        stream.setPosition(0);
        ASSERT_GE(settings.parse(stream, false), 0);
        readInstancingSettings(settings);
        EXPECT_EQ(meshRuntime().settings.minInstancesPerGroup, c.expected) << c.text;
    }
}

// pushInstance returns true for a member that only waits as well; the instanced flag tells whether
// a group has taken it. The minimum of two applies to forming a group, not to keeping one.
TEST_F(MeshInstancingTest, TheFirstWaitsTheSecondFormsAGroupAndOneLeftStaysAGroup)
{
    auto mesh = test::meshInCode(3, {0, 1, 2});
    test::FakeMember a("crate1");
    test::FakeMember b("crate2");
    ASSERT_TRUE(mesh->pushInstance(a, 0));
    EXPECT_EQ(mesh->waitingMembers.size(), 1u);
    EXPECT_TRUE(mesh->instanceGroups.empty());
    EXPECT_FALSE(a.instanced[0]);

    ASSERT_TRUE(mesh->pushInstance(b, 0));
    EXPECT_TRUE(mesh->waitingMembers.empty());
    ASSERT_EQ(mesh->instanceGroups.size(), 1u);
    EXPECT_EQ(mesh->instanceGroups[0]->members.size(), 2u);
    EXPECT_TRUE(a.instanced[0]);
    EXPECT_TRUE(b.instanced[0]);

    // The member left behind is not sent back to the waiting list. Its group goes on with one
    // member and is deleted when that one leaves too.
    ASSERT_TRUE(mesh->popInstance(a, 0));
    ASSERT_EQ(mesh->instanceGroups.size(), 1u);
    EXPECT_EQ(mesh->instanceGroups[0]->members.size(), 1u);
    EXPECT_FALSE(a.instanced[0]);
    ASSERT_TRUE(mesh->popInstance(b, 0));
    EXPECT_TRUE(mesh->instanceGroups.empty());
}

TEST_F(MeshInstancingTest, OnlyEqualLooksShareAGroup)
{
    auto mesh = test::meshInCode(3, {0, 1, 2});
    test::FakeMember a("crate1", 1);
    test::FakeMember b("crate2", 2);
    test::FakeMember c("crate3", 1);
    for (test::FakeMember* m : {&a, &b, &c})
        ASSERT_TRUE(mesh->pushInstance(*m, 0));
    ASSERT_EQ(mesh->instanceGroups.size(), 1u);
    // The third number given to a member is its look, which becomes the texture set in the group's
    // key. The first and third members share 1, so the one with 2 waits alone.
    EXPECT_EQ(mesh->instanceGroups[0]->key.textureSet, 1u);
    ASSERT_EQ(mesh->waitingMembers.size(), 1u);
    EXPECT_EQ(mesh->waitingMembers[0].model, &b);
    // A waiting model simply leaves the list.
    ASSERT_TRUE(mesh->popInstance(b, 0));
    EXPECT_TRUE(mesh->waitingMembers.empty());
}

// With grouping off, push keeps no record of the member and still returns true. Pop has to succeed
// just as quietly: with grouping on, the same call for an unknown member logs an error.
TEST_F(MeshInstancingTest, ANegativeSettingGroupsNothing)
{
    meshRuntime().settings.minInstancesPerGroup = -1;
    auto mesh = test::meshInCode(3, {0, 1, 2});
    test::FakeMember a("crate1");
    test::FakeMember b("crate2");
    EXPECT_TRUE(mesh->pushInstance(a, 0));
    EXPECT_TRUE(mesh->pushInstance(b, 0));
    EXPECT_TRUE(mesh->waitingMembers.empty());
    EXPECT_TRUE(mesh->instanceGroups.empty());
    EXPECT_TRUE(mesh->popInstance(a, 0));
    EXPECT_EQ(log_->recordCount(), 0);
}

TEST_F(MeshInstancingTest, PoppingAModelNoGroupHoldsIsLogged)
{
    auto mesh = test::meshInCode(3, {0, 1, 2});
    test::FakeMember stranger("lantern");
    EXPECT_FALSE(mesh->popInstance(stranger, 2));
    EXPECT_EQ(log_->lastText(),
        "Unregistered mesh instance for model [lantern] element [element2]: Failed POP from instancing list");
}

TEST_F(MeshInstancingTest, AGroupIsFullWhenAnotherMembersStreamCopyWouldReachTheIndexLimit)
{
    // Each member's indices are offset by a whole copy of the stream, so the
    // stream's vertex count decides, not the part's.
    const struct {
        // The group is full when (members + 1) x stream vertices reaches 65535. With 21844
        // vertices, two members give 65532 and leave room, and three give 87376. The row of 30000
        // with a part of 3 is full at two members because 90000 counts, not 9. One copy of 70000
        // is already too many.
        int32_t streamVertices;
        int32_t partVertices;
        int32_t members;
        bool full;
    } cases[] = {
        {21845, 21845, 1, false},
        {21845, 21845, 2, true}, // 21845 x 3 = 65535
        {21844, 21844, 2, false},
        {21844, 21844, 3, true},
        {30000, 3, 2, true},
        {70000, 70000, 1, true},
    };
    for (const auto& c : cases) {
        auto mesh = test::meshInCode(c.streamVertices, {0, 1, 2});
        mesh->parts[0]->vertexCount = c.partVertices;
        MeshInstance group(*mesh, ModelElementInfo {});
        std::vector<std::unique_ptr<test::FakeMember>> members;
        for (int32_t i = 0; i < c.members; ++i) {
            members.push_back(std::make_unique<test::FakeMember>("crate" + std::to_string(i)));
            ASSERT_TRUE(group.addModel(*members.back(), 0));
        }
        EXPECT_EQ(group.full(), c.full) << c.streamVertices << "/" << c.partVertices << " x " << c.members;
        // Leaving makes room again, unless one copy alone fills it.
        (void)group.removeModel(*members.back());
        // With its only member gone, the group still tests whether one more copy would fit: 70000
        // does not, so that row stays full while empty.
        EXPECT_EQ(group.full(), c.members == 1 && c.full);
        // The group keeps pointers to its members, and the vector declared after it is destroyed
        // first, so the rest leave before that. The last one has already been removed.
        for (size_t i = 0; i + 1 < members.size(); ++i)
            (void)group.removeModel(*members[i]);
    }
}

TEST_F(MeshInstancingTest, AFullGroupSendsTheNextModelToANewGroup)
{
    auto mesh = test::meshInCode(30000, {0, 1, 2});
    test::FakeMember a("crate1");
    test::FakeMember b("crate2");
    test::FakeMember c("crate3");
    test::FakeMember d("crate4");
    // The first waits and the second forms a group with it. The third finds that group full and
    // waits in turn, until the fourth forms the second group with it.
    for (test::FakeMember* m : {&a, &b, &c, &d})
        ASSERT_TRUE(mesh->pushInstance(*m, 0));
    // Two copies (60000 vertices) fit, a third would not: each group stops
    // at two members, and the waiting list pairs the rest.
    ASSERT_EQ(mesh->instanceGroups.size(), 2u);
    for (const std::unique_ptr<MeshInstance>& group : mesh->instanceGroups) {
        EXPECT_TRUE(group->full());
        EXPECT_EQ(group->members.size(), 2u);
    }
    EXPECT_TRUE(mesh->waitingMembers.empty());
    for (test::FakeMember* m : {&a, &b, &c, &d})
        ASSERT_TRUE(mesh->popInstance(*m, 0));
}

TEST_F(MeshInstancingTest, FormingAGroupStopsAddingPartnersOnceItIsFull)
{
    meshRuntime().settings.minInstancesPerGroup = 4;
    auto mesh = test::meshInCode(30000, {0, 1, 2});
    test::FakeMember a("crate1");
    test::FakeMember b("crate2");
    test::FakeMember c("crate3");
    test::FakeMember d("crate4");
    // The first three wait, as four are needed. The fourth makes up the number and forms the
    // group, but after the first waiting member joins it the group is full: 3 x 30000 = 90000. The
    // second and third stay on the waiting list.
    for (test::FakeMember* m : {&a, &b, &c, &d})
        ASSERT_TRUE(mesh->pushInstance(*m, 0));
    ASSERT_EQ(mesh->instanceGroups.size(), 1u);
    EXPECT_EQ(mesh->instanceGroups[0]->members.size(), 2u);
    ASSERT_EQ(mesh->waitingMembers.size(), 2u);
    EXPECT_FALSE(b.instanced[0]);
    EXPECT_FALSE(c.instanced[0]);
    for (test::FakeMember* m : {&a, &b, &c, &d})
        ASSERT_TRUE(mesh->popInstance(*m, 0));
    EXPECT_TRUE(mesh->instanceGroups.empty());
    EXPECT_TRUE(mesh->waitingMembers.empty());
}

// A group's failure must stay its own. The mesh keeps its data and draws by itself, where a bad
// index buffer of its own would have emptied it.
TEST_F(MeshInstancingTest, AGroupBeyondSixteenBitIndicesFailsAloneAndTheMeshStillDraws)
{
    // Made by hand past the full check: the second copy's last index is
    // 40000 + 39999.
    auto mesh = test::meshInCode(40000, {0, 1, 39999});
    MeshInstance group(*mesh, ModelElementInfo {});
    test::FakeMember a("crate1");
    test::FakeMember b("crate2");
    ASSERT_TRUE(group.addModel(a, 0));
    ASSERT_TRUE(group.addModel(b, 0));
    // The draw tries to allocate first, and the merge fails there. The streams and the index
    // buffer have to be empty afterwards, so nothing half-built is left behind.
    EXPECT_FALSE(group.drawPart(0));
    EXPECT_TRUE(group.failed());
    EXPECT_FALSE(group.allocated());
    EXPECT_TRUE(group.streams.empty());
    EXPECT_FALSE(group.indexBuffer.allocated());
    EXPECT_TRUE(logged("Mesh instance [NULL.] of 2 models: merged index 79999 beyond 16 bits"))
        << log_->lastText();
    EXPECT_FALSE(mesh->empty());
    calls().clear();
    (void)mesh->drawPart(0);
    EXPECT_EQ(calls().count("drawIndexedPrimitive"), 1);
    // A change of membership lets it try again.
    (void)group.removeModel(b);
    // Removing a member clears the failure. The one copy left ends at index 39999, which fits 16
    // bits, so the next draw allocates.
    EXPECT_FALSE(group.failed());
    (void)group.drawPart(0);
    EXPECT_TRUE(group.allocated());
    (void)group.deallocate();
    (void)group.removeModel(a);
    (void)mesh->deallocate();
}

TEST_F(MeshInstancingTest, AGroupTheDeviceRefusesWaitsForAChangeOfMembership)
{
    auto mesh = test::meshInCode(3, {0, 1, 2});
    test::FakeMember a("crate1");
    test::FakeMember b("crate2");
    ASSERT_TRUE(mesh->pushInstance(a, 0));
    ASSERT_TRUE(mesh->pushInstance(b, 0));
    MeshInstance& group = *mesh->instanceGroups[0];
    // Allocating a mesh also allocates the groups it holds, which is why the group has to be
    // deallocated by hand before the device is told to refuse it.
    ASSERT_TRUE(mesh->allocate("crate", "box"));
    ASSERT_TRUE(group.allocated());
    (void)group.deallocate();
    null_.device->script().failNext("createIndexBuffer", platform::GFX_ERR_OUT_OF_VIDEO_MEMORY, 3);
    EXPECT_FALSE(group.drawPart(0));
    EXPECT_TRUE(group.failed());
    // The names given to the mesh's allocate do not reach this message: a group allocated by its
    // own draw is reported as NULL.
    EXPECT_EQ(log_->lastText(), "Create BAD mesh instance [NULL.]");
    EXPECT_FALSE(mesh->empty());
    // The mesh allocates again without trying the group.
    (void)mesh->deallocate();
    // An empty log after the mesh's allocation shows that the failed group was skipped and not
    // refused a second time. Otherwise each new allocation of the mesh would repeat the attempt
    // and its message.
    log_->clear();
    EXPECT_TRUE(mesh->allocate("crate", "box"));
    EXPECT_EQ(log_->recordCount(), 0) << log_->lastText();
    EXPECT_FALSE(group.allocated());
    // An equal look and a small stream let the third member join the existing group, and that
    // change of membership clears the failure.
    test::FakeMember c("crate3");
    ASSERT_TRUE(mesh->pushInstance(c, 0));
    EXPECT_FALSE(group.failed());
    for (test::FakeMember* m : {&a, &b, &c})
        ASSERT_TRUE(mesh->popInstance(*m, 0));
    (void)mesh->deallocate();
}

TEST_F(MeshInstancingTest, TheDrawCoversEveryMembersWholeStreamCopy)
{
    // The part draws three of the stream's four vertices; the second
    // member's indices start at 4.
    auto mesh = test::meshInCode(4, {0, 1, 2});
    // The part now counts fewer vertices than its stream holds, so a draw that used the part's
    // number would differ from one that used the stream's.
    mesh->parts[0]->vertexCount = 3;
    test::FakeMember a("crate1");
    test::FakeMember b("crate2");
    ASSERT_TRUE(mesh->pushInstance(a, 0));
    ASSERT_TRUE(mesh->pushInstance(b, 0));
    MeshInstance& group = *mesh->instanceGroups[0];
    calls().clear();
    (void)group.drawPart(0);
    ASSERT_EQ(calls().count("drawIndexedPrimitive"), 1);
    // The vertex count is 2 members x 4 stream vertices = 8. Taken from the part it would be 6,
    // and the second member's indices 4, 5 and 6 would reach past it.
    EXPECT_EQ(calls().last("drawIndexedPrimitive")->args[3], 8.0);
    for (test::FakeMember* m : {&a, &b})
        ASSERT_TRUE(mesh->popInstance(*m, 0));
}

TEST_F(MeshInstancingTest, AddingAMemberTwiceIsRefused)
{
    auto mesh = test::meshInCode(3, {0, 1, 2});
    MeshInstance group(*mesh, ModelElementInfo {});
    test::FakeMember a("crate1");
    // The second argument is the element's index, and the member's name for that element appears
    // in the message below.
    ASSERT_TRUE(group.addModel(a, 1));
    EXPECT_FALSE(group.addModel(a, 1));
    EXPECT_EQ(log_->lastText(), "Can't PUSH instance model [crate1] element [element1]: Already instanced");
    (void)group.removeModel(a);
}

// Negating one axis flips the way a placed triangle faces. The merged buffer is drawn with one
// cull setting for all members, so the order of the indices has to make up for the difference.
TEST_F(MeshInstancingTest, AMirroredMemberKeepsTheStoredWindingAnOrdinaryOneIsReversed)
{
    auto mesh = test::meshInCode(4, {0, 1, 2, 1, 3, 2});
    MeshInstance group(*mesh, ModelElementInfo {});
    PoseMatrix mirrored;
    mirrored.rotation.row[0] = {-1.0f, 0.0f, 0.0f};
    const std::vector<uint32_t> merged = group.mergedIndices({PoseMatrix {}, mirrored});
    // The first member's triangles 0 1 2 and 1 3 2 come out reversed as 2 1 0 and 2 3 1. The
    // mirrored one keeps the stored order and only gains the 4 vertices of the copy before it: 4 5
    // 6 and 5 7 6.
    EXPECT_EQ(merged, (std::vector<uint32_t> {2, 1, 0, 2, 3, 1, 4, 5, 6, 5, 7, 6}));
}

// The copies are laid out by part first and by member second, so one part of all members is a
// single run of indices and takes one draw.
TEST_F(MeshInstancingTest, EachPartsBlockHoldsEveryMembersCopy)
{
    // Two parts of one triangle each, three members, all mirrored so the
    // order stays readable.
    auto mesh = test::meshInCode(3, {0, 1, 2, 2, 1, 0});
    // The part made with the mesh is cut down to the first triangle, so the second part can take
    // the other.
    mesh->parts[0]->indexCount = 3;
    mesh->parts[0]->primitiveCount = 1;
    auto second = std::make_unique<KvMeshPart>();
    second->vertexCount = 3;
    second->startIndex = 3;
    second->indexCount = 3;
    second->primitiveCount = 1;
    mesh->parts.push_back(std::move(second));
    MeshInstance group(*mesh, ModelElementInfo {});
    PoseMatrix mirrored;
    mirrored.rotation.row[2] = {0.0f, 0.0f, -1.0f};
    const std::vector<uint32_t> merged = group.mergedIndices({mirrored, mirrored, mirrored});
    // The first nine indices are part 0 for the three members, offset by 0, 3 and 6. Part 1
    // follows at index 9, its own start of 3 times the 3 members.
    EXPECT_EQ(merged, (std::vector<uint32_t> {0, 1, 2, 3, 4, 5, 6, 7, 8, 2, 1, 0, 5, 4, 3, 8, 7, 6}));
}

TEST_F(MeshInstancingTest, AnAllocatedGroupPlacesEachMemberAndDrawsThemAllAtOnce)
{
    auto mesh = test::meshInCode(3, {0, 1, 2});
    mesh->streams[0]->set(0, VERTEX_NORMAL, Vector3 {0, 1, 0});
    test::FakeMember a("crate1");
    test::FakeMember b("crate2");
    b.world = PoseMatrix::translation({0, 0, 10});
    // Set after the translation, because that assignment replaces the whole matrix, rotation
    // included. The rows are the turned axes: x now points along y, and y along negative x.
    b.world.rotation = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    ASSERT_TRUE(mesh->pushInstance(a, 0));
    ASSERT_TRUE(mesh->pushInstance(b, 0));
    MeshInstance& group = *mesh->instanceGroups[0];
    calls().clear();
    (void)group.drawPart(0);
    ASSERT_TRUE(group.allocated());
    ASSERT_EQ(group.streams.size(), 1u);
    ASSERT_EQ(group.streams[0]->count(), 6);
    // The model that formed the group comes first, the one that waited
    // after it.
    ASSERT_EQ(group.members[0].model, &b);
    Vector3 position;
    Vector3 normal;
    // Vertices 0 to 2 belong to the turned member and 3 to 5 to the one that stands at the origin.
    // Vertex 1 is (1, 0, 0) in the mesh: turned it is (0, 1, 0), and moved by 10 along z it
    // becomes (0, 1, 10). Vertex 4 is the same corner left as it was.
    ASSERT_TRUE(group.streams[0]->get(1, VERTEX_POSITION, position));
    EXPECT_EQ(position, (Vector3 {0, 1, 10}));
    ASSERT_TRUE(group.streams[0]->get(4, VERTEX_POSITION, position));
    EXPECT_EQ(position, (Vector3 {1, 0, 0}));
    ASSERT_TRUE(group.streams[0]->get(0, VERTEX_NORMAL, normal));
    // The normal (0, 1, 0) is turned like a position but not moved, so no 10 appears in its z.
    EXPECT_EQ(normal, (Vector3 {-1, 0, 0}));
    ASSERT_TRUE(group.streams[0]->get(3, VERTEX_NORMAL, normal));
    EXPECT_EQ(normal, (Vector3 {0, 1, 0}));
    ASSERT_EQ(calls().count("drawIndexedPrimitive"), 1);
    const auto& args = calls().last("drawIndexedPrimitive")->args;
    // Vertex count, start index and primitive count cover both members.
    EXPECT_EQ(args[3], 6.0);
    EXPECT_EQ(args[4], 0.0);
    EXPECT_EQ(args[5], 2.0);

    // A change of membership drops the merged buffers until the next draw.
    test::FakeMember c("crate3");
    ASSERT_TRUE(mesh->pushInstance(c, 0));
    // The merged streams hold placed copies of the old members, so they cannot be kept once a
    // third one joins.
    EXPECT_FALSE(group.allocated());
    // The members are destroyed before the mesh, which is declared first, so each one leaves its
    // lists here.
    for (test::FakeMember* m : {&a, &b, &c})
        ASSERT_TRUE(mesh->popInstance(*m, 0));
    EXPECT_TRUE(mesh->instanceGroups.empty());
}

} // namespace
} // namespace kv
