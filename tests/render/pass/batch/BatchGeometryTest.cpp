// What the primitive batch writes for 2D items and particles: vertex counts,
// packed colours, turned quads and the screen-space mapping of particles.
#include "render/pass/batch/BatchFixture.h"

#include "render/resource/material/Material.h"

#include <cmath>
#include <limits>

namespace kv {
namespace {

using namespace platform;

// Sends hand-made items and particles through the fixture's batch and reads back the vertices it
// wrote, so the expected numbers can be worked out on paper. A test builds its input with item()
// or particle(), hands it to addStillFrameItems or addParticles, and then looks at single vertices
// by index or at the recorded device calls. The batch lives on across the cases of a loop, so
// checks that read from vertex 0 count on each pass having started a new generation there.
class BatchGeometryTest : public test::BatchFixture {
protected:
    StillFrameDrawItem item(float width = 100.0f, float height = 50.0f)
    {
        StillFrameDrawItem result;
        result.width = width;
        result.height = height;
        return result;
    }
    // Direction along x and velocity along y are non-zero and at right angles, so a quad spanned
    // by the two has an area.
    static ParticleRecord particle(bool alive, Vector3 position = {})
    {
        ParticleRecord result;
        result.alive = alive;
        result.position = position;
        result.width = 0.5f;
        result.length = 0.5f;
        result.direction = {1.0f, 0.0f, 0.0f};
        result.velocity = {0.0f, 1.0f, 0.0f};
        return result;
    }

