// The device's queue of uniform uploads and draws: whatever GL call comes
// next, the queued calls reach GL before it, with the values they had when
// they were queued; a scene's end, a present and a context switch empty it.
#include "platform/gfx/gl/GlCallQueue.h"
#include "platform/gfx/gl/GlReferenceProgram.h"
#include "support/GlTestDevice.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace kv::test {
namespace {

using namespace platform;

constexpr const char* VERTEX_SOURCE = "#version 450\nuniform vec4 values[64];\nuniform ivec4 counts[2];\n"
                                      "void main() { gl_Position = values[0] + values[3] + values[63] + vec4(counts[1]); }\n";
constexpr const char* PIXEL_SOURCE = "#version 450\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";

class GlCallQueueTest : public GlDeviceTest {
protected:
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        program = linkReferenceProgram(VERTEX_SOURCE, PIXEL_SOURCE);
        ASSERT_NE(program, 0u);
        values = glGetUniformLocation(program, "values");
        counts = glGetUniformLocation(program, "counts");
        ASSERT_GE(values, 0);
        ASSERT_GE(counts, 0);
    }
    void TearDown() override
    {
        glDeleteProgram(program);
        GlDeviceTest::TearDown();
    }

    std::array<float, 4> floatsAt(GLint location)
    {
        std::array<float, 4> read {};
        glGetUniformfv(program, location, read.data());
        return read;
    }

    GlCallQueue& queue = GlCallQueue::forThisThread();
    GLuint program = 0;
    GLint values = -1;
    GLint counts = -1;
};

