// The model data manager on a packed game folder: a model's header loads
// when it is asked for, its data when the resource loads its data, and a
// file that is not model data leaves the resource without data.
#include "model/data/ModelFiles.h"

namespace kv::test {
namespace {

class ModelDataManagerTest : public KeeperFilesTest {
protected:
    void addFiles() override { game.file("noise.mh4", "not model data"); }
};

TEST_F(ModelDataManagerTest, HeaderAndDataLoadFromTheirOwnFiles)
{
    ModelDataManager models(*game.context);
    EXPECT_EQ(&models.type(), &resourceType(RESOURCE_MODEL));
    EXPECT_EQ(ModelDataManager::RELEASE_STAGE, MODEL_RELEASE_STAGE);
    EXPECT_EQ(ModelDataManager::ALLOCATE_STAGE, MODEL_ALLOCATE_STAGE);
    ResourceEntry* opened = openKeeper(models);
    ASSERT_NE(opened, nullptr);
    ResourceEntry& keeper = *opened;
    const KvModelDefault* model = modelOf(keeper);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->elements.size(), 2u);
    EXPECT_FALSE(model->elements[0]->lods[0].dataLoaded());
    ASSERT_TRUE(keeper.slot().loadData()) << game.log->lastText();
    EXPECT_TRUE(model->elements[0]->lods[0].dataLoaded());
    EXPECT_EQ(model->elements[0]->lods[0].bones.size(), 20u);

    ResourceEntry& noise = *models.findOrCreate("noise", true);
    EXPECT_FALSE(noise.slot().loadHeader(nullptr));
    EXPECT_EQ(noise.slot().data(), nullptr);
    models.clear();
}

} // namespace
} // namespace kv::test