    Material material;
};

TEST_F(BatchGeometryTest, AnItemWritesOneQuadPerFrameRectangle)
{
    // Three rectangles give 3 * 6 = 18 vertices. An empty list and a null pointer both fall back
    // to one quad for the whole item, 6 vertices.
    const std::vector<StillFrameItemImage> threeFrames(3);
    const std::vector<StillFrameItemImage> noFrames;
    struct Case {
        const std::vector<StillFrameItemImage>* frames;
        int32_t vertices;
    };
    for (const Case& c : {Case {&threeFrames, 18}, Case {&noFrames, 6}, Case {nullptr, 6}}) {
        StillFrameDrawList list(1, item());
        list[0].frames = c.frames;
        batch.addStillFrameItems(list);
        // The call consumes the list, so it has to be filled again before the next one.
        EXPECT_TRUE(list.empty());
        // There is no reset between the cases: 6 after the 18 of the first pass shows that the
        // count restarts and does not run on to 24.
        EXPECT_EQ(batch.written(), c.vertices);
        EXPECT_EQ(calls({"drawPrimitive"}), std::vector<std::string> {
            "drawPrimitive(4, 0, " + std::to_string(c.vertices / 3) + ")"});
    }
}

TEST_F(BatchGeometryTest, ColoursArePackedWithinZeroAndOne)
{
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::array<float, 3> colour;
        float alpha;
        uint32_t packed;
    };
    // The packed order is alpha, red, green, blue. Fractions are cut, not rounded: 0.5 * 255 =
    // 127.5 gives 0x7F and 0.25 * 255 = 63.75 gives 0x3F. Values outside 0..1 are limited first,
    // and a NaN ends up as 0.
    const Case cases[] = {
        {{1.0f, 0.5f, 0.0f}, 2.0f, 0xFFFF7F00u},
        {{0.5f, 0.5f, 0.5f}, 0.5f, 0x7F7F7F7Fu},
        {{-0.5f, 2.0f, 0.25f}, -1.0f, 0x0000FF3Fu},
        {{notANumber, 1.0f, 1.0f}, notANumber, 0x0000FFFFu},
    };
    for (const Case& c : cases) {
        StillFrameDrawList list(1, item());
        list[0].colour = c.colour;
        list[0].alpha = c.alpha;
        batch.addStillFrameItems(list);
        for (int32_t vertex = 0; vertex < 6; ++vertex)
            EXPECT_EQ(vertexColour(vertex), c.packed) << std::hex << c.packed << " vertex " << vertex;
    }
}

TEST_F(BatchGeometryTest, AnItemTurnsAboutItsPivot)
{
    // Half a turn maps the top-left corner through the pivot onto its mirror
    // image: twice the pivot, whatever the sense of rotation.
    struct Case {
        float angle;
        float pivotX;
        float pivotY;
        std::array<float, 3> topLeft;
    };
    // The pivot is an offset from the item's centre, here (10 + 50, 20 + 25) = (60, 45). With
    // pivot (10, -5) the turn is about (70, 40), so the corner (10, 20) lands on (140 - 10, 80 -
    // 20) = (130, 60).
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, {10.0f, 20.0f, 0.0f}},
        {180.0f, 0.0f, 0.0f, {110.0f, 70.0f, 0.0f}},
        {180.0f, 10.0f, -5.0f, {130.0f, 60.0f, 0.0f}},
        {360.0f, 10.0f, -5.0f, {10.0f, 20.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        StillFrameDrawList list(1, item());
        list[0].x = 10.0f;
        list[0].y = 20.0f;
        list[0].angle = c.angle;
        list[0].pivotX = c.pivotX;
        list[0].pivotY = c.pivotY;
        batch.addStillFrameItems(list);
        const std::array<float, 3> topLeft = vertexPosition(0);
        // The sine of a half turn is not exactly zero in floating point, hence the tolerance.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(topLeft[axis], c.topLeft[axis], 1e-3f) << "angle " << c.angle << " axis " << axis;
    }
}

TEST_F(BatchGeometryTest, AFrameRectangleMapsItsCornersAndTextureCoordinates)
{
    // The first four values are corners in units of the item's size, measured from its centre; the
    // last four are the texture coordinates of those corners. This frame covers the upper left
    // quarter of the item.
    const std::vector<StillFrameItemImage> frames {{-0.5f, -0.5f, 0.0f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f}};
    StillFrameDrawList list(1, item(200.0f, 100.0f));
    list[0].frames = &frames;
    batch.addStillFrameItems(list);
    // Vertex 5 is the far corner (1, 1) of the frame: the centre of the item.
    EXPECT_EQ(vertexPosition(5), (std::array<float, 3> {100.0f, 50.0f, 0.0f}));
    const std::vector<uint8_t> far = vertexBytes(5);
    // Has to stop the test on a mismatch, because the copy below reads at a fixed offset into
    // these bytes.
    ASSERT_EQ(far.size(), static_cast<size_t>(DXPrimitiveBatch::STRIDE));
    float uv[2];
    std::memcpy(uv, far.data() + 28, 8);
    EXPECT_FLOAT_EQ(uv[0], 0.75f);
    EXPECT_FLOAT_EQ(uv[1], 1.0f);
}

TEST_F(BatchGeometryTest, ALayerWithoutAliveParticlesAppendsNothing)
{
    // The buffer is made on the first real append, so a layer of dead particles must not cause an
    // allocation either.
    const std::vector<ParticleRecord> dead(4, particle(false));
    EXPECT_FALSE(batch.addParticles(dead, PARTICLE_FACING_DIRECTION, &material, false));
    EXPECT_EQ(batch.written(), 0);
    EXPECT_FALSE(batch.buffer().allocated());
}

TEST_F(BatchGeometryTest, ScreenSpaceParticlesLandOnTheVirtualScreen)
{
    // The dead particle comes first, to show that it is skipped and leaves no gap before the live
    // one's six vertices.
    const std::vector<ParticleRecord> particles {particle(false), particle(true, {2.0f, 3.0f, 7.0f})};
    EXPECT_TRUE(batch.addParticles(particles, PARTICLE_FACING_DIRECTION, &material, true));
    EXPECT_EQ(batch.written(), 6);
    // The six corners lie around (200, 468): one unit is 100 pixels, y up from the bottom.
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (int32_t vertex = 0; vertex < 6; ++vertex) {
        const std::array<float, 3> position = vertexPosition(vertex);
        // The particle's z of 7 is dropped; on the virtual screen depth is 0.
        EXPECT_EQ(position[2], 0.0f);
        sumX += position[0];
        sumY += position[1];
    }
    // The two corners that both triangles share lie opposite each other, so counting them twice
    // leaves the mean at the centre.
    EXPECT_NEAR(sumX / 6.0f, 200.0f, 1e-3f);
    EXPECT_NEAR(sumY / 6.0f, 468.0f, 1e-3f);
}

TEST_F(BatchGeometryTest, SwitchingBetweenScreenAndWorldParticlesStartsANewGeneration)
{
    const std::vector<ParticleRecord> particles {particle(true)};
    ASSERT_TRUE(batch.addParticles(particles, PARTICLE_FACING_DIRECTION, &material, false));
    ASSERT_TRUE(batch.addParticles(particles, PARTICLE_FACING_DIRECTION, &material, false));
    EXPECT_EQ(batch.written(), 12);
    // Empties the call log, so that what follows holds just the calls of the switch.
    calls();
    // Particles and material are the same as before. The screen-space argument alone has to force
    // the draw of the 12 pending vertices, which are 4 triangles.
    ASSERT_TRUE(batch.addParticles(particles, PARTICLE_FACING_DIRECTION, &material, true));
    const std::vector<std::string> sent = calls({"drawPrimitive", "lock"});
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "drawPrimitive(4, 0, 4)");
    // Takes the text after the last space, which is the flags argument of the lock; buffer id and
    // byte range are left out of the comparison.
    EXPECT_EQ(sent[1].substr(sent[1].rfind(' ') + 1), "8192)");
    EXPECT_EQ(batch.written(), 6);
    EXPECT_NE(batch.flags() & DXPrimitiveBatch::FLAG_SCREEN_PARTICLES, 0u);
}

TEST_F(BatchGeometryTest, EveryOrientationGivesAFiniteQuadOfTheParticlesSize)
{
    shaderCore.globals().viewInverse = GfxMatrix::identity();
    shaderCore.globals().viewInverse.at(3, 2) = -10.0f; // the eye ten units back
    ParticleRecord moving = particle(true, {0.0f, 0.0f, 0.0f});
    moving.velocity = {0.0f, 2.0f, 0.0f};
    moving.direction = {1.0f, 0.0f, 0.0f};
    // Relies on the modes being consecutive numbers from the first to the last one named here; a
    // mode added outside that range would not be covered.
    for (int32_t mode = PARTICLE_FACING_DIRECTION; mode <= PARTICLE_FLAT; ++mode) {
        SCOPED_TRACE(mode);
        (void)batch.reset();
        ASSERT_TRUE(batch.addParticles({moving}, mode, &material, false));
        // Corners 0 and 3 are opposite: -A-B and +A+B.
        const std::array<float, 3> a = vertexPosition(0);
        const std::array<float, 3> b = vertexPosition(3);
        const float diagonal = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
        EXPECT_TRUE(std::isfinite(diagonal));
        // The range is loose because the modes differ in how they span the quad. It catches one
        // that collapses or blows up, not a slightly wrong size.
        EXPECT_GT(diagonal, 0.5f);
        EXPECT_LT(diagonal, 4.0f);
    }
}

} // namespace
} // namespace kv
