// The per-frame update: parents before children, and parent loops cut.
#include "ui/StillFrameFixture.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

class StillFramePassesTest : public test::StillFrameFixture, public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ready()); }
    void TearDown() override { render.release(); }

    static void attach(StillFrameScriptDataItem* child, StillFrameScriptDataItem* parent)
    {
        child->link.flags = StillFrameItemLink::ATTACHED;
        child->link.parent = parent;
    }
};

TEST_F(StillFramePassesTest, ChildrenListedBeforeTheirParentsWaitAPass)
{
    StillFrameScriptDataItem* grandchild = data().create("grandchild");
    StillFrameScriptDataItem* child = data().create("child");
    StillFrameScriptDataItem* parent = data().create("parent");
    attach(grandchild, child);
    attach(child, parent);
    layer->update(game.step(0.5));
    EXPECT_EQ(data().passesRun(), 3);
    for (StillFrameScriptDataItem* item : {grandchild, child, parent}) {
        EXPECT_TRUE(item->updated());
        EXPECT_EQ(item->image.time, 0.5);
    }
    EXPECT_EQ(grandchild->link.parent, child);
}

TEST_F(StillFramePassesTest, ARingOfParentsIsCutOnceAfterElevenPasses)
{
    StillFrameScriptDataItem* ring[] = {data().create("a"), data().create("b"), data().create("c")};
    attach(ring[0], ring[1]);
    attach(ring[1], ring[2]);
    attach(ring[2], ring[0]);
    StillFrameScriptDataItem* free = data().create("free");
    layer->update(game.step(0.1));
    EXPECT_EQ(data().passesRun(), 11);
    EXPECT_EQ(loggedTimes("Found SF loop: break all items parent links in loop:"), 1);
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_EQ(loggedTimes(std::string("Found SF loop: break sf [") + name + "]"), 1) << name;
        EXPECT_EQ(data().find(name)->link.parent, nullptr) << name;
        EXPECT_FALSE(data().find(name)->updated()) << name;
    }
    EXPECT_FALSE(logged("Found SF loop: break sf [free]"));
    EXPECT_TRUE(free->updated());

    layer->update(game.step(0.1));
    EXPECT_EQ(data().passesRun(), 1);
    EXPECT_EQ(loggedTimes("Found SF loop: break all items parent links in loop:"), 1);
}

TEST_F(StillFramePassesTest, SelfAndWindowParentsAreCut)
{
    StillFrameScriptDataItem* self = data().create("self");
    attach(self, self);
    StillFrameScriptDataItem* onWindow = data().create("on_window");
    attach(onWindow, &data().root());
    layer->update(game.step(0.1));
    EXPECT_TRUE(logged("Stillframe reference loop: [self] parent to self [SELF LINK REMOVED]"));
    EXPECT_EQ(self->link.parent, nullptr);
    EXPECT_TRUE(self->updated());
    // The root is never updated: what hangs on it looks like a loop.
    EXPECT_TRUE(logged("Found SF loop: break sf [on_window]"));
    EXPECT_EQ(onWindow->link.parent, nullptr);
    layer->update(game.step(0.1));
    EXPECT_TRUE(onWindow->updated());
}

TEST_F(StillFramePassesTest, DeletingAParentDetachesItsChildrenAndChildrenAreCountedFromOne)
{
    StillFrameScriptDataItem* parent = data().create("parent");
    StillFrameScriptDataItem* first = data().create("first");
    StillFrameScriptDataItem* second = data().create("second");
    attach(first, parent);
    attach(second, parent);
    EXPECT_EQ(data().childObject(parent, 2), second);
    EXPECT_EQ(data().childObject(parent, 0), nullptr);
    EXPECT_TRUE(logged("[parent]:getChildObject(): Invalid index"));
    EXPECT_EQ(data().childObject(parent, 3), nullptr);
    EXPECT_EQ(data().childObject(nullptr, 1), nullptr);
    EXPECT_TRUE(logged("getChildObject(): Requested NULL ptr"));
    data().del(parent);
    EXPECT_EQ(first->link.parent, nullptr);
    EXPECT_EQ(second->link.flags, 0u);
}

} // namespace
} // namespace kv
