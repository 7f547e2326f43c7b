// The render queue on the null device's render core: the registry refuses
// changes while locked, the contexts are tested and follow the view under
// the engine lock, and the draw lists are walked by key, each list in its own
// direction, through the contexts' own runs, for the view the pass hands down.
#include "render/device/DeviceFixture.h"
#include "render/pass/FrameView.h"
#include "render/pass/queue/DrawItem.h"
#include "render/pass/queue/ObjectContext.h"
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

// A context that writes what the queue asks of it into a shared journal.
class JournalContext final : public ObjectContext {
public:
    JournalContext(std::string name, std::vector<std::string>& journal, RenderQueue& queue)
        : name_(std::move(name)), journal_(journal), queue_(queue)
    {
    }

    // Items put into the lists at each test: {list, key}.
    std::vector<std::pair<int32_t, int32_t>> items;
    bool visible = true;
    // Items one draw call covers; a jump, when set, is the index returned.
    int32_t run = 1;
    int32_t jump = -1;
    // Runs inside the visibility test (a context that drops itself).
    std::function<void()> duringTest;
    // Runs inside a draw (a look at the engine lock).
    std::function<void()> duringDraw;

    void update(const FrameView&, const PoseMatrix& camera) override
    {
        journal_.push_back("update " + name_ + " " + std::to_string(camera.origin.z));
    }
    bool testVisibility() override
    {
        journal_.push_back("test " + name_);
        for (const auto& [list, key] : items)
            queue_.list(list).findOrInsert(key).push_back(DrawItem{this, {}});
        if (duringTest) {
            // The context may be gone after this: nothing of it is read.
            const bool result = visible;
            duringTest();
            return result;
        }
        return visible;
    }
    int32_t drawItems(const FrameView& view, DrawItem*, int32_t, int32_t index, int32_t direction) override
    {
        journal_.push_back("draw " + name_ + "@" + std::to_string(index) + (view.mirror() ? " mirror" : ""));
        if (duringDraw)
            duringDraw();
        return jump >= 0 ? jump : index + direction * run;
    }
    void prepare(const FrameView&) override { journal_.push_back("prepare " + name_); }
    void renderToTarget(float first, float second, float third) override
    {
        journal_.push_back("target " + name_ + " " + std::to_string(static_cast<int32_t>(first))
            + std::to_string(static_cast<int32_t>(second)) + std::to_string(static_cast<int32_t>(third)));
    }

private:
    std::string name_;
    std::vector<std::string>& journal_;
    RenderQueue& queue_;
};

class RenderQueueTest : public testing::Test, protected test::DeviceFixture {
protected:
    RenderQueue& queue() { return render.queue(); }
    // The frame's view of the game as the host stands.
    FrameView view() const { return render.frameView(FramePass::SCENE); }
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
    void setDetails(int32_t details) { video.currentSettings().details = details; }

    std::vector<std::string> journal;
    std::vector<std::unique_ptr<JournalContext>> contexts;
};

TEST_F(RenderQueueTest, ListOneIsDrawnForwardThenListZeroBackwardEntriesByKey)
{
    JournalContext& a = add("a");
    a.items = {{1, 5}, {1, 2}};
    JournalContext& b = add("b");
    b.items = {{0, 1}, {0, 1}, {1, 2}};
    queue().updateContexts(view());
    queue().drawAll(view());
    const std::vector<std::string> expected = {"draw a@0", "draw b@1", "draw a@0", "draw b@1", "draw b@0"};
    EXPECT_EQ(only("draw"), expected);
}

TEST_F(RenderQueueTest, AContextDrawsItsRunAndAnIndexOutsideTheArrayEndsTheEntry)
{
    struct Case {
        int32_t run;
        int32_t jump;
        std::vector<std::string> draws;
        const char* what;
    };
    const Case cases[] = {
        {1, -1, {"draw c@0", "draw c@1", "draw c@2"}, "one item a call"},
        {2, -1, {"draw c@0", "draw c@2"}, "a run of two"},
        {1, 7, {"draw c@0"}, "beyond the end"},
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
        queue().drawLists(view(), 1);
        EXPECT_EQ(only("draw"), c.draws);
    }
}

TEST_F(RenderQueueTest, TheDrawsGetTheViewThePassHandsDown)
{
    JournalContext& context = add("c");
    context.items = {{1, 0}};
    FrameView mirror = view();
    mirror.pass = FramePass::MIRROR;
    queue().updateContexts(mirror);
    queue().drawAll(mirror);
    queue().drawAll(view());
    EXPECT_EQ(only("draw"), (std::vector<std::string> {"draw c@0 mirror", "draw c@0"}));
}

