// A model is an owner of its model data entry from creation to release, so
// the manager allocates the entry at the loading step and neither a release
// pass nor the sweep unloads the data the model points into.
#include "core/resource/ResourceGame.h"
#include "model/Model.h"
#include "model/data/KvModelDefault.h"
#include "model/data/ModelDataManager.h"
#include "model/data/ModelFiles.h"
#include "support/StreamBytes.h"

namespace kv::test {
namespace {

class ModelResourceHoldTest : public ModelFileTest {
protected:
    void SetUp() override
    {
        ModelFileTest::SetUp();
        std::unique_ptr<KvModelDefault> keeper = modelFromSource(KEEPER_LIKE_SOURCE);
        ASSERT_TRUE(keeper);
        std::unique_ptr<ModelFileBytes> files = writeModelFileBytes(*keeper);
        game.file("keeper.mh4", contentsOf(files->header));
        game.file("keeper.mx4", contentsOf(files->data));
        ASSERT_TRUE(game.start()) << game.log->lastText();
        models = std::make_unique<ModelDataManager>(*game.context);
        entry = models->findOrCreate("keeper", true);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->slot().loadHeader(nullptr)) << game.log->lastText();
    }
    void TearDown() override
    {
        models.reset();
        ModelFileTest::TearDown();
    }

    KvModelDefault* data() const
    {
        return dynamic_cast<KvModelDefault*>(ModelDataManager::dataOf(*entry)->model());
    }

    ResourceGame game;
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

} // namespace
} // namespace kv::test
