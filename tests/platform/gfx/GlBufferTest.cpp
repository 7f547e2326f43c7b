// Vertex and index buffers on the GL device: discarding and no-overwrite
// locks of dynamic buffers, partial locks of static ones, indexed draws with
// a base vertex, and draws that would reach past their buffers.
#include "support/GlTestDevice.h"
#include "VertexFormats.h"

#include <cstring>

namespace kv::test {
namespace {

using namespace platform;

class GlBufferTest : public GlDeviceTest {
protected:
    // Four vertices of a clockwise strip covering [x0, x1] x [y1, y0].
    static void quad(TestVertex* out, float x0, float y0, float x1, float y1, uint32_t color)
    {
        out[0] = {x0, y0, 0.5f, color, 0, 0};
        out[1] = {x1, y0, 0.5f, color, 1, 0};
        out[2] = {x0, y1, 0.5f, color, 0, 1};
        out[3] = {x1, y1, 0.5f, color, 1, 1};
    }

    void bind(GfxVertexBuffer* buffer)
    {
        ASSERT_EQ(device->setVertexDeclaration(declaration.get()), GFX_OK);
        ASSERT_EQ(device->setStreamSource(0, buffer, 0, sizeof(TestVertex)), GFX_OK);
    }

    // A dynamic buffer of `vertices`, bound, over a black target, its first
    // quad (red, at the left) written with a discarding lock.
    std::unique_ptr<GfxVertexBuffer> dynamicBufferWithARedQuad(int32_t vertices)
    {
        std::unique_ptr<GfxVertexBuffer> buffer;
        EXPECT_EQ(device->createVertexBuffer(vertices * VERTEX, GFX_USAGE_DYNAMIC | GFX_USAGE_WRITEONLY,
                      GFX_POOL_DEFAULT, &buffer),
            GFX_OK);
        if (!buffer)
            return buffer;
        bind(buffer.get());
        EXPECT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
        void* data = nullptr;
        EXPECT_EQ(buffer->lock(0, 4 * VERTEX, &data, GFX_LOCK_DISCARD), GFX_OK);
        if (data)
            quad(static_cast<TestVertex*>(data), -1.0f, 1.0f, -0.5f, 0.0f, 0xFFFF0000);
        EXPECT_EQ(buffer->unlock(), GFX_OK);
        return buffer;
    }

    static constexpr int32_t VERTEX = sizeof(TestVertex);
};

TEST_F(GlBufferTest, DynamicLocksWithDiscardAndNoOverwrite)
{
    const std::unique_ptr<GfxVertexBuffer> buffer = dynamicBufferWithARedQuad(8);
    ASSERT_TRUE(buffer);
    void* data = nullptr;
    ASSERT_EQ(device->beginScene(), GFX_OK);
    ASSERT_EQ(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLESTRIP, 0, 2), GFX_OK);

    // Append behind what the first draw reads.
    ASSERT_EQ(buffer->lock(4 * VERTEX, 4 * VERTEX, &data, GFX_LOCK_NOOVERWRITE), GFX_OK);
    quad(static_cast<TestVertex*>(data), -0.5f, 1.0f, 0.0f, 0.0f, 0xFF00FF00);
    ASSERT_EQ(buffer->unlock(), GFX_OK);
    ASSERT_EQ(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLESTRIP, 4, 2), GFX_OK);
    // Both draws together, from the same storage.
    ASSERT_EQ(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 1), GFX_OK);

    // A discarding lock hands out fresh storage; the old draws keep theirs.
    ASSERT_EQ(buffer->lock(0, 0, &data, GFX_LOCK_DISCARD), GFX_OK);
    quad(static_cast<TestVertex*>(data), 0.0f, 1.0f, 0.5f, 0.0f, 0xFF0000FF);
    ASSERT_EQ(buffer->unlock(), GFX_OK);
    ASSERT_EQ(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLESTRIP, 0, 2), GFX_OK);
    ASSERT_EQ(device->endScene(), GFX_OK);

    EXPECT_PRED_FORMAT2(colorNear, pixel(100, 60), 0xFFFF0000u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(240, 60), 0xFF00FF00u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(400, 60), 0xFF0000FFu);
    EXPECT_PRED_FORMAT2(colorNear, pixel(560, 60), 0xFF000000u);
}

