// Model data allocated through its resource, as the loading step does: the
// resource's allocation gives every mesh its buffers, the periodic refresh
// sweeps the idle ones on the fixed clock, and dropping the allocation
// deallocates them.
#include "core/resource/ResourceGame.h"
#include "model/data/KvModelDefault.h"
#include "model/data/ModelDataManager.h"
#include "model/data/ModelFiles.h"
#include "model/data/MeshRuntime.h"
#include "support/NullGfxDevice.h"
#include "support/StreamBytes.h"

namespace kv::test {
namespace {

class ModelDataAllocationTest : public ModelFileTest {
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
        meshRuntime().device = [this] { return BufferDevice {null.device}; };
        meshRuntime().clocks = &game.clocks;
    }
    void TearDown() override
    {
        meshRuntime() = MeshRuntime {};
        ModelFileTest::TearDown();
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
    ResourceGame game;
};

TEST_F(ModelDataAllocationTest, TheResourceAllocatesSweepsAndDeallocatesTheMeshes)
{
    ModelDataManager models(*game.context);
    ResourceEntry& keeper = *models.findOrCreate("keeper", true);
    ASSERT_TRUE(keeper.slot().loadHeader(nullptr)) << game.log->lastText();
    const auto* model = dynamic_cast<const KvModelDefault*>(ModelDataManager::dataOf(keeper)->model());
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
