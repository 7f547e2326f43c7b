// The primitive batch's generations on the null device: which appends share
// a draw, where a new generation starts with a DISCARD lock, what is refused
// and what is kept or dropped when something fails.
#include "render/pass/batch/BatchFixture.h"

#include "render/resource/material/Material.h"

#include <cmath>
#include <string>
#include <vector>

namespace kv {
namespace {

using namespace platform;

// Drives the batch through append() and compares the device calls it causes, as text and in order.
// Vertices stay pending after an append until a flush, a change of material or a lack of room
// draws them, and the tests steer into each of these by the counts and materials they pass. lock()
// and draw() build the expected text in the log's format. Failures are scripted on the null device
// for the next call of a given name, so a test has to know which call comes next.
constexpr int DISCARD = GFX_LOCK_DISCARD;
constexpr int NOOVERWRITE = GFX_LOCK_NOOVERWRITE;

class DXPrimitiveBatchTest : public test::BatchFixture {
protected:
    // `count` triangle-list vertices with one colour.
    bool append(int32_t count, const Material* material)
    {
        // Three floats per vertex. The positions are all zero because these tests look at counts
        // and calls, not at coordinates.
        positions.assign(static_cast<size_t>(count) * 3, 0.0f);
        const uint32_t colour = 0xFFFFFFFF;
        return batch.addVertices(BATCH_KIND_TRIANGLES, nullptr, nullptr, positions.data(), nullptr, count, &colour,
            1, material, nullptr);
    }
    // The lock of the batch's buffer that holds `count` vertices from vertex
    // `first`: only the vertices an append adds are locked.
    std::string lock(int flags, int firstVertex, int count) const
    {
        // The log holds byte offsets and sizes, so vertex numbers are multiplied by the stride.
        // The buffer id is read at the moment of the call: build the expected text after the
        // append that creates the buffer.
        const int stride = DXPrimitiveBatch::STRIDE;
        return "lock(" + std::to_string(bufferId()) + ", " + std::to_string(firstVertex * stride) + ", "
            + std::to_string(count * stride) + ", " + std::to_string(flags) + ")";
    }
    // The last argument counts triangles, not vertices: 9 vertices are draw(0, 3).
    static std::string draw(int first, int primitives)
    {
        return "drawPrimitive(4, " + std::to_string(first) + ", " + std::to_string(primitives) + ")";
    }
    int bufferId() const
    {
        // The cast gives null when there is no buffer yet; the id is then -1.
        const auto* identified = dynamic_cast<const NullIdentified*>(batch.buffer().buffer());
        return identified ? static_cast<int>(identified->nullId()) : -1;
    }

