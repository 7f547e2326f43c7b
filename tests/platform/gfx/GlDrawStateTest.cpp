// The GL device's draw state kept between draws: vertex arrays per layout
// and stream buffers, and the program in use. Draws that switch layouts and
// streams back and forth still read their own vertices, a buffer or
// declaration made where a destroyed one was never meets the old one's
// array, and a draw that changes nothing binds nothing.
#include "support/GlTestDevice.h"

#include "platform/gfx/gl/GlDevice.h"

#include <cstring>
#include <vector>

namespace kv::test {
namespace {

using namespace platform;

// A position in clip space without depth; the tests add a depth of 0.5 when they build vertices
// from it.
struct Corner {
    float x, y;
};

// Adds helpers to the device fixture that make filled buffers, draw one scene and probe the four
// quarters of the target. The tests pair those pixels with the device's own counters, since a
// stale binding shows in the pixels and a needless one only in the counts.
class GlDrawStateTest : public GlDeviceTest {
protected:
    // The cast is to a reference, so a device of another type throws std::bad_cast instead of
    // giving a null pointer.
    GlDevice& gl() { return dynamic_cast<GlDevice&>(*device); }

    // Copies the bytes through a lock of offset 0 and size 0, which covers the whole buffer.
    // Returns null when creation fails; the checks are EXPECT because gtest's ASSERT macros cannot
    // be used in a function that returns a value.
    std::unique_ptr<GfxVertexBuffer> vertexBuffer(const void* bytes, size_t size)
    {
        std::unique_ptr<GfxVertexBuffer> buffer;
        EXPECT_EQ(device->createVertexBuffer(static_cast<int32_t>(size), 0, GFX_POOL_MANAGED, &buffer), GFX_OK);
        void* data = nullptr;
        if (buffer && buffer->lock(0, 0, &data, 0) == GFX_OK) {
            std::memcpy(data, bytes, size);
            EXPECT_EQ(buffer->unlock(), GFX_OK);
        }
        return buffer;
    }

    // Indices are 16 bits wide, hence two bytes for each entry: six indices make a 12-byte buffer.
    std::unique_ptr<GfxIndexBuffer> indexBuffer(const std::vector<uint16_t>& list)
    {
        std::unique_ptr<GfxIndexBuffer> buffer;
        const auto size = static_cast<int32_t>(list.size() * 2);
        EXPECT_EQ(device->createIndexBuffer(size, 0, GFX_FORMAT_INDEX16, GFX_POOL_MANAGED, &buffer), GFX_OK);
        void* data = nullptr;
        if (buffer && buffer->lock(0, 0, &data, 0) == GFX_OK) {
            std::memcpy(data, list.data(), list.size() * 2);
            EXPECT_EQ(buffer->unlock(), GFX_OK);
        }
        return buffer;
    }

    // The four corners of a clockwise strip over [x0, x1] x [y1, y0].
    static std::vector<Corner> strip(float x0, float y0, float x1, float y1)
    {
        // The order is top left, top right, bottom left, bottom right. A strip over it gives two
        // clockwise triangles, and so does a list with the indices 0, 1, 2, 2, 1, 3.
        return {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    }

    static std::vector<TestVertex> interleaved(const std::vector<Corner>& corners, uint32_t color)
    {
        std::vector<TestVertex> vertices;
        for (const Corner& corner : corners) {
            vertices.push_back({corner.x, corner.y, 0.5f, color, 0.0f, 0.0f});
        }
        return vertices;
    }

    // Draws with whatever declaration, streams and indices the caller has set, starting at the
    // first vertex or index. An ASSERT that fails in here leaves this helper, not the test that
    // called it.
    void draw(GfxPrimitiveType type, int32_t primitives, bool indexed = false)
    {
        ASSERT_EQ(device->beginScene(), GFX_OK);
        if (indexed) {
            EXPECT_EQ(device->drawIndexedPrimitive(type, 0, 0, 4, 0, primitives), GFX_OK);
        } else {
            EXPECT_EQ(device->drawPrimitive(type, 0, primitives), GFX_OK);
        }
        ASSERT_EQ(device->endScene(), GFX_OK);
    }

    // The centre of each quarter of the target: top left, top right,
    // bottom left, bottom right.
    void expectQuarters(const std::array<uint32_t, 4>& colors)
    {
        // On a 640 by 480 target the probes would be (160, 120), (480, 120), (160, 360) and (480,
        // 360), well away from the edges where the quads meet.
        const int32_t xs[4] = {WIDTH / 4, 3 * WIDTH / 4, WIDTH / 4, 3 * WIDTH / 4};
        const int32_t ys[4] = {HEIGHT / 4, HEIGHT / 4, 3 * HEIGHT / 4, 3 * HEIGHT / 4};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_PRED_FORMAT2(colorNear, pixel(xs[i], ys[i]), colors[i]) << "quarter " << i;
        }
    }

