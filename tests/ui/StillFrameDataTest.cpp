// The 2D layer's items: their names and lookup, deletion and the list order
// it leaves, the order passes that decide what is drawn over what, and the
// device objects around a device.
#include "ui/StillFrameFixture.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

class StillFrameDataTest : public test::StillFrameFixture, public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ready()); }
    void TearDown() override { render.release(); }
};

TEST_F(StillFrameDataTest, NamesAreLowerCasedUniqueAndFoundInAnyCase)
{
    StillFrameScriptDataItem* door = data().create("Door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->name(), "door");
    EXPECT_EQ(data().create("door"), nullptr);
    EXPECT_TRUE(logged(" stillframe:create(door)  -> This name already used"));
    EXPECT_EQ(data().get("DOOR"), door);
    EXPECT_EQ(data().get("window"), nullptr);
    EXPECT_TRUE(logged(" stillframe:get(window) -> Can't find stillframe"));

    const std::pair<const char*, const char*> refused[] = {{"", "EMPTY STRING"}, {nullptr, "NULL PTR"}};
    for (const auto& [name, shown] : refused) {
        EXPECT_EQ(data().create(name), nullptr);
        EXPECT_TRUE(logged(std::string("stillframe: SF name is ") + shown));
    }
    // A name longer than 127 characters is cut, and found by its long form too.
    const std::string longName(200, 'k');
    ASSERT_NE(data().create(longName.c_str()), nullptr);
    EXPECT_EQ(data().find(longName.c_str())->name(), std::string(127, 'k'));
}

TEST_F(StillFrameDataTest, GeneratedNamesDifferAndAreNotLowerCased)
{
    StillFrameScriptDataItem* first = data().create("$auto");
    StillFrameScriptDataItem* second = data().create("$auto");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->name(), second->name());
    EXPECT_EQ(first->name().rfind("$auto0x", 0), 0u);
    EXPECT_EQ(first->name().size(), 15u);
}

TEST_F(StillFrameDataTest, DeletingMovesTheLastItemIntoTheFreedPlace)
{
    for (const char* name : {"a", "b", "c"})
        ASSERT_NE(data().create(name), nullptr);
    data().deleteByName("A");
    ASSERT_EQ(data().count(), 2);
    EXPECT_EQ(data().at(0)->name(), "c");
    EXPECT_EQ(data().at(1)->name(), "b");
    data().del(data().find("b"));
    EXPECT_EQ(data().count(), 1);

    data().deleteByName("gone");
    EXPECT_TRUE(logged("stillframe:del(gone)  -> Object with requested name not found"));
    data().del(nullptr);
    EXPECT_TRUE(logged("stillframe:del(obj_image)  -> argument must be not NULL"));
    EXPECT_EQ(data().count(), 1);
}

TEST_F(StillFrameDataTest, ItemsDrawInAscendingOrderWithinTheDrawnRange)
{
    // Each record carries its item's x, so the groups show what comes first.
    struct Entry {
        const char* name;
        int32_t order;
        float x;
    };
    const Entry entries[] = {
        {"late", 5, 5.0f}, {"never_low", -101, 99.0f}, {"zero", 0, 0.0f}, {"never_high", 100000000, 99.0f},
        {"first", -100, -64.0f}, {"beyond_right", 1, 1025.0f}, {"zero_too", 0, 1.0f},
    };
    for (const Entry& entry : entries) {
        StillFrameScriptDataItem* item = whiteItem(entry.name, entry.order);
        ASSERT_NE(item, nullptr);
        item->x = entry.x;
    }
    // An item without an image and an invisible one draw nothing.
    ASSERT_NE(data().create("bare"), nullptr);
    whiteItem("hidden", 0)->setVisible(false);
    // A transparent one is skipped too.
    whiteItem("clear", 0)->colour.a = 0.0f;

    data().collectDrawRecords(0);
    std::vector<float> drawn;
    for (const StillFrameData::DrawGroup& group : data().drawGroups())
        for (const StillFrameDrawItem& record : group.records)
            drawn.push_back(record.x);
    // Off the screen by one unit is not drawn; touching its left edge is.
    EXPECT_EQ(drawn, (std::vector<float> {-64.0f, 0.0f, 1.0f, 5.0f}));
    // All share one texture: one group, drawn in one list.
    EXPECT_EQ(data().drawGroups().front().records.size(), 4u);
    // Nothing belongs to the effect layer.
    EXPECT_TRUE(render.render2DLayer());
}

TEST_F(StillFrameDataTest, RecordsOfAnotherTextureBetweenAlikeOnesKeepTheirPlace)
{
    whiteItem("white_a", 0)->x = 1.0f;
    StillFrameScriptDataItem* black = data().create("specular");
    ASSERT_TRUE(black->loadImage("procspecularmap"));
    black->order = 1;
    whiteItem("white_b", 2)->x = 3.0f;
    data().collectDrawRecords(0);
    // Three groups: a later white record may not join the first group over the
    // other texture drawn between them.
    const auto& groups = data().drawGroups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].records.size(), 1u);
    EXPECT_EQ(groups[2].records.size(), 1u);
    EXPECT_EQ(groups[2].records[0].x, 3.0f);
}

TEST_F(StillFrameDataTest, DeviceObjectsFollowTheDevice)
{
    whiteItem("item", 0);
    EXPECT_TRUE(data().deviceReady());
    EXPECT_NE(layer->flags() & RenderLayer2D::FLAG_DEVICE_OBJECTS, 0u);
    render.deallocateRenderData();
    EXPECT_FALSE(data().deviceReady());
    EXPECT_EQ(layer->flags() & (RenderLayer2D::FLAG_DEVICE_OBJECTS | RenderLayer2D::FLAG_TEXTURES_RESTORED), 0u);
    EXPECT_FALSE(data().find("item")->drawable());
    // The quad comes back with the device objects, the items' textures with
    // the render data.
    ASSERT_TRUE(render.allocate_device());
    EXPECT_TRUE(data().deviceReady());
    EXPECT_EQ(layer->flags() & RenderLayer2D::FLAG_TEXTURES_RESTORED, 0u);
    ASSERT_TRUE(render.allocateRenderData(true));
    EXPECT_NE(layer->flags() & RenderLayer2D::FLAG_TEXTURES_RESTORED, 0u);
    EXPECT_TRUE(data().find("item")->drawable());
}

TEST_F(StillFrameDataTest, AnEmptyImageNameIsRefused)
{
    StillFrameScriptDataItem* item = data().create("item");
    EXPECT_FALSE(item->loadImage(""));
    EXPECT_TRUE(logged("Can't set empty texture name for stillframe [item]"));
}

} // namespace
} // namespace kv
