// An indexed draw check that keeps its last outcome answers as the full check
// does after every kind of change between two draws: the streams, the
// declaration, the index buffer, the scene, a forgotten resource, a reset and
// the draw's own arguments.
#include "platform/gfx/GfxDrawChecks.h"
#include "platform/gfx/null/NullSystem.h"
#include "support/NullGfxDevice.h"

#include <gtest/gtest.h>

#include <functional>

namespace kv::platform {
namespace {

// The defaults are a draw that just fits: two triangles use all six indices, and the range 0 to 5,
// both ends included, uses all six vertices.
struct Draw {
    int32_t baseVertexIndex = 0;
    int32_t primitiveCount = 2;
    GfxIndexRange indexRange {0, 5};
};

TEST(GfxIndexedDrawCheck, AnswersAsTheFullCheckAfterEveryChange)
{
    NullSystem system;
    std::unique_ptr<GfxDevice> device;
    ASSERT_EQ(system.createDevice(0, GFX_DEVICE_HAL, GFX_CREATE_SOFTWARE_VERTEXPROCESSING,
                  test::windowedPresent(64, 32), &device),
        GFX_OK);
    // The first and the third buffer have the same size but are different objects; the second is
    // two vertices short of what the plain draw needs.
    std::unique_ptr<GfxVertexBuffer> six;
    std::unique_ptr<GfxVertexBuffer> four;
    std::unique_ptr<GfxVertexBuffer> again;
    std::unique_ptr<GfxIndexBuffer> indices;
    std::unique_ptr<GfxVertexDeclaration> positions;
    std::unique_ptr<GfxVertexDeclaration> twoStreams;
    ASSERT_EQ(device->createVertexBuffer(6 * 12, 0, GFX_POOL_MANAGED, &six), GFX_OK);
    ASSERT_EQ(device->createVertexBuffer(4 * 12, 0, GFX_POOL_MANAGED, &four), GFX_OK);
    ASSERT_EQ(device->createVertexBuffer(6 * 12, 0, GFX_POOL_MANAGED, &again), GFX_OK);
    // Six 16-bit indices, enough for two triangles; a third would need nine.
    ASSERT_EQ(device->createIndexBuffer(6 * 2, 0, GFX_FORMAT_INDEX16, GFX_POOL_MANAGED, &indices), GFX_OK);
    ASSERT_EQ(device->createVertexDeclaration({{0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0}}, &positions),
        GFX_OK);
    // Takes its colour from stream 1, so it is valid only once that stream has a buffer too.
    ASSERT_EQ(device->createVertexDeclaration({{0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
                                                  {1, 0, GFX_DECLTYPE_COLOR, 0, GFX_DECLUSAGE_COLOR, 0}},
                  &twoStreams),
        GFX_OK);

    // The checks work on this store and not on the device, which serves only to make the
    // resources.
    GfxStateStore state;
    // Used for the first step and again after the reset, which drops the bindings and needs all of
    // them made anew.
    const auto bindAll = [&] {
        state.setDeclaration(positions.get());
        ASSERT_EQ(state.setStreamSource(0, six.get(), 0, 12), GFX_OK);
        state.setIndices(indices.get());
        state.setInScene(true);
    };
    const Draw plain;
    struct Step {
        const char* what;
        std::function<void()> change;
        Draw draw;
        GfxResult expected;
    };
    // The steps build on each other and must keep their order: a step that breaks the state is
    // followed by one that mends it, so the kept outcome has to change both ways. For the offset
    // step, 12 + 6 * 12 = 84 bytes are needed of 72; for the stride step, the last position ends
    // at 5 * 24 + 12 = 132. A base vertex of 1 moves index 5 to vertex 6, one past the end.
    const Step steps[] = {
        {"the first draw", bindAll, plain, GFX_OK},
        {"the same draw again", [] {}, plain, GFX_OK},
        {"a buffer too small for the indices", [&] { (void)state.setStreamSource(0, four.get(), 0, 12); }, plain,
            GFX_ERR_INVALID_CALL},
        {"the first buffer back", [&] { (void)state.setStreamSource(0, six.get(), 0, 12); }, plain, GFX_OK},
        {"an offset past the end", [&] { (void)state.setStreamSource(0, six.get(), 12, 12); }, plain,
            GFX_ERR_INVALID_CALL},
        {"a stride past the end", [&] { (void)state.setStreamSource(0, six.get(), 0, 24); }, plain,
            GFX_ERR_INVALID_CALL},
        {"the binding back", [&] { (void)state.setStreamSource(0, six.get(), 0, 12); }, plain, GFX_OK},
        {"a declaration reading an unbound stream", [&] { state.setDeclaration(twoStreams.get()); }, plain,
            GFX_ERR_INVALID_CALL},
        {"its stream bound", [&] { (void)state.setStreamSource(1, six.get(), 0, 4); }, plain, GFX_OK},
        {"the first declaration back", [&] { state.setDeclaration(positions.get()); }, plain, GFX_OK},
        {"outside the scene", [&] { state.setInScene(false); }, plain, GFX_ERR_INVALID_CALL},
        {"inside again", [&] { state.setInScene(true); }, plain, GFX_OK},
        {"no index buffer", [&] { state.setIndices(nullptr); }, plain, GFX_ERR_INVALID_CALL},
        {"the index buffer back", [&] { state.setIndices(indices.get()); }, plain, GFX_OK},
        {"a base vertex reaching past the buffer", [] {}, {1, 2, {0, 5}}, GFX_ERR_INVALID_CALL},
        {"indices reaching past the buffer", [] {}, {0, 2, {0, 6}}, GFX_ERR_INVALID_CALL},
        {"more primitives than indices", [] {}, {0, 3, {0, 5}}, GFX_ERR_INVALID_CALL},
        {"no primitives", [] {}, {0, 0, {0, 5}}, GFX_OK},
        {"the draw back", [] {}, plain, GFX_OK},
        {"the bound buffer forgotten", [&] { state.forget(six.get()); }, plain, GFX_ERR_INVALID_CALL},
        {"another buffer bound", [&] { (void)state.setStreamSource(0, again.get(), 0, 12); }, plain, GFX_OK},
        {"a reset", [&] { state.resetStates(true); }, plain, GFX_ERR_INVALID_CALL},
        {"everything bound again", bindAll, plain, GFX_OK},
    };
    // One object lives through all steps, since its stored outcome is what is being tested; a new
    // one for each step would have nothing to reuse.
    GfxIndexedDrawCheck kept;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The change comes before both checks, so they see the same state and their answers can be
        // compared.
        step.change();
        const Draw& draw = step.draw;
        GfxDrawRange full;
        // Computed afresh at each step, this is the answer the keeping check has to match.
        const GfxResult fullResult = gfxCheckDrawIndexed(state, GFX_PRIMITIVE_TRIANGLELIST, draw.baseVertexIndex, 0,
            draw.primitiveCount, 12, draw.indexRange, &full);
        GfxDrawRange range;
        const GfxResult result = kept.check(state, GFX_PRIMITIVE_TRIANGLELIST, draw.baseVertexIndex, 0,
            draw.primitiveCount, 12, draw.indexRange, &range);
        // The full check is held against the table first, so that two checks agreeing on a wrong
        // answer would still fail.
        EXPECT_EQ(fullResult, step.expected);
        EXPECT_EQ(result, fullResult);
        // Compared on refused draws too, so a vertex count left over from an earlier accepted draw
        // would show.
        EXPECT_EQ(range.vertexCount, full.vertexCount);
    }
}

} // namespace
} // namespace kv::platform