    static constexpr uint32_t BLACK = 0xFF000000;
    static constexpr uint32_t RED = 0xFFFF0000;
    static constexpr uint32_t GREEN = 0xFF00FF00;
    static constexpr uint32_t BLUE = 0xFF0000FF;
    static constexpr uint32_t WHITE = 0xFFFFFFFF;
};

// Alternates between two interleaved buffers and a split layout at four pairs of offsets. The
// eight steps need three vertex arrays: one for the left buffer, one for the right and one that
// the split steps share, as an offset alone must not make another.
TEST_F(GlDrawStateTest, SwitchingLayoutsAndStreamsBackAndForthDrawsEachOwnVertices)
{
    // Interleaved: the fixture's layout, one buffer per top quarter.
    const std::vector<TestVertex> topLeft = interleaved(strip(-1.0f, 1.0f, 0.0f, 0.0f), RED);
    const std::vector<TestVertex> topRight = interleaved(strip(0.0f, 1.0f, 1.0f, 0.0f), GREEN);
    const std::unique_ptr<GfxVertexBuffer> left = vertexBuffer(topLeft.data(), topLeft.size() * sizeof(TestVertex));
    const std::unique_ptr<GfxVertexBuffer> right = vertexBuffer(topRight.data(), topRight.size() * sizeof(TestVertex));
    // Split: positions on stream 0 (both bottom quarters, one after the
    // other) and colours on stream 1 (four blue, then four white).
    std::vector<Corner> bottom = strip(-1.0f, 0.0f, 0.0f, -1.0f);
    const std::vector<Corner> bottomRight = strip(0.0f, 0.0f, 1.0f, -1.0f);
    // Both quads share one buffer, so the second starts at vertex 4: byte 4 * 12 = 48 in the
    // positions and byte 4 * 4 = 16 in the colours. The split steps use these two offsets.
    bottom.insert(bottom.end(), bottomRight.begin(), bottomRight.end());
    std::vector<float> positions;
    for (const Corner& corner : bottom) {
        positions.insert(positions.end(), {corner.x, corner.y, 0.5f});
    }
    const uint32_t colors[8] = {BLUE, BLUE, BLUE, BLUE, WHITE, WHITE, WHITE, WHITE};
    const std::unique_ptr<GfxVertexBuffer> places = vertexBuffer(positions.data(), positions.size() * 4);
    const std::unique_ptr<GfxVertexBuffer> paints = vertexBuffer(colors, sizeof(colors));
    std::unique_ptr<GfxVertexDeclaration> split;
    // The first number of an element is its stream and the second its byte offset there. Both
    // offsets are 0 because each stream holds a single attribute.
    ASSERT_EQ(device->createVertexDeclaration({{0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
                                                  {1, 0, GFX_DECLTYPE_COLOR, 0, GFX_DECLUSAGE_COLOR, 0}},
                  &split),
        GFX_OK);
    // Stops here if anything is null, because the steps below take plain pointers from these
    // owners.
    ASSERT_TRUE(left && right && places && paints && split);

    struct Step {
        const char* what;
        GfxVertexBuffer* interleavedBuffer; // null: the split layout
        int32_t positionOffset;
        int32_t colorOffset;
        std::array<uint32_t, 4> expected;
    };
    // The two offsets change independently, so position 48 with colour 0 must paint the second
    // quad blue. A step that kept an offset from an earlier split draw would light the wrong
    // quarter or show the wrong colour.
    const Step steps[] = {
        {"interleaved, left buffer", left.get(), 0, 0, {RED, BLACK, BLACK, BLACK}},
        {"interleaved, right buffer", right.get(), 0, 0, {BLACK, GREEN, BLACK, BLACK}},
        {"split, first quad, blue", nullptr, 0, 0, {BLACK, BLACK, BLUE, BLACK}},
        {"interleaved again, left buffer", left.get(), 0, 0, {RED, BLACK, BLACK, BLACK}},
        {"split, second quad, white", nullptr, 48, 16, {BLACK, BLACK, BLACK, WHITE}},
        {"split, second quad, blue", nullptr, 48, 0, {BLACK, BLACK, BLACK, BLUE}},
        {"interleaved again, right buffer", right.get(), 0, 0, {BLACK, GREEN, BLACK, BLACK}},
        {"split, first quad, white", nullptr, 0, 16, {BLACK, BLACK, WHITE, BLACK}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Clearing between steps keeps a quad left by an earlier step from passing for the one
        // expected now.
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, BLACK, 1.0f, 0), GFX_OK);
        if (step.interleavedBuffer) {
            ASSERT_EQ(device->setVertexDeclaration(declaration.get()), GFX_OK);
            ASSERT_EQ(device->setStreamSource(0, step.interleavedBuffer, 0, sizeof(TestVertex)), GFX_OK);
            // Stream 1 may still hold the colour buffer of a split step, and the interleaved
            // layout does not read it.
            ASSERT_EQ(device->setStreamSource(1, nullptr, 0, 0), GFX_OK);
        } else {
            ASSERT_EQ(device->setVertexDeclaration(split.get()), GFX_OK);
            ASSERT_EQ(device->setStreamSource(0, places.get(), step.positionOffset, 12), GFX_OK);
            ASSERT_EQ(device->setStreamSource(1, paints.get(), step.colorOffset, 4), GFX_OK);
        }
        draw(GFX_PRIMITIVE_TRIANGLESTRIP, 2);
        expectQuarters(step.expected);
    }
    // One array for each layout and buffer set, however often they came back.
    EXPECT_EQ(gl().vertexArrays().arrayCount(), 3);
}

// An allocator may place a new object at the address of one just destroyed, so an array remembered
// by address alone could be found again for the wrong resource. Four rounds with changing contents
// would show that as old colours or a wrong half.
TEST_F(GlDrawStateTest, AResourceMadeWhereADestroyedOneWasDrawsItsOwnVertices)
{
    // Two quads: the left half red, then the right half green.
    std::vector<TestVertex> halves = interleaved(strip(-1.0f, 1.0f, 0.0f, -1.0f), RED);
    const std::vector<TestVertex> rightHalf = interleaved(strip(0.0f, 1.0f, 1.0f, -1.0f), GREEN);
    halves.insert(halves.end(), rightHalf.begin(), rightHalf.end());
    const std::unique_ptr<GfxVertexBuffer> both = vertexBuffer(halves.data(), halves.size() * sizeof(TestVertex));
    ASSERT_TRUE(both);

    // Names the resource under test in a case. The others are the long-lived ones, except that the
    // declaration case also makes a new vertex buffer in each round.
    enum class Remade { VERTICES, INDICES, DECLARATION };
    struct Case {
        const char* what;
        Remade remade;
    };
    const Case cases[] = {
        {"a vertex buffer", Remade::VERTICES},
        {"an index buffer", Remade::INDICES},
        {"a declaration", Remade::DECLARATION},
    };
    const uint32_t rounds[] = {RED, GREEN, BLUE, WHITE};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t round = 0; round < std::size(rounds); ++round) {
            const uint32_t color = rounds[round];
            const bool rightSide = round % 2 == 1; // for index buffers: which quad the indices pick
            std::unique_ptr<GfxVertexBuffer> vertices;
            std::unique_ptr<GfxIndexBuffer> indices;
            std::unique_ptr<GfxVertexDeclaration> layout;
            // These are the long-lived defaults, replaced below when the case remakes the buffer
            // or the declaration.
            GfxVertexBuffer* stream = both.get();
            GfxVertexDeclaration* used = declaration.get();
            if (c.remade == Remade::VERTICES || c.remade == Remade::DECLARATION) {
                const std::vector<TestVertex> filled = interleaved(strip(-1.0f, 1.0f, 1.0f, -1.0f), color);
                vertices = vertexBuffer(filled.data(), filled.size() * sizeof(TestVertex));
                stream = vertices.get();
            }
            if (c.remade == Remade::DECLARATION) {
                // The same elements each time, but a colour that reads the
                // vertex or the constant white alternately.
                std::vector<GfxVertexElement> elements {{0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0}};
                // Odd rounds leave the colour element out, so the draw must fall back to white
                // although the buffer still holds the round's colour.
                if (round % 2 == 0) {
                    elements.push_back({0, 12, GFX_DECLTYPE_COLOR, 0, GFX_DECLUSAGE_COLOR, 0});
                }
                ASSERT_EQ(device->createVertexDeclaration(elements, &layout), GFX_OK);
                used = layout.get();
            }
            if (c.remade == Remade::INDICES) {
                // The right quad is vertices 4 to 7 of the shared buffer, so its indices are 4, 5,
                // 6, 6, 5, 7.
                const uint16_t first = rightSide ? 4 : 0;
                indices = indexBuffer({first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                    static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 1),
                    static_cast<uint16_t>(first + 3)});
                ASSERT_EQ(device->setIndices(indices.get()), GFX_OK);
            }
            // Counted before the draw because the array is made when drawing, not when the
            // resources are created or set.
            const int32_t arraysBefore = gl().vertexArrays().arrayCount();
            ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, BLACK, 1.0f, 0), GFX_OK);
            ASSERT_EQ(device->setVertexDeclaration(used), GFX_OK);
            ASSERT_EQ(device->setStreamSource(0, stream, 0, sizeof(TestVertex)), GFX_OK);
            if (c.remade == Remade::INDICES) {
                draw(GFX_PRIMITIVE_TRIANGLELIST, 2, true);
                // In the index case the colour comes from the shared buffer, so it is red or green
                // by side and the round's own colour plays no part.
                const uint32_t drawn = rightSide ? GREEN : RED;
                expectQuarters(rightSide ? std::array {BLACK, drawn, BLACK, drawn}
                                         : std::array {drawn, BLACK, drawn, BLACK});
            } else {
                draw(GFX_PRIMITIVE_TRIANGLESTRIP, 2);
                // Round 1 is the telling one: the buffer is green, but without a colour element
                // the result must be white. An array left from round 0 would read the vertex
                // colour instead.
                const uint32_t drawn = c.remade == Remade::DECLARATION && round % 2 == 1 ? WHITE : color;
                expectQuarters({drawn, drawn, drawn, drawn});
            }
            // The resource goes, and the array that named it with it.
            const int32_t arraysDrawn = gl().vertexArrays().arrayCount();
            // Destroyed here rather than at the end of the round, so that the count below can be
            // taken after they are gone.
            vertices.reset();
            layout.reset();
            indices.reset();
            // Index rounds are left out of the count because the shared vertex buffer and
            // declaration outlive them, and an array built for that pair may stay.
            if (c.remade != Remade::INDICES) {
                EXPECT_EQ(arraysDrawn, arraysBefore + 1);
                EXPECT_EQ(gl().vertexArrays().arrayCount(), arraysBefore);
            }
        }
    }
}