// A discard starts a store only as big as what was written; appends far
// beyond it make it bigger, and the vertices written before the growth
// still draw from it.
TEST_F(GlBufferTest, AppendsPastADiscardedStoreKeepWhatCameBefore)
{
    constexpr int32_t CAPACITY = 20'000; // well over the smallest store a discard makes
    constexpr int32_t FAR = CAPACITY - 4;
    const std::unique_ptr<GfxVertexBuffer> buffer = dynamicBufferWithARedQuad(CAPACITY);
    ASSERT_TRUE(buffer);
    void* data = nullptr;
    ASSERT_EQ(buffer->lock(FAR * VERTEX, 4 * VERTEX, &data, GFX_LOCK_NOOVERWRITE), GFX_OK);
    quad(static_cast<TestVertex*>(data), -0.5f, 1.0f, 0.0f, 0.0f, 0xFF00FF00);
    ASSERT_EQ(buffer->unlock(), GFX_OK);
    ASSERT_EQ(device->beginScene(), GFX_OK);
    ASSERT_EQ(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLESTRIP, 0, 2), GFX_OK);
    ASSERT_EQ(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLESTRIP, FAR, 2), GFX_OK);
    ASSERT_EQ(device->endScene(), GFX_OK);
    EXPECT_PRED_FORMAT2(colorNear, pixel(100, 60), 0xFFFF0000u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(240, 60), 0xFF00FF00u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(400, 60), 0xFF000000u);
}

TEST_F(GlBufferTest, StaticBuffersTakePartialLocks)
{
    std::unique_ptr<GfxVertexBuffer> buffer;
    TestVertex vertices[4];
    quad(vertices, -1.0f, 1.0f, 1.0f, -1.0f, 0xFFFF0000);
    ASSERT_EQ(device->createVertexBuffer(sizeof(vertices), GFX_USAGE_WRITEONLY, GFX_POOL_MANAGED, &buffer), GFX_OK);
    void* data = nullptr;
    ASSERT_EQ(buffer->lock(0, 0, &data, 0), GFX_OK);
    std::memcpy(data, vertices, sizeof(vertices));
    ASSERT_EQ(buffer->unlock(), GFX_OK);
    // Only the colour of the last vertex changes: offset into the buffer.
    const int32_t colorOffset = 3 * static_cast<int32_t>(sizeof(TestVertex)) + 12;
    ASSERT_EQ(buffer->lock(colorOffset, 4, &data, 0), GFX_OK);
    const uint32_t green = 0xFF00FF00;
    std::memcpy(data, &green, 4);
    ASSERT_EQ(buffer->unlock(), GFX_OK);
    bind(buffer.get());
    ASSERT_EQ(device->beginScene(), GFX_OK);
    ASSERT_EQ(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLESTRIP, 0, 2), GFX_OK);
    ASSERT_EQ(device->endScene(), GFX_OK);
    EXPECT_PRED_FORMAT2(colorNear, pixel(1, 1), 0xFFFF0000u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(WIDTH - 1, HEIGHT - 1), 0xFF00FF00u);
}