TEST_F(RenderQueueTest, AnItemWithoutAContextIsSteppedOver)
{
    JournalContext& context = add("c");
    context.items = {{0, 3}, {0, 3}};
    queue().updateContexts(view());
    queue().list(0).findOrInsert(3)[1].context = nullptr;
    queue().drawLists(view(), 0);
    EXPECT_EQ(only("draw"), std::vector<std::string> {"draw c@0"});
}

TEST_F(RenderQueueTest, AContextDroppedInsideItsTestIsLoggedOnceAndThePassGoesOn)
{
    JournalContext& gone = add("gone");
    add("next");
    gone.duringTest = [this] { contexts.front().reset(); };
    queue().updateContexts(view());
    queue().updateContexts(view());
    int32_t reports = 0;
    for (const std::string& line : lines())
        reports += line == "Objects context [gone] deleted inside render pass" ? 1 : 0;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(only("update"), (std::vector<std::string> {"update next 0.000000", "update next 0.000000"}));
    EXPECT_EQ(only("test gone").size(), 1u) << "a record without a context is skipped";
}

TEST_F(RenderQueueTest, WhileLockedRenderObjectsAreNeitherCreatedNorReleased)
{
    JournalContext& kept = add("kept");
    RenderObject* record = kept.renderObject();
    EXPECT_FALSE(queue().setLocked(true));
    JournalContext late("late", journal, queue());
    EXPECT_EQ(RenderObject::create(queue(), late, "late"), nullptr);
    EXPECT_EQ(lastLine(), "Can't create render object [late]: Render context locked");
    EXPECT_FALSE(RenderObject::release(queue(), record));
    EXPECT_EQ(lastLine(), "Can't release render object [kept]: Render context locked");
    EXPECT_EQ(queue().objectCount(), 1);
    // A pass inside the frame puts back what it found.
    EXPECT_TRUE(queue().setLocked(true));
    EXPECT_TRUE(queue().setLocked(false));
    EXPECT_TRUE(RenderObject::release(queue(), record));
    EXPECT_EQ(queue().objectCount(), 0);
    EXPECT_EQ(kept.renderObject(), nullptr);
}

TEST_F(RenderQueueTest, AnEmptyQueueUpdatesAndDrawsNothing)
{
    queue().updateContexts(view());
    queue().drawAll(view());
    queue().loadContextData(view());
    EXPECT_EQ(queue().list(0).count() + queue().list(1).count(), 0);
    EXPECT_TRUE(journal.empty());
}

TEST_F(RenderQueueTest, TheFixedPipelineClearsTheShadersBeforeEveryDraw)
{
    int32_t vertexShader = 0;
    int32_t pixelShader = 0;
    auto* vertex = reinterpret_cast<platform::GfxVertexShader*>(&vertexShader);
    auto* pixel = reinterpret_cast<platform::GfxPixelShader*>(&pixelShader);
    for (const int32_t details : {0, 1, 2}) {
        SCOPED_TRACE(details);
        setDetails(details);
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
        queue().updateContexts(view());
        EXPECT_EQ(queue().activeCameraPose().origin.z, c.expectedZ) << c.loading << c.hasCamera;
    }
    host.scene = nullptr;
}

TEST_F(RenderQueueTest, TheWalksHoldTheEngineLockAndTheTargetPassDoesNot)
{
    const auto heldElsewhere = [this] {
        bool taken = false;
        std::thread other([this, &taken] {
            taken = host.lock.try_lock();
            if (taken)
                host.lock.unlock();
        });
        other.join();
        return !taken;
    };
    JournalContext& context = add("c");
    context.items = {{1, 0}};
    std::vector<bool> held;
    context.duringDraw = [&] { held.push_back(heldElsewhere()); };
    queue().updateContexts(view());
    queue().drawAll(view());
    EXPECT_EQ(held, std::vector<bool> {true});
    EXPECT_FALSE(heldElsewhere());
}

TEST_F(RenderQueueTest, PrepareRunsOnVisibleContextsWithDetailsAndTargetsReachEveryContext)
{
    add("shown");
    add("hidden").visible = false;
    queue().updateContexts(view());
    for (const int32_t details : {0, 2}) {
        setDetails(details);
        journal.clear();
        queue().loadContextData(view());
        EXPECT_EQ(only("prepare"), details == 0 ? std::vector<std::string> {}
                                                 : std::vector<std::string> {"prepare shown"});
    }
    journal.clear();
    queue().renderContexts(1, 2, 3);
    EXPECT_EQ(journal, (std::vector<std::string> {"target shown 123", "target hidden 123"}));
}

} // namespace
} // namespace kv