// Takes the bind counters after a first draw, then checks how far later draws move them. The
// pixels are checked too, because a skipped bind is right only if the draw still shows its new
// vertices.
TEST_F(GlDrawStateTest, ADrawThatChangesNothingBindsNothing)
{
    drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, RED);
    const int32_t programs = gl().shaderPipeline().programBinds();
    const int32_t arrays = gl().vertexArrays().bindCount();
    drawQuad(-1.0f, 1.0f, 0.0f, -1.0f, 0.5f, GREEN);
    EXPECT_EQ(gl().shaderPipeline().programBinds(), programs);
    EXPECT_EQ(gl().vertexArrays().bindCount(), arrays);
    // The second quad covers just the left half. Green there and red on the right prove that it
    // was drawn with its own vertices although nothing was bound anew.
    expectQuarters({GREEN, RED, GREEN, RED});

    // Another program (lit vertices without lights are black) and back:
    // each switch binds, and each draw is right.
    ASSERT_EQ(device->setRenderState(GFX_RS_LIGHTING, 1), GFX_OK);
    drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, RED);
    EXPECT_EQ(gl().shaderPipeline().programBinds(), programs + 1);
    expectQuarters({BLACK, BLACK, BLACK, BLACK});
    // Going back to the first program counts as a second switch, hence two binds above the
    // starting count.
    ASSERT_EQ(device->setRenderState(GFX_RS_LIGHTING, 0), GFX_OK);
    drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, GREEN);
    EXPECT_EQ(gl().shaderPipeline().programBinds(), programs + 2);
    expectQuarters({GREEN, GREEN, GREEN, GREEN});

    // A reset trusts nothing bound before it: the next draw binds again.
    ASSERT_EQ(device->reset(backBuffer(WIDTH, HEIGHT, GFX_FORMAT_A8R8G8B8)), GFX_OK);
    // As in Direct3D 9, a reset puts render states back to their defaults, so depth testing and
    // lighting have to be turned off again before the quad can show its plain colour.
    ASSERT_EQ(device->setRenderState(GFX_RS_ZENABLE, GFX_ZB_FALSE), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_LIGHTING, 0), GFX_OK);
    // Despite their names, both counts are read after the reset. Binds made by the reset itself
    // are thus left out, and the one bind expected next belongs to the draw.
    const int32_t beforeReset = gl().shaderPipeline().programBinds();
    const int32_t arraysBeforeReset = gl().vertexArrays().bindCount();
    drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, WHITE);
    EXPECT_EQ(gl().shaderPipeline().programBinds(), beforeReset + 1);
    EXPECT_EQ(gl().vertexArrays().bindCount(), arraysBeforeReset + 1);
    expectQuarters({WHITE, WHITE, WHITE, WHITE});
}

} // namespace
} // namespace kv::test
