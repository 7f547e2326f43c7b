// Scenes pushed on their scene data entry for drawing: the entry's one
// context is shared by every scene pushed on it, only the first scene's sky
// and rain are queued and drawn, the last pop deletes the context, and a
// refused push or pop leaves everything as it was.
#include "scene/kinds/SceneDataManager.h"
#include "scene/SceneDeviceFixture.h"
#include "render/pass/FrameView.h"
#include "render/pass/queue/RenderQueue.h"
#include "scene/SceneDataRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

// A scene as its context sees it, writing what is drawn into a journal.
class FakeContextScene final : public ContextScene {
public:
    // The journal is held by reference and shared by the scenes of a test, so it shows the drawing
    // order across scenes; it must outlive them.
    FakeContextScene(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal)
    {
    }

    // The pointer leads into name_, so it is good only while this scene lives.
    const char* resourceOwnerName() const override { return name_.c_str(); }
    bool skyHidden() const override { return hidden; }
    void drawSky(const FrameView&) override { journal_.push_back(name_ + " sky"); }
    bool hasRain() const override { return rain; }
    // The list goes out through the parameter and the key is the return value. Both are passed on
    // unchecked, so a test can offer a negative key or a list the queue lacks.
    int32_t rainDrawKey(int32_t& list) const override
    {
        list = rainList;
        return rainKey;
    }
    void drawRain(const FrameView&) override { journal_.push_back(name_ + " rain"); }

    bool hidden = false;
    bool rain = false;
    int32_t rainList = 1;
    int32_t rainKey = 7;

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

// The journal is declared before the two scenes that refer to it, and the registry is built on the
// render queue of the fixture base, which is constructed earlier.
class SceneContextTest : public testing::Test, protected test::SceneDeviceFixture {
protected:
    void SetUp() override
    {
        entry = render.scenes().findOrCreate("harbour", false);
        ASSERT_NE(entry, nullptr);
        // Without a file the resource is invalid; a debug scene may be pushed all the same.
        entry->slot().setFlags(SLOT_SUBSTITUTE);
        // Messages from making the entry are dropped, so the tests can compare the log with
        // exactly what their own pushes and pops write.
        log->clear();
    }

    // What one frame queues and draws.
    std::vector<std::string> frame()
    {
        // Emptied first, so the result holds one frame only; the caller gets a copy that the next
        // frame does not change.
        journal.clear();
        const FrameView view;
        // The contexts queue their items here, so this must come before the lists are drawn. List
        // 1 is drawn ahead of list 0, which puts rain in list 1 before the sky in the journal.
        render.queue().updateContexts(view);
        render.queue().drawLists(view, 1);
        render.queue().drawLists(view, 0);
        return journal;
    }
    // The items queued under a list's key.
    size_t queued(int32_t list, int32_t key)
    {
        const DrawListEntry* queuedEntry = render.queue().list(list).find(key);
        // A key that was never queued counts as 0, so callers need not tell a missing entry from
        // an empty one.
        return queuedEntry ? queuedEntry->items.size() : 0;
    }

