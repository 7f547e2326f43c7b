// The render queue on the null device's render core: the registry refuses
// changes while locked and links new records at its head, each context says
// whether it changed and prepares its items under the engine lock, the draw
// lists are walked by key, each list in its own direction, through the
// contexts' own runs, for the view the pass hands down, and the depth pass
// takes only the contexts that changed.
#include "render/device/DeviceFixture.h"
#include "render/pass/FrameView.h"
#include "render/pass/queue/ObjectContext.h"
#include "render/pass/queue/RenderItem.h"
#include "render/pass/queue/RenderObject.h"
#include "render/pass/queue/RenderQueue.h"
#include "render/device/state/DeviceStateCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kv {
namespace {

// One item a context puts into the lists at its prepare.
struct Queued {
    // Which of the queue's two lists takes the item: list 1 is walked forward and list 0 backward.
    int32_t list;
    int32_t key;
    // Left at 0, items under one key stay in the order they were queued, and the draw indices
    // expected below count on that.
    float distance = 0.0f;
};

// A context that writes what the queue asks of it into a shared journal.
class JournalContext final : public ObjectContext {
public:
    // The journal and the queue are held by reference, so both must outlive the context.
    JournalContext(std::string name, std::vector<std::string>& journal, RenderQueue& queue)
        : name_(std::move(name)), journal_(journal), queue_(queue)
    {
    }

    // Queued afresh at each prepare, so a test fills this before it calls updateContexts.
    std::vector<Queued> items;
    bool changed = true;
    // Items one draw call covers; a jump, when set, is the index returned.
    int32_t run = 1;
    // -1 leaves the index to `run`; 0 already counts as a jump, back to the entry's first item.
    int32_t jump = -1;
    // Run inside needsUpdate and prepare (a context that drops itself).
    std::function<void()> duringNeedsUpdate;
    // Called once the items are in the lists, so a context that drops itself here leaves its items
    // behind.
    std::function<void()> duringPrepare;
    // Runs inside a draw (a look at the locks).
    std::function<void()> duringDraw;
    // The group distance of each item a draw began at.
    std::vector<float> drawnDistances;

    // The answer decides whether the later depth pass takes this context; prepare follows whether
    // it is true or false.
    bool needsUpdate() override
    {
        journal_.push_back("needs " + name_);
        // The context may be gone after this: nothing of it is read.
        const bool result = changed;
        if (duringNeedsUpdate)
            duringNeedsUpdate();
        return result;
    }
    void prepare(const PoseMatrix& camera, const FrameView&) override
    {
        journal_.push_back("prepare " + name_ + " " + std::to_string(camera.origin.z));
        for (const Queued& queued : items) {
            RenderItem item;
            // The queue reaches the context again through this record when the item is drawn, so
            // the context needs its record before it prepares.
            item.renderObject = renderObject();
            item.groupDistance = queued.distance;
            queue_.list(queued.list).findOrInsert(queued.key, item);
        }
        if (duringPrepare)
            duringPrepare();
    }
    // Returns the index at which the queue goes on. In a forward walk start 0, step 1 and a run of
    // 2 give 2; in a backward walk start 0 and step -1 give -1, which lies outside the array and
    // ends the entry.
    int32_t draw(std::span<const RenderItem> drawn, int32_t start, int32_t step, const FrameView& view) override
    {
        // The number after @ is the item's index within its entry, not within the list, so it
        // begins anew with each key.
        journal_.push_back("draw " + name_ + "@" + std::to_string(start) + (view.mirror() ? " mirror" : ""));
        drawnDistances.push_back(drawn[static_cast<size_t>(start)].groupDistance);
        if (duringDraw)
            duringDraw();
        return jump >= 0 ? jump : start + step * run;
    }
    bool drawDepth(const FrameView&) override
    {
        journal_.push_back("depth " + name_);
        return true;
    }
    bool drawToTarget(float first, float second, float third) override
    {
        // The three values are cut to integers and joined without a gap: 1, 2 and 3 are written as
        // 123.
        journal_.push_back("target " + name_ + " " + std::to_string(static_cast<int32_t>(first))
            + std::to_string(static_cast<int32_t>(second)) + std::to_string(static_cast<int32_t>(third)));
        return true;
    }

private:
    std::string name_;
    std::vector<std::string>& journal_;
    RenderQueue& queue_;
};

// Owns the contexts and the journal they share. The journal is declared before the contexts, so it
// is destroyed after them, and the queue in the base outlives both.
class RenderQueueTest : public testing::Test, protected test::DeviceFixture {
protected:
    RenderQueue& queue() { return render.queue(); }
    // The frame's view of the game as the host stands.
    FrameView view() const { return render.frameView(FramePass::SCENE); }
    // The reference stays good when more contexts are added, since the vector moves the pointers
    // and not the contexts. The newest record is walked first, so the order of the calls to add is
    // the reverse of the order in the journal.
    JournalContext& add(const std::string& name)
    {
        contexts.push_back(std::make_unique<JournalContext>(name, journal, queue()));
        EXPECT_NE(RenderObject::create(queue(), *contexts.back(), name), nullptr);
        return *contexts.back();
    }
    // The journal's lines that begin with `what`.
    std::vector<std::string> only(const std::string& what) const
    {
        std::vector<std::string> found;
        for (const std::string& line : journal)
            if (line.rfind(what, 0) == 0)
                found.push_back(line);
        return found;
    }
    // Counts whole lines that match exactly, so a test can tell a message logged once from one
    // repeated on each walk.
    int32_t logCount(const std::string& wanted)
    {
        int32_t count = 0;
        for (const std::string& line : lines())
            count += line == wanted ? 1 : 0;
        return count;
    }
    void setDetails(int32_t details) { video.currentSettings().details = details; }

