// The sky dome on a null device: its shape from the settings, the clamps
// that keep it drawable, and its buffers' life (made, dropped, made again by
// the next draw).
#include "render/device/VideoFixture.h"
#include "render/pass/batch/BatchFixture.h"
#include "render/pass/sky/SkyDome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace kv {
namespace {

using namespace platform;

// Checks a sky dome in three places: the vertices it keeps in memory, the buffers it makes on a
// null device, and the warnings it logs. build() computes the vertices from the settings and has
// to come before allocate(), which copies them to the device and fills the triangle list.
// release() drops only the device's side, and draw() allocates again when the buffers are missing.
// The fixture passes itself to draw(), while the null device counts calls and can be told to fail
// some of them.
class SkyDomeTest : public test::BatchFixture {
protected:
    // The triangle list read back from the device buffer.
    std::vector<uint16_t> deviceIndices()
    {
        GfxIndexBuffer* buffer = dome.indices().buffer();
        void* data = nullptr;
        // Without a buffer, or when the lock fails, the list comes back empty, so callers check
        // its size before they read elements.
        if (!buffer || buffer->lock(0, 0, &data, GFX_LOCK_READONLY) != GFX_OK)
            return {};
        const auto* first = static_cast<const uint16_t*>(data);
        // Copied while the buffer is locked, as the pointer must not be used after unlock().
        std::vector<uint16_t> indices(first, first + dome.indices().indexCount());
        (void)buffer->unlock();
        return indices;
    }

