// A model is an owner of its model data entry from creation to release, so
// the manager allocates the entry at the loading step and neither a release
// pass nor the sweep unloads the data the model points into. Only clearing
// the whole manager deletes a held entry: the model then lets go of what it
// made in the data first and goes on without it.
#include "core/stream/MemoryStream.h"
#include "model/Model.h"
#include "model/data/MeshRuntime.h"
#include "model/data/ModelFiles.h"
#include "support/NullGfxDevice.h"

#include <algorithm>

namespace kv::test {
namespace {

class ModelResourceHoldTest : public KeeperFilesTest {
protected:
    void SetUp() override
    {
        KeeperFilesTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        models = std::make_unique<ModelDataManager>(*game.context);
        entry = openKeeper(*models);
        ASSERT_NE(entry, nullptr);
    }
    void TearDown() override
    {
        models.reset();
        meshRuntime() = MeshRuntime {};
        KeeperFilesTest::TearDown();
    }

    KvModelDefault* data() const { return modelOf(*entry); }
    bool logged(const std::string& text)
    {
        const std::vector<std::string> texts = game.messages();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    NullGfxDevice null;
    std::unique_ptr<ModelDataManager> models;
    ResourceEntry* entry = nullptr;
};

TEST_F(ModelResourceHoldTest, AHeldEntryOutlivesTheReleasePassUntilTheModelIsReleased)
{
    Model keeper("keeper", PoseMatrix::identity());
    ASSERT_TRUE(keeper.holdResource(*entry));
    ASSERT_TRUE(keeper.create(PoseMatrix::identity(), 0, data()));
    EXPECT_EQ(keeper.resourceEntry(), entry);
    ASSERT_EQ(entry->owners().count(), 1);
    EXPECT_STREQ(entry->owners()[0]->resourceOwnerName(), "keeper");

    // The owners decide what the release pass and the sweep leave loaded.
    models->releaseUnreferenced();
    EXPECT_TRUE(entry->slot().has(SLOT_HEADER));
    EXPECT_EQ(keeper.modelData(), data());

    ASSERT_TRUE(keeper.release());
    EXPECT_FALSE(entry->hasOwners());
    EXPECT_EQ(keeper.resourceEntry(), nullptr);
    EXPECT_EQ(keeper.modelData(), nullptr);
}

TEST_F(ModelResourceHoldTest, HoldingTwiceKeepsOneOwnerAndAModelGoneLetsGo)
{
    {
        Model keeper("keeper", PoseMatrix::identity());
        ASSERT_TRUE(keeper.holdResource(*entry));
        ASSERT_TRUE(keeper.holdResource(*entry));
        EXPECT_EQ(entry->owners().count(), 1);
        Model other("keeper_2", PoseMatrix::identity());
        ASSERT_TRUE(other.holdResource(*entry));
        EXPECT_EQ(entry->owners().count(), 2);
    }
    EXPECT_FALSE(entry->hasOwners());
}

TEST_F(ModelResourceHoldTest, AnUnavailableEntryRefusesTheModel)
{
    ResourceEntry* missing = models->findOrCreate("nothing", false);
    ASSERT_NE(missing, nullptr);
    Model model("nothing", PoseMatrix::identity());
    EXPECT_FALSE(model.holdResource(*missing));
    EXPECT_EQ(model.resourceEntry(), nullptr);
    EXPECT_FALSE(missing->hasOwners());
}

TEST_F(ModelResourceHoldTest, ClearingTheManagerUnderAPushedModelLeavesItWithoutItsData)
{
    // On the fixed pipeline the skinned body's pushed levels hold skinned
    // copies that live in the data's meshes.
    meshRuntime().device = [this] { return BufferDevice {null.device, 2, true, false}; };
    meshRuntime().clocks = &game.clocks;
    Model keeper("keeper", PoseMatrix::identity());
    ASSERT_TRUE(keeper.holdResource(*entry));
    ASSERT_TRUE(entry->slot().allocate()) << game.log->lastText();
    ASSERT_TRUE(keeper.create(PoseMatrix::identity(), 0, data()));
    keeper.pushed = true;
    // No texture manager: the materials are refused, the levels pushed.
    (void)keeper.push();
    ASSERT_TRUE(keeper.element(0).lods[0].pushed());
    ASSERT_NE(keeper.element(0).lods[0].instance, nullptr);

    game.log->clear();
    models->clear();
    EXPECT_TRUE(logged("Resource model [keeper] has lost references to object(s):"));
    EXPECT_TRUE(logged(" [0]->keeper"));
    EXPECT_FALSE(logged("KvMesh:release() -> first release mesh anim_instances"))
        << "the model let its skinned copies go while the meshes were there";
    EXPECT_EQ(keeper.modelData(), nullptr);
    EXPECT_EQ(keeper.resourceEntry(), nullptr);
    for (int32_t i = 0; i < keeper.elementCount(); ++i) {
        const ModelElement& element = keeper.element(i);
        EXPECT_EQ(element.dataElement(), nullptr);
        EXPECT_EQ(element.name(), "NULL");
        for (const ModelElementLod& lod : element.lods) {
            EXPECT_FALSE(lod.pushed());
            EXPECT_EQ(lod.instance, nullptr);
            EXPECT_TRUE(lod.materials.empty());
        }
    }

    // Every later call finds no data and looks at none.
    EXPECT_EQ(keeper.findElement("body"), -1);
    EXPECT_TRUE(keeper.pop(false));
    EXPECT_TRUE(keeper.push()) << "nothing to push is no failure";
    MemoryStream out;
    EXPECT_GT(keeper.write(out), 0);
    Vector3 min;
    Vector3 max;
    keeper.bounds(min, max);
    EXPECT_TRUE(keeper.pop(false));
    game.log->clear();
    EXPECT_TRUE(keeper.release());
    for (int32_t i = 0; i < game.log->recordCount(); ++i)
        EXPECT_EQ(game.log->record(i).kind, LOG_INFO) << game.log->record(i).text;
}

} // namespace
} // namespace kv::test