// A query is a GL call like any other: the upload queued before it is made
// first, from a copy of the values taken when it was queued.
TEST_F(GlCallQueueTest, TheNextGlCallMeetsTheQueuedValuesAsTheyWereQueued)
{
    std::array<float, 8> floats {1.0f, 2.0f, 3.0f, 4.0f, -0.0f, 1e-40f, 5.5f, -6.0f};
    std::array<GLint, 4> ints {7, -8, 9, 10};
    queue.uniform(program, values + 2, 2, GlUniformKind::VEC4, floats.data());
    queue.uniform(program, counts + 1, 1, GlUniformKind::IVEC4, ints.data());
    EXPECT_EQ(queue.size(), 2u);
    floats.fill(99.0f);
    ints.fill(99);

    EXPECT_EQ(floatsAt(values + 2), (std::array<float, 4> {1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(queue.size(), 0u);
    const std::array<float, 4> fourth = floatsAt(values + 3);
    EXPECT_TRUE(std::signbit(fourth[0]));
    EXPECT_EQ(fourth[1], 1e-40f);
    EXPECT_EQ(fourth[3], -6.0f);
    std::array<GLint, 4> read {};
    glGetUniformiv(program, counts + 1, read.data());
    EXPECT_EQ(read, (std::array<GLint, 4> {7, -8, 9, 10}));
}

// Two uploads to one place reach it in the order they were queued, an
// upload too big to queue (GL ignores what passes the array's end) too.
TEST_F(GlCallQueueTest, LaterUploadsToOnePlaceWin)
{
    const std::array<float, 4> first {1.0f, 1.0f, 1.0f, 1.0f};
    const std::array<float, 4> second {2.0f, 2.0f, 2.0f, 2.0f};
    queue.uniform(program, values, 1, GlUniformKind::VEC4, first.data());
    queue.uniform(program, values, 1, GlUniformKind::VEC4, second.data());
    queue.settle();
    EXPECT_EQ(floatsAt(values), second);

    const auto tooMany = static_cast<GLsizei>(GlCallQueue::MAX_WORDS / 4 + 1);
    const std::vector<float> third(static_cast<size_t>(tooMany) * 4, 3.0f);
    queue.uniform(program, values, 1, GlUniformKind::VEC4, first.data());
    queue.uniform(program, values, tooMany, GlUniformKind::VEC4, third.data());
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(floatsAt(values), (std::array<float, 4> {3.0f, 3.0f, 3.0f, 3.0f}));
    queue.uniform(program, values, 1, GlUniformKind::VEC4, second.data());
    EXPECT_EQ(floatsAt(values + 63), (std::array<float, 4> {3.0f, 3.0f, 3.0f, 3.0f}));
    EXPECT_EQ(floatsAt(values), second);
}

// A long run settles itself: the queue never holds more than its bound of
// calls or values.
TEST_F(GlCallQueueTest, ALongRunSettlesAtItsBounds)
{
    const std::array<float, 64 * 4> floats {};
    size_t longest = 0;
    for (int32_t call = 0; call < 3 * static_cast<int32_t>(GlCallQueue::MAX_CALLS); ++call) {
        queue.uniform(program, values, 1, GlUniformKind::VEC4, floats.data());
        longest = std::max(longest, queue.size());
    }
    EXPECT_LT(longest, GlCallQueue::MAX_CALLS);
    queue.settle();
    const size_t callsOfMostValues = GlCallQueue::MAX_WORDS / floats.size();
    longest = 0;
    for (size_t call = 0; call < 3 * callsOfMostValues; ++call) {
        queue.uniform(program, values, 64, GlUniformKind::VEC4, floats.data());
        longest = std::max(longest, queue.size());
    }
    EXPECT_LE(longest, callsOfMostValues);
    queue.settle();
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The device's draws wait in the queue until the scene ends or the next GL
// call comes; the frame is then what the draws made in order.
TEST_F(GlCallQueueTest, TheScenesEndAndAPresentSettleTheDraws)
{
    constexpr int32_t VERTEX = sizeof(TestVertex);
    std::unique_ptr<GfxVertexBuffer> buffer;
    ASSERT_EQ(device->createVertexBuffer(8 * VERTEX, GFX_USAGE_WRITEONLY, GFX_POOL_MANAGED, &buffer), GFX_OK);
    void* data = nullptr;
    ASSERT_EQ(buffer->lock(0, 0, &data, 0), GFX_OK);
    // Two clockwise strips: red over the left half of the top, green over its middle.
    const std::array<TestVertex, 8> strips {{{-1.0f, 1.0f, 0.5f, 0xFFFF0000, 0, 0}, {0.0f, 1.0f, 0.5f, 0xFFFF0000, 1, 0},
        {-1.0f, 0.0f, 0.5f, 0xFFFF0000, 0, 1}, {0.0f, 0.0f, 0.5f, 0xFFFF0000, 1, 1},
        {-0.5f, 1.0f, 0.5f, 0xFF00FF00, 0, 0}, {0.5f, 1.0f, 0.5f, 0xFF00FF00, 1, 0},
        {-0.5f, 0.0f, 0.5f, 0xFF00FF00, 0, 1}, {0.5f, 0.0f, 0.5f, 0xFF00FF00, 1, 1}}};
    std::memcpy(data, strips.data(), sizeof(strips));
    ASSERT_EQ(buffer->unlock(), GFX_OK);
    ASSERT_EQ(device->setVertexDeclaration(declaration.get()), GFX_OK);
    ASSERT_EQ(device->setStreamSource(0, buffer.get(), 0, VERTEX), GFX_OK);
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);

    ASSERT_EQ(device->beginScene(), GFX_OK);
    ASSERT_EQ(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLESTRIP, 0, 2), GFX_OK);
    ASSERT_EQ(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLESTRIP, 4, 2), GFX_OK);
    EXPECT_GE(queue.size(), 2u);
    ASSERT_EQ(device->endScene(), GFX_OK);
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(60, 60), 0xFFFF0000u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(250, 60), 0xFF00FF00u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(500, 60), 0xFF000000u);

    // A present shows a frame whose calls were all made, even one queued past the scene's end.
    queue.drawArrays(GL_TRIANGLES, 0, 0);
    EXPECT_EQ(device->present(nullptr), GFX_OK);
    EXPECT_EQ(queue.size(), 0u);
}

} // namespace
} // namespace kv::test