    std::vector<std::string> journal;
    std::vector<std::unique_ptr<JournalContext>> contexts;
};

// Context b prepares first, so key 2 of list 1 holds b's item at 0 and a's at 1, and key 5 holds
// a's at 0. Forward by key that gives b@0, a@1, a@0. List 0 has b's two items under key 1, and the
// backward walk begins at index 1.
TEST_F(RenderQueueTest, ListOneIsDrawnForwardThenListZeroBackwardEntriesByKey)
{
    JournalContext& a = add("a");
    a.items = {{1, 5}, {1, 2}};
    JournalContext& b = add("b");
    b.items = {{0, 1}, {0, 1}, {1, 2}};
    queue().updateContexts(view());
    queue().drawAll(view());
    // b, the newer record, prepares first.
    const std::vector<std::string> expected = {"draw b@0", "draw a@1", "draw a@0", "draw b@1", "draw b@0"};
    EXPECT_EQ(only("draw"), expected);
}

// Both lists store the items by ascending distance, 1, 2, 3; only the direction of the walk
// differs. The six recorded distances are therefore list 1 from the front, then list 0 from the
// back.
TEST_F(RenderQueueTest, ListOneDrawsTheNearestFirstAndListZeroTheFarthestFirst)
{
    JournalContext& context = add("c");
    context.items = {{1, 0, 3.0f}, {1, 0, 1.0f}, {1, 0, 2.0f}, {0, 0, 3.0f}, {0, 0, 1.0f}, {0, 0, 2.0f}};
    queue().updateContexts(view());
    queue().drawAll(view());
    EXPECT_EQ(context.drawnDistances, (std::vector<float> {1.0f, 2.0f, 3.0f, 3.0f, 2.0f, 1.0f}));
}

TEST_F(RenderQueueTest, AContextDrawsItsRunAndAnIndexOutsideTheArrayEndsTheEntry)
{
    struct Case {
        int32_t run;
        int32_t jump;
        std::vector<std::string> draws;
        const char* what;
    };
    // With three items, a run of 2 draws at 0, goes on at 2, then returns 4 and ends the entry. A
    // jump to 7 ends it after the first draw. A jump to 0 never moves forward, so the queue steps
    // by one itself, to 1 and then 2; without that step the walk would never end.
    const Case cases[] = {
        {1, -1, {"draw c@0", "draw c@1", "draw c@2"}, "one item a call"},
        {2, -1, {"draw c@0", "draw c@2"}, "a run of two"},
        {1, 7, {"draw c@0"}, "beyond the end"},
        {1, 0, {"draw c@0", "draw c@1", "draw c@2"}, "an index that does not move on steps one item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        contexts.clear();
        JournalContext& context = add("c");
        context.items = {{1, 0}, {1, 0}, {1, 0}};
        context.run = c.run;
        context.jump = c.jump;
        queue().updateContexts(view());
        // Draws list 1 alone, so the indices in the cases count upwards.
        queue().drawLists(view(), 1);
        EXPECT_EQ(only("draw"), c.draws);
    }
}

TEST_F(RenderQueueTest, TheDrawsGetTheViewThePassHandsDown)
{
    JournalContext& context = add("c");
    context.items = {{1, 0}};
    // The lists are filled under the mirror view and then drawn twice, under the mirror view and
    // under the scene view. The second draw must not show the mirror flag, so the view comes from
    // the draw call and is not kept from the update. Drawing also leaves the items in the lists.
    FrameView mirror = view();
    mirror.pass = FramePass::MIRROR;
    queue().updateContexts(mirror);
    queue().drawAll(mirror);
    queue().drawAll(view());
    EXPECT_EQ(only("draw"), (std::vector<std::string> {"draw c@0 mirror", "draw c@0"}));
}

TEST_F(RenderQueueTest, ItemsWithoutARenderObjectOrAReleasedOneAreSteppedOver)
{
    JournalContext& kept = add("kept");
    kept.items = {{0, 3}, {0, 3}};
    JournalContext& released = add("released");
    released.items = {{0, 3}};
    queue().updateContexts(view());
    // The newer context prepares first, so the entry holds released's item at 0 and kept's at 1
    // and 2. With item 1 cleared here and item 0 losing its record at the release, the backward
    // walk draws index 2 and steps over the rest.
    queue().list(0).entry(0).items[1].renderObject = nullptr;
    // The lists keep the frame's items; the record goes before they are drawn.
    EXPECT_TRUE(RenderObject::release(queue(), released.renderObject()));
    queue().drawLists(view(), 0);
    EXPECT_EQ(only("draw"), std::vector<std::string> {"draw kept@2"});
}

TEST_F(RenderQueueTest, AContextDroppedInsideThePassIsLoggedOnceAndThePassGoesOn)
{
    struct Case {
        bool inNeedsUpdate;
        bool releasing;
        const char* what;
    };
    const Case cases[] = {
        {true, false, "deleted inside needsUpdate"},
        {false, false, "deleted inside prepare"},
        {true, true, "its owner releases the record and deletes it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        contexts.clear();
        // The fixture serves all the cases, so the log is emptied for the message counts to belong
        // to one case.
        log->clear();
        // Added first, so it is walked after the context that goes away: it is reached only if the
        // walk survives the loss.
        add("next");
        JournalContext& gone = add("gone");
        gone.items = {{1, 0}};
        const std::function<void()> drop = [this, &c] {
            // The release comes while the pass holds the queue locked, so it is refused and the
            // record stays linked; only the context is deleted.
            if (c.releasing) {
                EXPECT_FALSE(RenderObject::release(queue(), contexts.back()->renderObject()));
            }
            // The slot stays in the vector as a null pointer, so back() still means this context's
            // place and not the one before it.
            contexts.back().reset();
        };
        (c.inNeedsUpdate ? gone.duringNeedsUpdate : gone.duringPrepare) = drop;
        queue().updateContexts(view());
        // The second walk meets the record whose context is gone. It must pass it by without
        // asking it anything or logging the loss again.
        queue().updateContexts(view());
        queue().drawAll(view());
        queue().loadContextData(view());
        EXPECT_EQ(logCount("Objects context [gone] deleted inside render pass"), 1);
        EXPECT_EQ(logCount("Can't release render object [gone]: Render context locked"), c.releasing ? 1 : 0)
            << "the walk keeps the record it stands on";
        EXPECT_EQ(only("needs next").size(), 2u);
        EXPECT_EQ(only("needs gone").size(), 1u) << "a record without a context is skipped";
        // A context lost in needsUpdate is not prepared, although its answer was true.
        EXPECT_EQ(only("prepare gone").size(), c.inNeedsUpdate ? 0u : 1u);
        // In the second case the item was already in list 1 when its context went, and still no
        // draw follows.
        EXPECT_TRUE(only("draw").empty());
        EXPECT_FALSE(queue().locked());
    }
}

TEST_F(RenderQueueTest, WhileLockedRenderObjectsAreNeitherCreatedNorReleased)
{
    JournalContext& kept = add("kept");
    RenderObject* record = kept.renderObject();
    // setLocked returns the state it replaces: false here, then true for the nested lock and true
    // again for the unlock.
    EXPECT_FALSE(queue().setLocked(true));
    // Kept out of add, which expects the creation to succeed.
    JournalContext late("late", journal, queue());
    EXPECT_EQ(RenderObject::create(queue(), late, "late"), nullptr);
    EXPECT_EQ(lastLine(), "Can't create render object [late]: Render context locked");
    EXPECT_EQ(late.renderObject(), nullptr);
    // A refused release leaves the record linked and its context pointing at it, so the same
    // pointer can be released after the unlock.
    EXPECT_FALSE(RenderObject::release(queue(), record));
    EXPECT_EQ(lastLine(), "Can't release render object [kept]: Render context locked");
    EXPECT_EQ(queue().objectCount(), 1);
    EXPECT_EQ(kept.renderObject(), record);
    // A pass inside the frame puts back what it found.
    EXPECT_TRUE(queue().setLocked(true));
    EXPECT_TRUE(queue().setLocked(false));
    EXPECT_TRUE(RenderObject::release(queue(), record));
    EXPECT_EQ(queue().objectCount(), 0);
    EXPECT_EQ(kept.renderObject(), nullptr);
}

TEST_F(RenderQueueTest, ANewRenderObjectIsWalkedFirst)
{
    add("first");
    add("second");
    add("third");
    queue().updateContexts(view());
    EXPECT_EQ(only("needs"), (std::vector<std::string> {"needs third", "needs second", "needs first"}));
    EXPECT_EQ(journal[0], "needs third");
    // The second line tells the two orders apart: had the queue asked every context before
    // preparing any, it would be needs second.
    EXPECT_EQ(journal[1].rfind("prepare third", 0), 0u) << "each context is asked, then prepares";
}

TEST_F(RenderQueueTest, AnEmptyQueueUpdatesAndDrawsNothing)
{
    queue().updateContexts(view());
    queue().drawAll(view());
    queue().loadContextData(view());
    // Neither the update nor the draws make an entry when no context queues an item.
    EXPECT_EQ(queue().list(0).count() + queue().list(1).count(), 0);
    EXPECT_TRUE(journal.empty());
}

TEST_F(RenderQueueTest, TheFixedPipelineClearsTheShadersBeforeEveryDraw)
{
    int32_t vertexShader = 0;
    int32_t pixelShader = 0;
    // No shader is created: the addresses of the two ints are set only so that the pending
    // pointers are not null and a clearing shows.
    auto* vertex = reinterpret_cast<platform::GfxVertexShader*>(&vertexShader);
    auto* pixel = reinterpret_cast<platform::GfxPixelShader*>(&pixelShader);
    for (const int32_t details : {0, 1, 2}) {
        SCOPED_TRACE(details);
        setDetails(details);
        // The shaders are set again before each round, so drawAll and clearShaders are each seen
        // to clear them at details 0 and to leave them at 1 and 2.
        for (const bool drawing : {true, false}) {
            render.stateCache().setVertexShader(vertex);
            render.stateCache().setPixelShader(pixel);
            if (drawing)
                queue().drawAll(view());
            else
                queue().clearShaders();
            EXPECT_EQ(render.stateCache().pendingVertexShader() == nullptr, details == 0);
            EXPECT_EQ(render.stateCache().pendingPixelShader() == nullptr, details == 0);
        }
    }
    // The cache must not keep the addresses of this test's locals once it returns.
    render.stateCache().setVertexShader(nullptr);
    render.stateCache().setPixelShader(nullptr);
}

TEST_F(RenderQueueTest, TheActiveCameraFollowsTheViewsCameraAndAViewWithoutOneKeepsTheLast)
{
    test::FakeRenderScene scene;
    host.scene = &scene;
    add("c");
    struct Case {
        bool loading;
        bool hasCamera;
        float cameraZ;
        float expectedZ;
    };
    // The active pose carries over from case to case. While loading, the camera at -7 is passed
    // over and -3 stays; without a camera -9 is passed over too; the last case takes 2 again.
    const Case cases[] = {
        {false, true, -3.0f, -3.0f},
        {true, true, -7.0f, -3.0f},
        {false, false, -9.0f, -3.0f},
        {false, true, 2.0f, 2.0f},
    };
    for (const Case& c : cases) {
        host.loading = c.loading;
        scene.hasCamera = c.hasCamera;
        scene.camera.pose.origin.z = c.cameraZ;
        journal.clear();
        queue().updateContexts(view());
        EXPECT_EQ(queue().activeCameraPose().origin.z, c.expectedZ) << c.loading << c.hasCamera;
        // The pose handed to prepare is the active one. Both sides go through to_string on a
        // float, so the texts match digit for digit.
        EXPECT_EQ(only("prepare"), std::vector<std::string> {"prepare c " + std::to_string(c.expectedZ)});
    }
    // The scene is a local, so the host must let go of it before the test ends.
    host.scene = nullptr;
}

TEST_F(RenderQueueTest, TheWalksHoldBothLocksAndTheTargetPassNeither)
{
    // The lock is tried from another thread because a try by its holder tells nothing: a recursive
    // mutex grants it, and for a plain one it is undefined.
    const auto heldElsewhere = [this] {
        bool taken = false;
        std::thread other([this, &taken] {
            taken = host.lock.try_lock();
            // Given back by the thread that took it, or the next walk would wait for ever.
            if (taken)
                host.lock.unlock();
        });
        // The join comes before `taken` is read, so the thread's write is complete and visible.
        other.join();
        return !taken;
    };
    JournalContext& context = add("c");
    context.items = {{1, 0}};
    std::vector<bool> held;
    context.duringPrepare = [&] { held.push_back(heldElsewhere() && queue().locked()); };
    context.duringDraw = [&] { held.push_back(heldElsewhere() && queue().locked()); };
    queue().updateContexts(view());
    queue().drawAll(view());
    // One entry from the prepare and one from the draw; a callback that never ran would leave the
    // vector short.
    EXPECT_EQ(held, (std::vector<bool> {true, true}));
    EXPECT_FALSE(heldElsewhere());
    EXPECT_FALSE(queue().locked());
}

TEST_F(RenderQueueTest, TheDepthPassTakesTheContextsThatChangedWithDetailsAndTargetsReachEveryContext)
{
    add("changed");
    add("unchanged").changed = false;
    // The contexts are asked once, and the answers still hold for the depth passes below.
    queue().updateContexts(view());
    for (const int32_t details : {0, 2}) {
        setDetails(details);
        journal.clear();
        queue().loadContextData(view());
        // At details 0 the depth pass reaches no context; at 2 it takes the one whose needsUpdate
        // was true.
        EXPECT_EQ(only("depth"), details == 0 ? std::vector<std::string> {}
                                               : std::vector<std::string> {"depth changed"});
    }
    journal.clear();
    queue().renderContexts(1, 2, 3);
    // The target pass disregards that answer and goes newest first, like the other walks.
    EXPECT_EQ(journal, (std::vector<std::string> {"target unchanged 123", "target changed 123"}));
}

} // namespace
} // namespace kv