    std::vector<std::string> journal;
    ResourceEntry* entry = nullptr;
    SceneDataRegistry registry {render.queue()};
    FakeContextScene first {"first", journal};
    FakeContextScene second {"second", journal};
};

TEST_F(SceneContextTest, TwoScenesShareOneContextAndOnlyTheFirstIsDrawn)
{
    // Both scenes have rain, so a frame without the second one's rain shows that the context left
    // it out, not that there was none.
    first.rain = true;
    second.rain = true;
    ASSERT_TRUE(registry.push(*entry, first));
    // Kept to compare addresses: the second push and the first pop must leave this same context in
    // place.
    SceneContext* const context = registry.contextOf(*entry);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(registry.push(*entry, second));
    EXPECT_EQ(registry.contextOf(*entry), context);
    EXPECT_EQ(render.queue().objectCount(), 1);
    EXPECT_EQ(context->renderObject()->name, "harbour");
    EXPECT_TRUE(first.pushedIntoResource() && second.pushedIntoResource());
    EXPECT_EQ(entry->owners().count(), 2);

    EXPECT_EQ(frame(), (std::vector<std::string> {"first rain", "first sky"}));
    EXPECT_EQ(queued(SceneContext::SKY_DRAW_LIST, SceneContext::SKY_DRAW_KEY), 1u);
    EXPECT_EQ(queued(1, 7), 1u);

    // The other scene takes the first place.
    ASSERT_TRUE(registry.pop(*entry, first));
    EXPECT_EQ(registry.contextOf(*entry), context);
    EXPECT_EQ(frame(), (std::vector<std::string> {"second rain", "second sky"}));

    ASSERT_TRUE(registry.pop(*entry, second));
    EXPECT_EQ(registry.contextOf(*entry), nullptr);
    EXPECT_EQ(render.queue().objectCount(), 0);
    EXPECT_FALSE(second.pushedIntoResource());
    EXPECT_EQ(frame(), std::vector<std::string> {});

    // A later push makes a new context.
    ASSERT_TRUE(registry.push(*entry, second));
    // Only its existence is checked. Comparing with the old pointer would prove nothing, since a
    // new object may be given the same address.
    EXPECT_NE(registry.contextOf(*entry), nullptr);
    EXPECT_EQ(render.queue().objectCount(), 1);
    EXPECT_EQ(log->recordCount(), 0);
    // The scene is taken out again before the fixture's members are destroyed.
    EXPECT_TRUE(registry.pop(*entry, second));
}

TEST_F(SceneContextTest, TheSkyAndRainAreQueuedAsTheSceneAsks)
{
    const struct {
        const char* what;
        bool hidden;
        bool rain;
        int32_t rainList;
        int32_t rainKey;
        std::vector<std::string> drawn;
        size_t rainItems;
    } cases[] = {
        {"a sky without rain", false, false, 1, 7, {"first sky"}, 0},
        {"a hidden sky keeps its item and draws nothing", true, false, 1, 7, {}, 0},
        {"rain in list 1", false, true, 1, 7, {"first rain", "first sky"}, 1},
        {"rain in list 0 after the sky's key", true, true, 0, 3, {"first rain"}, 1},
        {"a negative rain key queues nothing", false, true, 1, -1, {"first sky"}, 0},
        {"a rain list the queue has not", false, true, 2, 7, {"first sky"}, 0},
    };
    // One push serves all the cases: the scene's fields change between frames, and each frame must
    // pick up the new values without another push.
    ASSERT_TRUE(registry.push(*entry, first));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        first.hidden = c.hidden;
        first.rain = c.rain;
        first.rainList = c.rainList;
        first.rainKey = c.rainKey;
        EXPECT_EQ(frame(), c.drawn);
        // The sky's item is counted even when the sky is hidden; the scene is then still queued
        // but writes nothing to the journal.
        EXPECT_EQ(queued(SceneContext::SKY_DRAW_LIST, SceneContext::SKY_DRAW_KEY), 1u);
        // A list the queue lacks cannot be looked into, so list 1 is read instead. In the last
        // case, list 2 with key 7, this shows that the rain was not moved to list 1 and that no
        // item remains there from earlier frames.
        const int32_t list = c.rainList >= 0 && c.rainList < RenderQueue::LIST_COUNT ? c.rainList : 1;
        // A negative key has no entry to look up, and under the sky's own key the count would
        // include the sky's item.
        if (c.rainKey >= 0 && c.rainKey != SceneContext::SKY_DRAW_KEY) {
            EXPECT_EQ(queued(list, c.rainKey), c.rainItems);
        }
    }
    EXPECT_TRUE(registry.pop(*entry, first));
}

TEST_F(SceneContextTest, RefusalsLeaveTheEntryTheContextAndTheSceneAsTheyWere)
{
    ASSERT_TRUE(registry.push(*entry, first));
    SceneContext* const context = registry.contextOf(*entry);

    // The lock is tried with a push and a pop that would both succeed without it, so the lock
    // alone explains the refusals.
    render.queue().setLocked(true);
    EXPECT_FALSE(registry.push(*entry, second));
    EXPECT_FALSE(registry.pop(*entry, first));
    render.queue().setLocked(false);
    // With the lock off, the other two refusals remain: a scene already pushed and a scene that
    // never was. The log must list all four in call order.
    EXPECT_FALSE(registry.push(*entry, first));
    EXPECT_FALSE(registry.pop(*entry, second));
    EXPECT_EQ(lines(), (std::vector<std::string> {"Can't push scene [second] (harbour): render context locked",
                                                  "Can't pop scene [first] (harbour): render context locked",
                                                  "Can't push scene data [first] twice",
                                                  "Can't pop scene data [second]: push first"}));
    EXPECT_EQ(registry.contextOf(*entry), context);
    ASSERT_EQ(context->instances().size(), 1u);
    // The refused pops must not have removed the first scene, nor the refused push have added the
    // second.
    EXPECT_EQ(context->instances()[0], &first);
    EXPECT_TRUE(first.pushedIntoResource());
    EXPECT_FALSE(second.pushedIntoResource());
    EXPECT_EQ(render.queue().objectCount(), 1);

    // An invalid resource that is no debug scene takes no scene.
    ResourceEntry* const missing = render.scenes().findOrCreate("missing", false);
    log->clear();
    EXPECT_FALSE(registry.push(*missing, second));
    // One refused push writes two lines, the reason first and then the failed push itself.
    EXPECT_EQ(lines(), (std::vector<std::string> {"Can't push scene data: resourse [missing] is invalid",
                                                  "Can't push scene data instance to scene resource repository"}));
    EXPECT_EQ(registry.contextOf(*missing), nullptr);
    EXPECT_EQ(render.queue().objectCount(), 1);
    EXPECT_TRUE(registry.pop(*entry, first));
}

} // namespace
} // namespace kv
