// Model data allocated through its resource, as the loading step does: the
// resource's allocation gives every mesh its buffers, the periodic refresh
// sweeps the idle ones on the fixed clock, and dropping the allocation
// deallocates them.
#include "model/data/ModelFiles.h"
#include "model/data/MeshRuntime.h"
#include "support/NullGfxDevice.h"

namespace kv::test {
namespace {

class ModelDataAllocationTest : public KeeperFilesTest {
protected:
    void SetUp() override
    {
        KeeperFilesTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        meshRuntime().device = [this] { return BufferDevice {null.device}; };
        meshRuntime().clocks = &game.clocks;
    }
    void TearDown() override
    {
        meshRuntime() = MeshRuntime {};
        KeeperFilesTest::TearDown();
    }

    static bool everyMesh(const KvModelDefault& model, bool allocated)
    {
        for (const auto& element : model.elements)
            for (const KvMesh& mesh : element->lods)
                if (!mesh.empty() && mesh.allocated() != allocated)
                    return false;
        return true;
    }

    NullGfxDevice null;
};

TEST_F(ModelDataAllocationTest, TheResourceAllocatesSweepsAndDeallocatesTheMeshes)
{
    ModelDataManager models(*game.context);
    ResourceEntry* opened = openKeeper(models);
    ASSERT_NE(opened, nullptr);
    ResourceEntry& keeper = *opened;
    const KvModelDefault* model = modelOf(keeper);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(keeper.slot().allocate()) << game.log->lastText();
    EXPECT_TRUE(model->allocated);
    EXPECT_TRUE(everyMesh(*model, true));

    game.clocks.fixed.time = 10.0;
    models.refreshLoaded();
    EXPECT_TRUE(everyMesh(*model, true));
    game.clocks.fixed.time = 41.0;
    models.refreshLoaded();
    EXPECT_TRUE(everyMesh(*model, false));
    // The data stays allocated: a draw brings each mesh back.
    EXPECT_TRUE(model->allocated);

    keeper.slot().deallocate();
    EXPECT_FALSE(model->allocated);
    models.clear();
}

} // namespace
} // namespace kv::test