    std::vector<float> positions;
    Material first;
    Material second;
};

TEST_F(DXPrimitiveBatchTest, AppendsOfOneStateShareOneDrawAndAnotherStateStartsAGeneration)
{
    // A different ambient colour is enough to make the second material another state.
    second.colour(MATERIAL_COLOUR_AMBIENT) = {1.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_TRUE(append(6, &first));
    ASSERT_TRUE(append(3, &first));
    ASSERT_TRUE(append(3, &second));
    // The first two appends lie back to back, 6 + 3 = 9 vertices, and go out as one draw of 3
    // triangles. That draw must come before the discarding lock, which gives up the old contents.
    EXPECT_EQ(calls(), (std::vector<std::string> {lock(DISCARD, 0, 6), lock(NOOVERWRITE, 6, 3), draw(0, 3), lock(DISCARD, 0, 3)}));
    EXPECT_EQ(batch.written(), 3);
    ASSERT_TRUE(batch.flush());
    EXPECT_EQ(calls(), std::vector<std::string> {draw(0, 1)});
    EXPECT_FALSE(batch.hasPending());
}

TEST_F(DXPrimitiveBatchTest, AFullBufferDrawsWhatIsPendingAndStartsAgainAtZero)
{
    struct Lock {
        int flags;
        int firstVertex;
        int count;
    };
    struct Case {
        int32_t pending;
        int32_t count;
        bool queued;
        bool drawsPending;
        std::vector<Lock> locks; // after the pending append
        int32_t written;
        const char* what;
    };
    // The draw of pending vertices is expected as pending / 3 triangles, so the pending counts
    // derived from the capacity are taken to be multiples of three.
    const int32_t capacity = DXPrimitiveBatch::CAPACITY;
    // With 3 vertices left, an append of 6 does not fit, so the pending ones are drawn and writing
    // restarts at 0. With 6 left it fits to the last vertex and no draw is due. A request larger
    // than the whole buffer is turned down before anything is drawn or locked.
    const std::vector<Case> cases = {
        {0, capacity, true, false, {{DISCARD, 0, capacity}}, capacity, "a whole buffer fits an empty one"},
        {0, capacity + 1, false, false, {}, 0, "one vertex more is refused"},
        {6, capacity + 1, false, false, {}, 6, "refused without touching what is pending"},
        {capacity - 3, 6, true, true, {{DISCARD, 0, 6}}, 6,
            "what does not fit after the written vertices starts a new generation"},
        {capacity - 6, 6, true, false, {{NOOVERWRITE, capacity - 6, 6}}, capacity, "what fits exactly is appended"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)batch.reset();
        if (c.pending > 0) {
            ASSERT_TRUE(append(c.pending, &first));
        }
        // Drops the lock of the pending append, so that just the calls of the append under test
        // are compared.
        calls();
        EXPECT_EQ(append(c.count, &first), c.queued);
        std::vector<std::string> expected;
        if (c.drawsPending)
            expected.push_back(draw(0, c.pending / 3));
        for (const Lock& l : c.locks)
            expected.push_back(lock(l.flags, l.firstVertex, l.count));
        EXPECT_EQ(calls(), expected);
        EXPECT_EQ(batch.written(), c.written);
    }
}

TEST_F(DXPrimitiveBatchTest, FlushDrawsOnlyWhatIsPending)
{
    // Having nothing to draw counts as success, both before the first append and after a flush
    // that has already drawn everything.
    EXPECT_TRUE(batch.flush());
    ASSERT_TRUE(append(6, &first));
    ASSERT_TRUE(batch.flush());
    EXPECT_TRUE(batch.flush());
    EXPECT_EQ(calls({"drawPrimitive"}), std::vector<std::string> {draw(0, 2)});
}

TEST_F(DXPrimitiveBatchTest, AFailedDrawInsideAnAppendDropsThePendingVerticesAndRefusesTheNewOnes)
{
    // The other opacity forces the append below to draw the pending vertices first, and that is
    // the draw scripted to fail.
    second.setOpacity(0.5f);
    ASSERT_TRUE(append(6, &first));
    null.script().failNext("drawPrimitive", GFX_ERR_INVALID_CALL);
    EXPECT_FALSE(append(3, &second));
    EXPECT_EQ(batch.written(), 0);
    EXPECT_FALSE(batch.hasPending());
    // The next append starts cleanly.
    ASSERT_TRUE(append(3, &second));
    ASSERT_TRUE(batch.flush());
    // The last recorded draw alone is compared, since the log also covers the earlier attempt. One
    // triangle from vertex 0 shows that the dropped 6 vertices did not come back.
    EXPECT_EQ(calls({"drawPrimitive"}).back(), draw(0, 1));
}

TEST_F(DXPrimitiveBatchTest, AFailedLockRefusesTheVerticesAndKeepsThePendingOnes)
{
    ASSERT_TRUE(append(6, &first));
    // The material is unchanged and there is room, so no draw comes before the lock. Its failure
    // costs the new vertices alone, and the 6 already written are still drawn as 2 triangles.
    null.script().failNext("lock", GFX_ERR_INVALID_CALL);
    EXPECT_FALSE(append(3, &first));
    EXPECT_EQ(batch.written(), 6);
    ASSERT_TRUE(batch.flush());
    EXPECT_EQ(calls({"drawPrimitive"}), std::vector<std::string> {draw(0, 2)});
}

TEST_F(DXPrimitiveBatchTest, WithoutADeviceNothingIsQueuedAndTheNextAppendTriesAgain)
{
    // The buffer is created by an append, so a missing device shows there and not earlier. The
    // failure is not remembered: the same append works once the device is back.
    hasDevice = false;
    EXPECT_FALSE(append(6, &first));
    EXPECT_FALSE(batch.buffer().allocated());
    hasDevice = true;
    EXPECT_TRUE(append(6, &first));
    EXPECT_TRUE(batch.buffer().allocated());
}

TEST_F(DXPrimitiveBatchTest, ResetReleasesTheBufferAndTheNextAppendMakesItAgain)
{
    // The result tells whether there was a buffer to release: false before the first append, true
    // after it.
    EXPECT_FALSE(batch.reset());
    ASSERT_TRUE(append(6, &first));
    EXPECT_TRUE(batch.reset());
    EXPECT_FALSE(batch.buffer().allocated());
    EXPECT_FALSE(batch.hasPending());
    ASSERT_TRUE(append(6, &first));
    EXPECT_TRUE(batch.buffer().allocated());
}

TEST_F(DXPrimitiveBatchTest, AReleasedMaterialStopsBeingTheBatchsOwn)
{
    ASSERT_TRUE(append(6, &first));
    first.release(batch);
    // Nothing is left to draw the pending vertices with.
    ASSERT_TRUE(batch.flush());
    // The flush still reports success although it issues no draw.
    EXPECT_EQ(calls({"drawPrimitive"}), std::vector<std::string> {});
}

TEST_F(DXPrimitiveBatchTest, AMaterialDrawSetsTheFixedFunctionStages)
{
    // Red 0.5 gives 7F, green 1.5 is limited to FF, blue -1 to 00, and alpha 0.5 gives 7F, packed
    // with alpha first as 0x7F7FFF00.
    first.colour(MATERIAL_COLOUR_AMBIENT) = {0.5f, 1.5f, -1.0f, 0.5f};
    first.blendMode = 8;
    ASSERT_TRUE(append(3, &first));
    ASSERT_TRUE(batch.flush());
    EXPECT_EQ(cache.pendingStageState(0, CSS_COLOROP), GFX_TOP_MODULATE);
    EXPECT_EQ(cache.pendingStageState(1, CSS_COLOROP), GFX_TOP_MODULATE2X);
    EXPECT_EQ(cache.pendingStageState(1, CSS_COLORARG2), GFX_TA_TFACTOR);
    EXPECT_EQ(cache.pendingStageState(2, CSS_COLOROP), GFX_TOP_DISABLE);
    // Components out of range are limited to 0..1 on both sides.
    EXPECT_EQ(static_cast<uint32_t>(cache.pendingRenderState(CRS_TEXTUREFACTOR)), 0x7F7FFF00u);
    EXPECT_EQ(shaderCore.stateBlock().blendMode(), 8);
    // The draw binds one texture, on stage 0; the material's colour comes in on stage 1 through
    // the texture factor instead.
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0].second, 0);
    // After the draw the vertex colour stops feeding the material.
    EXPECT_EQ(cache.pendingRenderState(CRS_COLORVERTEX), 0);
}

} // namespace
} // namespace kv
