// Elements of two models that show the same crate meshes, through the meshes'
// real instancing: a pop leaves exactly what its push joined, whatever the
// conditions say by then.
#include "ElementOwnerFake.h"

#include "model/data/MeshInstance.h"

#include <functional>

namespace kv {
namespace {

constexpr const char* SHARED_CRATE_SOURCE = "element crate\nlod 0 box 1 2 1\nlod 1 box 1 2 1\nlod 2 box 1 2 1\n";
constexpr int32_t PLAIN_MATERIAL = 3;

class ModelElementInstancingTest : public test::ModelElementFixture {
protected:
    void SetUp() override
    {
        ModelElementFixture::SetUp();
        openTextures();
        owner.load(SHARED_CRATE_SOURCE);
        setMaterial(0, PLAIN_MATERIAL, nullptr);
        other.name = "crate_02";
        other.sharedData = owner.data.get();
        other.textures = owner.textures;
    }
    // Whether a mesh's instancing holds a model, waiting or in a group.
    static bool holds(const KvMesh& mesh, const MeshInstanceMember& model)
    {
        for (const KvMesh::WaitingMember& waiting : mesh.waitingMembers)
            if (waiting.model == &model)
                return true;
        for (const std::unique_ptr<MeshInstance>& group : mesh.instanceGroups)
            if (group->holds(model))
                return true;
        return false;
    }

    test::ElementOwnerFake other;
};

TEST_F(ModelElementInstancingTest, APopLeavesWhatThePushJoinedWhateverTheConditionsSayByThen)
{
    struct Case {
        const char* what;
        uint32_t otherFlagsAtPush;
        std::function<void(test::ElementOwnerFake&, ModelElement&)> change;
        bool otherJoins;
    };
    const std::vector<Case> cases = {
        {"physics takes the skeleton after the push", 0,
            [](test::ElementOwnerFake& model, ModelElement&) { model.flags |= 0x4000; }, true},
        {"a reflecting level is pushed later", 0,
            [](test::ElementOwnerFake&, ModelElement& element) { element.flags |= ModelElement::FLAG_REFLECTS; },
            true},
        {"physics lets go of the skeleton after the push", 0x4000,
            [](test::ElementOwnerFake& model, ModelElement&) { model.flags &= ~0x4000u; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.log->clear();
        other.flags = c.otherFlagsAtPush;
        ModelElement first(owner, 0);
        ModelElement second(other, 0);
        ASSERT_TRUE(first.pushAllLods());
        ASSERT_TRUE(second.pushAllLods());
        for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod) {
            EXPECT_TRUE(holds(mesh(0, lod), owner)) << lod;
            EXPECT_EQ(holds(mesh(0, lod), other), c.otherJoins) << lod;
        }
        c.change(other, second);
        ASSERT_TRUE(second.popAllLods(false));
        for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod) {
            EXPECT_FALSE(holds(mesh(0, lod), other)) << lod;
            EXPECT_TRUE(holds(mesh(0, lod), owner)) << lod;
        }
        ASSERT_TRUE(first.popAllLods(false));
        for (int32_t lod = 0; lod < ModelElement::LOD_COUNT; ++lod) {
            EXPECT_TRUE(mesh(0, lod).waitingMembers.empty()) << lod;
            EXPECT_TRUE(mesh(0, lod).instanceGroups.empty()) << lod;
        }
        EXPECT_EQ(game.log->recordCount(), 0) << game.log->lastText();
    }
}

} // namespace
} // namespace kv