    SkyDome dome;
};

double horizontalDistance(const Vector3& position)
{
    // Height is along y, so it is left out.
    return std::hypot(position.x, position.z);
}

TEST_F(SkyDomeTest, TheDefaultDomeHasItsRimAtTheGroundAndItsTopAboveTheEye)
{
    ASSERT_TRUE(dome.build());
    // 30 rings of 20 columns make 600 vertices. Between them lie 29 x 19 quads of two triangles
    // each: 1102.
    EXPECT_EQ(dome.vertexCount(), 600);
    EXPECT_EQ(dome.triangleCount(), 1102);
    ASSERT_EQ(dome.stream().count(), 600);
    const int32_t w = 20;
    for (int32_t j = 0; j < w; ++j) {
        SCOPED_TRACE(j);
        const Vertex_KvMS_D& rim = dome.stream()[j];
        EXPECT_NEAR(rim.position.y, 0.0f, 1e-3f);
        // The dome is the cap of a sphere with radius 2000 and height 200, so its rim has the
        // radius sqrt(2000² - 1800²) = sqrt(760000), about 871.78.
        EXPECT_NEAR(horizontalDistance(rim.position), 871.78, 0.01);
        // Vertices are stored ring by ring from the rim up, so ring 29 starts at 580. All 20 of
        // its vertices meet in one point.
        const Vertex_KvMS_D& top = dome.stream()[29 * w + j];
        EXPECT_NEAR(top.position.x, 0.0f, 1e-3f);
        EXPECT_NEAR(top.position.y, 200.0f, 1e-3f);
        EXPECT_NEAR(top.position.z, 0.0f, 1e-3f);
        EXPECT_NEAR(top.texCoord0.u, 0.0f, 1e-6f);
        EXPECT_NEAR(top.texCoord0.v, 0.0f, 1e-6f);
    }
    // Each ring closes on itself: the last column stands on the first.
    for (int32_t i = 0; i < 30; ++i) {
        const Vector3& first = dome.stream()[i * w].position;
        const Vector3& last = dome.stream()[i * w + w - 1].position;
        EXPECT_NEAR(first.x, last.x, 1e-3f) << i;
        EXPECT_NEAR(first.y, last.y, 1e-3f) << i;
        EXPECT_NEAR(first.z, last.z, 1e-3f) << i;
    }
}

TEST_F(SkyDomeTest, TheTextureAngleStraysFromTheColumnByAtMostTheNoise)
{
    const struct {
        float noise;
        double most; // of the angle between texture coordinate and column
    } cases[] = {
        {0.0f, 1e-5},
        {0.1f, 0.1 * 2.0 * std::numbers::pi / 19.0 + 1e-5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.noise);
        SkySettings settings;
        settings.noise = c.noise;
        dome.setSettings(settings);
        ASSERT_TRUE(dome.build());
        double widest = 0.0;
        // The top ring is a single point with no direction.
        for (int32_t index = 0; index < 29 * 20; ++index) {
            const Vertex_KvMS_D& vertex = dome.stream()[index];
            const double column = std::atan2(vertex.position.x, vertex.position.z);
            const double texture = std::atan2(vertex.texCoord0.u, vertex.texCoord0.v);
            // The remainder brings the difference into -pi..pi. Without it, angles of 3.1 and
            // -3.1, which nearly coincide, would count as 6.2 apart.
            widest = std::max(widest, std::abs(std::remainder(texture - column, 2.0 * std::numbers::pi)));
        }
        EXPECT_LE(widest, c.most);
        if (c.noise > 0.0f) {
            EXPECT_GT(widest, 0.0) << "the jitter shows";
        }
    }
}

TEST_F(SkyDomeTest, SegmentCountsAreClampedToADrawableDomeWithAWarning)
{
    const struct {
        const char* ini;
        int32_t h;
        int32_t w;
        // The messages in the order they are logged. The columns are clamped first, because the
        // limit for the rings depends on them: the product must stay below 65536. With 20 columns
        // that allows 3276 rings, with 2 columns 32767, and with 300 columns 218, as 219 x 300 =
        // 65700 is too many. The height may reach twice the radius, so a radius of 50 limits it to
        // 100.
        std::vector<std::string> warnings;
    } cases[] = {
        {"", 30, 20, {}},
        {"[sky]\nhSegments =\nwSegments = 12abc\n", 30, 12, {}},
        {"[sky]\nhSegments = 1\n", 2, 20, {"Sky setting hSegments = 1 is out of 2..3276; 2 is used"}},
        {"[sky]\nwSegments = 1\n", 30, 2, {"Sky setting wSegments = 1 is out of 2..32767; 2 is used"}},
        {"[sky]\nhSegments = -4\nwSegments = 0\n", 2, 2,
            {"Sky setting wSegments = 0 is out of 2..32767; 2 is used",
                "Sky setting hSegments = -4 is out of 2..32767; 2 is used"}},
        {"[sky]\nhSegments = 300\nwSegments = 300\n", 218, 300,
            {"Sky setting hSegments = 300 is out of 2..218; 218 is used"}},
        {"[sky]\nhSegments = 2\nwSegments = 99999999999\n", 2, 32767,
            {"Sky setting wSegments = 2147483647 is out of 2..32767; 32767 is used"}},
        // Sizes that would leave the rim's angle no number.
        {"[sky]\nradius = -5\n", 30, 20, {"Sky setting radius = -5 is out of 0..3.40282e+38; 2000 is used"}},
        {"[sky]\nradius = 50\nheight = 300\n", 30, 20, {"Sky setting height = 300 is out of 0..100; 100 is used"}},
        {"[sky]\nheight = 0\nnoise = 1000000000000000000000000000000000000000\n", 30, 20,
            {"Sky setting height = 0 is out of 0..4000; 200 is used",
                "Sky settings eyeHeight = 200 and noise = inf must be numbers; 200 and 0.1 are used"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        log->clear();
        // The same dome is read again for each case, and a key that is left out returns to its
        // default: after the row with 2 rings, the next expects 30 again.
        dome.readSkySettings(test::iniFrom(c.ini));
        EXPECT_EQ(dome.settings().hSegments, c.h);
        EXPECT_EQ(dome.settings().wSegments, c.w);
        std::vector<std::string> warnings;
        for (int32_t record = 0; record < log->recordCount(); ++record)
            warnings.push_back(log->record(record).text);
        EXPECT_EQ(warnings, c.warnings);
        // Whatever was asked, the dome builds, fits its 16-bit indices and draws.
        ASSERT_TRUE(dome.build());
        EXPECT_LE(dome.vertexCount(), SkySettings::MAX_VERTICES);
        // No allocate() before this: the draw itself has to provide buffers that match the dome
        // just built, which the index count below confirms.
        EXPECT_TRUE(dome.draw(*this, 1.0));
        const std::vector<uint16_t> indices = deviceIndices();
        // Must be an ASSERT: max_element on an empty list would give an iterator that cannot be
        // read.
        ASSERT_EQ(static_cast<int32_t>(indices.size()), dome.triangleCount() * 3);
        EXPECT_LT(*std::max_element(indices.begin(), indices.end()), dome.vertexCount());
        EXPECT_TRUE(std::isfinite(dome.settings().radius) && std::isfinite(dome.settings().height));
    }
}

TEST_F(SkyDomeTest, BuffersAreMadeDroppedAndMadeAgainByTheNextDraw)
{
    ASSERT_TRUE(dome.build());
    ASSERT_TRUE(dome.allocate(null.buffers()));
    EXPECT_TRUE(dome.allocated());
    EXPECT_TRUE(dome.stream().gpuAllocated());
    const std::vector<uint16_t> indices = deviceIndices();
    ASSERT_EQ(indices.size(), 1102u * 3u);
    // Ring 0 column 0 to ring 1: two triangles of the quad, then the next quad.
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 9),
        (std::vector<uint16_t> {0, 1, 20, 20, 1, 21, 1, 2, 21}));
    EXPECT_TRUE(dome.allocate(null.buffers())) << "already allocated";
    // Still one of each after two calls, so the second allocate() made nothing new.
    EXPECT_EQ(null.calls().count("createVertexBuffer"), 1);
    EXPECT_EQ(null.calls().count("createIndexBuffer"), 1);

    dome.release();
    EXPECT_FALSE(dome.allocated());
    EXPECT_FALSE(dome.stream().gpuAllocated());
    EXPECT_FALSE(dome.indices().allocated());
    EXPECT_EQ(dome.stream().count(), 600) << "the vertices stay for the next allocation";

    // Forgets the creations counted above, so the counts below belong to the draw alone.
    null.calls().clear();
    EXPECT_TRUE(dome.draw(*this, 12.5));
    EXPECT_TRUE(dome.allocated());
    EXPECT_EQ(dome.lastDrawTime(), 12.5);
    EXPECT_EQ(null.calls().count("createVertexBuffer"), 1);
    EXPECT_EQ(null.calls().count("createIndexBuffer"), 1);
    EXPECT_EQ(null.calls().texts({"drawIndexedPrimitive"}),
        std::vector<std::string> {"drawIndexedPrimitive(4, 0, 0, 600, 0, 1102)"});

    // Buffers made again may stand where the released ones stood: they are
    // bound anew all the same, or the device would refuse the draw.
    dome.release();
    null.calls().clear();
    EXPECT_TRUE(dome.draw(*this, 13.0));
    EXPECT_EQ(null.calls().count("setIndices"), 1);
    EXPECT_EQ(null.calls().count("setStreamSource"), 1);
}

TEST_F(SkyDomeTest, WithoutADeviceNothingIsMade)
{
    EXPECT_FALSE(dome.allocate(null.buffers())) << "nothing built yet";
    EXPECT_EQ(log->lastText(), "Cannot create sky vertex buffer");
    ASSERT_TRUE(dome.build());
    // The dome is built by now, so this refusal comes from the empty device.
    EXPECT_FALSE(dome.allocate(BufferDevice {}));
    hasDevice = false;
    EXPECT_FALSE(dome.draw(*this, 1.0));
    EXPECT_FALSE(dome.allocated());
    // Counted over the whole test: neither the refused allocations nor the draw got as far as
    // creating a buffer.
    EXPECT_EQ(null.calls().count("createVertexBuffer"), 0);
    EXPECT_EQ(null.calls().count("drawIndexedPrimitive"), 0);
}

TEST_F(SkyDomeTest, ABufferThatCannotBeMadeIsReportedAndTriedAgainAtTheNextDraw)
{
    const struct {
        const char* call;
        // For the lock case this is 1: the vertex buffer's lock passes and the next one, for the
        // triangle list, fails.
        int32_t after; // calls of that name that succeed first
        const char* message;
    } cases[] = {
        {"createVertexBuffer", 0, "Cannot create sky vertex buffer"},
        {"createIndexBuffer", 0, "Cannot allocate sky index buffer"},
        // The vertex upload locks first; the index buffer's lock fails.
        {"lock", 1, "Cannot lock sky sphere index buffer"},
    };
    ASSERT_TRUE(dome.build());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Drops the buffers left by the previous case's successful draw. With them in place the
        // draw would create and lock nothing, and the planned failure would not occur.
        dome.release();
        null.script().failAfter(c.call, c.after, GFX_ERR_OUT_OF_VIDEO_MEMORY, 100);
        EXPECT_FALSE(dome.draw(*this, 1.0));
        EXPECT_EQ(log->lastText(), c.message);
        // Holds for the lock case too, where both buffers had been created before the failure.
        EXPECT_FALSE(dome.allocated());
        // Ends the planned failures; otherwise the draw below could fail in the same way.
        null.script().clear(c.call);
        null.calls().clear();
        EXPECT_TRUE(dome.draw(*this, 2.0));
        // A triangle list left unfilled is never drawn as if it were filled.
        const std::vector<uint16_t> indices = deviceIndices();
        ASSERT_EQ(indices.size(), 1102u * 3u);
        // The last triangle ends on the last vertex, 30 x 20 - 1, so the list was filled to its
        // end.
        EXPECT_EQ(indices.back(), 599);
        EXPECT_EQ(null.calls().count("drawIndexedPrimitive"), 1);
    }
}

} // namespace
} // namespace kv