TEST_F(GlBufferTest, IndexedDrawsWithABaseVertexAndTheirLimits)
{
    std::unique_ptr<GfxVertexBuffer> vertices;
    std::unique_ptr<GfxIndexBuffer> indices;
    TestVertex quads[8];
    quad(quads, -1.0f, 1.0f, 0.0f, -1.0f, 0xFFFF0000);
    quad(quads + 4, 0.0f, 1.0f, 1.0f, -1.0f, 0xFF00FF00);
    ASSERT_EQ(device->createVertexBuffer(sizeof(quads), 0, GFX_POOL_MANAGED, &vertices), GFX_OK);
    void* data = nullptr;
    ASSERT_EQ(vertices->lock(0, 0, &data, 0), GFX_OK);
    std::memcpy(data, quads, sizeof(quads));
    ASSERT_EQ(vertices->unlock(), GFX_OK);
    const uint16_t list[6] = {0, 1, 2, 2, 1, 3};
    ASSERT_EQ(device->createIndexBuffer(sizeof(list), GFX_USAGE_WRITEONLY, GFX_FORMAT_INDEX16, GFX_POOL_MANAGED,
                  &indices),
        GFX_OK);
    ASSERT_EQ(indices->lock(0, 0, &data, 0), GFX_OK);
    std::memcpy(data, list, sizeof(list));
    ASSERT_EQ(indices->unlock(), GFX_OK);
    bind(vertices.get());
    ASSERT_EQ(device->setIndices(indices.get()), GFX_OK);
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
    ASSERT_EQ(device->beginScene(), GFX_OK);
    EXPECT_EQ(device->drawIndexedPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 4, 0, 4, 0, 2), GFX_OK);
    // Base vertex 5 would make index 3 read vertex 8, past the buffer: refused, nothing drawn.
    EXPECT_EQ(device->drawIndexedPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 5, 0, 4, 0, 2), GFX_ERR_INVALID_CALL);
    // Zero primitives draw nothing and succeed.
    EXPECT_EQ(device->drawIndexedPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 0, 0, 0, 0), GFX_OK);
    EXPECT_EQ(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 0), GFX_OK);
    ASSERT_EQ(device->endScene(), GFX_OK);
    EXPECT_PRED_FORMAT2(colorNear, pixel(160, 240), 0xFF000000u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(480, 240), 0xFF00FF00u);
}

TEST_F(GlBufferTest, EveryVertexFormatDrawsThroughItsDeclaration)
{
    // Position, then whatever else: a white quad must appear for every layout
    // (colour, when present, set to white; texture coordinates ignored).
    for (int32_t id = 0; id < test::VERTEX_FORMAT_COUNT; ++id) {
        SCOPED_TRACE(id);
        const std::vector<GfxVertexElement> elements = vertexFormatElements(id);
        const int32_t stride = vertexFormatStride(id);
        std::unique_ptr<GfxVertexDeclaration> layout;
        ASSERT_EQ(device->createVertexDeclaration(elements, &layout), GFX_OK);
        std::vector<uint8_t> bytes(static_cast<size_t>(stride) * 4, 0);
        const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        for (int32_t v = 0; v < 4; ++v) {
            uint8_t* vertex = bytes.data() + v * stride;
            const float position[3] = {corners[v][0], corners[v][1], 0.5f};
            std::memcpy(vertex, position, sizeof(position));
            for (const GfxVertexElement& element : elements) {
                if (element.usage == GFX_DECLUSAGE_COLOR) {
                    const uint32_t white = 0xFFFFFFFF;
                    std::memcpy(vertex + element.offset, &white, 4);
                }
            }
        }
        std::unique_ptr<GfxVertexBuffer> buffer;
        ASSERT_EQ(device->createVertexBuffer(static_cast<int32_t>(bytes.size()), 0, GFX_POOL_MANAGED, &buffer), GFX_OK);
        void* data = nullptr;
        ASSERT_EQ(buffer->lock(0, 0, &data, 0), GFX_OK);
        std::memcpy(data, bytes.data(), bytes.size());
        ASSERT_EQ(buffer->unlock(), GFX_OK);
        ASSERT_EQ(device->setVertexDeclaration(layout.get()), GFX_OK);
        ASSERT_EQ(device->setStreamSource(0, buffer.get(), 0, stride), GFX_OK);
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
        ASSERT_EQ(device->beginScene(), GFX_OK);
        ASSERT_EQ(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLESTRIP, 0, 2), GFX_OK);
        ASSERT_EQ(device->endScene(), GFX_OK);
        EXPECT_PRED_FORMAT2(colorNear, pixel(320, 240), 0xFFFFFFFFu);
    }
}

} // namespace
} // namespace kv::test
