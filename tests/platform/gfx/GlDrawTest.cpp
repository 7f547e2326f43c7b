// Pixels of the GL device: clears, orientation, the half-pixel rule, culling,
// depth, blending, alpha test and clip planes.
#include "support/GlTestDevice.h"

namespace kv::test {
namespace {

using namespace platform;

using GlDrawTest = GlDeviceTest;

// Clears three times, with the full target, a smaller viewport and a rectangle that sticks out of
// that viewport, then probes both sides of the borders.
TEST_F(GlDrawTest, ClearTouchesOnlyTheViewport)
{
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFFFF0000, 1.0f, 0), GFX_OK);
    // The viewport is given as x, y, width and height, so it covers columns 160 to 479 and rows
    // 120 to 359.
    ASSERT_EQ(device->setViewport({160, 120, 320, 240, 0.0f, 1.0f}), GFX_OK);
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF00FF00, 1.0f, 0), GFX_OK);
    const GfxRect inside {0, 0, 200, 200}; // cut to the viewport: 160..200 x 120..200
    ASSERT_EQ(device->clear(1, &inside, GFX_CLEAR_TARGET, 0xFF0000FF, 1.0f, 0), GFX_OK);

    struct Probe {
        int32_t x;
        int32_t y;
        uint32_t color;
    };
    // Several probes sit next to each other across a border: column 479 is green and 480 red,
    // column 199 is blue and 200 green. An edge off by one pixel would fail.
    const Probe probes[] = {
        {10, 10, 0xFFFF0000}, {159, 240, 0xFFFF0000}, {160, 240, 0xFF00FF00}, {479, 359, 0xFF00FF00},
        {480, 359, 0xFFFF0000}, {320, 360, 0xFFFF0000}, {160, 120, 0xFF0000FF}, {199, 199, 0xFF0000FF},
        {200, 199, 0xFF00FF00}, {159, 119, 0xFFFF0000},
    };
    for (const Probe& probe : probes) {
        EXPECT_PRED_FORMAT2(colorNear, pixel(probe.x, probe.y), probe.color) << probe.x << "," << probe.y;
    }
}

TEST_F(GlDrawTest, ClearIgnoresWriteMasksAndKeepsThem)
{
    // With only alpha writable, a clear that obeyed the mask would leave the colour channels as
    // they were.
    ASSERT_EQ(device->setRenderState(GFX_RS_COLORWRITEENABLE, GFX_COLORWRITE_ALPHA), GFX_OK);
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0x80336699, 1.0f, 0), GFX_OK);
    EXPECT_PRED_FORMAT2(colorNear, pixel(5, 5), 0x80336699u);
    drawQuad(-1, 1, 1, -1, 0.5f, 0xFFFFFFFF); // only alpha may change
    EXPECT_PRED_FORMAT2(colorNear, pixel(5, 5), 0xFF336699u);
}

// Direct3D 9 puts the centre of pixel 10 at x = 10, while OpenGL puts it at 10.5. The quad's edges
// lie halfway between centres, so a shift of half a pixel is the difference under test and
// rounding does not decide the outcome.
TEST_F(GlDrawTest, RowZeroIsTheTopAndPixelCentresSitOnWholeCoordinates)
{
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
    // Screen x from 9.5 to 19.5 covers the centres of columns 10 to 19;
    // screen y from -0.5 to 9.5 covers rows 0 to 9.
    auto ndcX = [](float x) { return 2.0f * x / WIDTH - 1.0f; };
    // Clip space y points up and screen y down, so the sign is turned: screen row 0 becomes 1 and
    // HEIGHT becomes -1.
    auto ndcY = [](float y) { return 1.0f - 2.0f * y / HEIGHT; };
    drawQuad(ndcX(9.5f), ndcY(-0.5f), ndcX(19.5f), ndcY(9.5f), 0.5f, 0xFFFFFFFF);
    EXPECT_PRED_FORMAT2(colorNear, pixel(10, 0), 0xFFFFFFFFu);
    EXPECT_PRED_FORMAT2(colorNear, pixel(19, 9), 0xFFFFFFFFu);
    EXPECT_PRED_FORMAT2(colorNear, pixel(9, 5), 0xFF000000u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(20, 5), 0xFF000000u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(15, 10), 0xFF000000u);
    // An image stored upside down would show the quad in this bottom row.
    EXPECT_PRED_FORMAT2(colorNear, pixel(15, HEIGHT - 1), 0xFF000000u);
}

TEST_F(GlDrawTest, CullModesKeepClockwiseFrontFaces)
{
    // One triangle on each half: left clockwise on screen, right counter-clockwise.
    const TestVertex clockwise[] = {
        {-1.0f, 1.0f, 0.5f, 0xFFFFFFFF, 0, 0}, {-0.1f, 1.0f, 0.5f, 0xFFFFFFFF, 0, 0},
        {-1.0f, -1.0f, 0.5f, 0xFFFFFFFF, 0, 0},
    };
    // Goes from the top left corner down and then to the top right, which is the reverse of the
    // other triangle's turn.
    const TestVertex counterClockwise[] = {
        {0.1f, 1.0f, 0.5f, 0xFFFFFFFF, 0, 0}, {0.1f, -1.0f, 0.5f, 0xFFFFFFFF, 0, 0},
        {1.0f, 1.0f, 0.5f, 0xFFFFFFFF, 0, 0},
    };
    struct Case {
        uint32_t cull;
        bool clockwiseDrawn;
        bool counterClockwiseDrawn;
    };
    // The mode names the winding that is thrown away, so CCW keeps the clockwise triangle and CW
    // the other.
    const Case cases[] = {{GFX_CULL_CCW, true, false}, {GFX_CULL_CW, false, true}, {GFX_CULL_NONE, true, true}};
    for (const Case& c : cases) {
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
        ASSERT_EQ(device->setRenderState(GFX_RS_CULLMODE, c.cull), GFX_OK);
        drawVertices(clockwise, 3, GFX_PRIMITIVE_TRIANGLELIST, 1);
        drawVertices(counterClockwise, 3, GFX_PRIMITIVE_TRIANGLELIST, 1);
        EXPECT_PRED_FORMAT2(colorNear, pixel(40, 60), c.clockwiseDrawn ? 0xFFFFFFFFu : 0xFF000000u) << c.cull;
        EXPECT_PRED_FORMAT2(colorNear, pixel(400, 30), c.counterClockwiseDrawn ? 0xFFFFFFFFu : 0xFF000000u)
            << c.cull;
    }
}

TEST_F(GlDrawTest, DepthTestComparesAgainstTheClearedDepth)
{
    struct Case {
        uint32_t func;
        float z;
        bool drawn;
    };
    const Case cases[] = {
        {GFX_CMP_LESSEQUAL, 0.4f, true}, {GFX_CMP_LESSEQUAL, 0.6f, false}, {GFX_CMP_GREATER, 0.6f, true},
        {GFX_CMP_GREATER, 0.4f, false}, {GFX_CMP_EQUAL, 0.5f, true}, {GFX_CMP_NEVER, 0.1f, false},
        {GFX_CMP_ALWAYS, 0.9f, true},
    };
    ASSERT_EQ(device->setRenderState(GFX_RS_ZENABLE, GFX_ZB_TRUE), GFX_OK);
    for (const Case& c : cases) {
        // Depth is cleared again for each case because a quad that passes may write its own depth,
        // which would spoil the 0.5 the next case compares with.
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 0.5f, 0), GFX_OK);
        ASSERT_EQ(device->setRenderState(GFX_RS_ZFUNC, c.func), GFX_OK);
        drawQuad(-1, 1, 1, -1, c.z, 0xFF00FF00);
        EXPECT_PRED_FORMAT2(colorNear, pixel(320, 240), c.drawn ? 0xFF00FF00u : 0xFF000000u)
            << "func " << c.func << " z " << c.z;
    }
    // With the test off, nothing is compared; with writes off, the depth stays.
    ASSERT_EQ(device->setRenderState(GFX_RS_ZFUNC, GFX_CMP_LESS), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_ZWRITEENABLE, 0), GFX_OK);
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 0.5f, 0), GFX_OK);
    // Had this quad stored its depth of 0.3, the next one at 0.4 would fail LESS and the pixel
    // would stay blue.
    drawQuad(-1, 1, 1, -1, 0.3f, 0xFF0000FF);
    drawQuad(-1, 1, 1, -1, 0.4f, 0xFFFF0000); // passes against 0.5: the first quad wrote no depth
    EXPECT_PRED_FORMAT2(colorNear, pixel(320, 240), 0xFFFF0000u);
}

// Blends one quad over a known colour for each pair of factors and operation, alpha included. For
// source alpha over, red is 0xFF * 0.5 + 0x40 * 0.5, about 0xA0. Reverse subtract takes the source
// from the destination: 0x40 - 0x10 = 0x30. Maximum ignores the factors.
TEST_F(GlDrawTest, BlendModes)
{
    // The source and destination fields are blend factors, not colours; the drawn and expected
    // fields are colours with alpha in the top byte. The case with BOTHSRCALPHA overrides its ZERO
    // destination factor: red is 0xFF * 0.25 + 0x40 * 0.75, about 0x70.
    struct Case {
        const char* what;
        uint32_t source;
        uint32_t destination;
        uint32_t op;
        uint32_t drawn;
        uint32_t expected;
    };
    // Destination is 0x80402010 (alpha 0x80) everywhere.
    const Case cases[] = {
        {"source alpha over", GFX_BLEND_SRCALPHA, GFX_BLEND_INVSRCALPHA, GFX_BLENDOP_ADD, 0x80FF0000, 0x80A0100Au},
        {"additive", GFX_BLEND_ONE, GFX_BLEND_ONE, GFX_BLENDOP_ADD, 0x10102030, 0x90504040u},
        {"modulate", GFX_BLEND_ZERO, GFX_BLEND_SRCCOLOR, GFX_BLENDOP_ADD, 0xFF808080, 0x80201008u},
        {"destination alpha", GFX_BLEND_DESTALPHA, GFX_BLEND_ZERO, GFX_BLENDOP_ADD, 0xFFFFFFFF, 0x80808080u},
        {"reverse subtract", GFX_BLEND_ONE, GFX_BLEND_ONE, GFX_BLENDOP_REVSUBTRACT, 0x00101010, 0x80301000u},
        {"both source alpha", GFX_BLEND_BOTHSRCALPHA, GFX_BLEND_ZERO, GFX_BLENDOP_ADD, 0x40FFFFFF, 0x7070584Cu},
        {"maximum", GFX_BLEND_ONE, GFX_BLEND_ONE, GFX_BLENDOP_MAX, 0x00FF0000, 0x80FF2010u},
    };
    ASSERT_EQ(device->setRenderState(GFX_RS_ALPHABLENDENABLE, 1), GFX_OK);
    for (const Case& c : cases) {
        // Restores the destination, since the previous case has blended into it.
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0x80402010, 1.0f, 0), GFX_OK);
        ASSERT_EQ(device->setRenderState(GFX_RS_SRCBLEND, c.source), GFX_OK);
        ASSERT_EQ(device->setRenderState(GFX_RS_DESTBLEND, c.destination), GFX_OK);
        ASSERT_EQ(device->setRenderState(GFX_RS_BLENDOP, c.op), GFX_OK);
        drawQuad(-1, 1, 1, -1, 0.5f, c.drawn);
        EXPECT_PRED_FORMAT2(colorNear, pixel(320, 240), c.expected) << c.what;
    }
    // The blend factor stands in for a constant colour.
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_BLENDOP, GFX_BLENDOP_ADD), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_SRCBLEND, GFX_BLEND_BLENDFACTOR), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_DESTBLEND, GFX_BLEND_ZERO), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_BLENDFACTOR, 0xFF408000), GFX_OK);
    // White times the factor, with the destination multiplied by zero, leaves the factor itself as
    // the result.
    drawQuad(-1, 1, 1, -1, 0.5f, 0xFFFFFFFF);
    EXPECT_PRED_FORMAT2(colorNear, pixel(320, 240), 0xFF408000u);
}

// The back buffer format has no alpha, and the clear asks for alpha 0. The quad is multiplied by
// destination alpha, so it keeps its colour if that reads as one and would turn black if the
// cleared zero were used.
TEST_F(GlDrawTest, DestinationAlphaOfAnOpaqueBackBufferIsOne)
{
    ASSERT_TRUE(makeDevice(backBuffer(WIDTH, HEIGHT, GFX_FORMAT_X8R8G8B8)));
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0x00000000, 1.0f, 0), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_ALPHABLENDENABLE, 1), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_SRCBLEND, GFX_BLEND_DESTALPHA), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_DESTBLEND, GFX_BLEND_ZERO), GFX_OK);
    drawQuad(-1, 1, 1, -1, 0.5f, 0xFF336699);
    EXPECT_PRED_FORMAT2(rgbNear, pixel(320, 240), 0xFF336699u);
}

TEST_F(GlDrawTest, AlphaTestAgainstTheReference)
{
    struct Case {
        uint32_t func;
        uint32_t alpha;
        bool drawn;
    };
    // The fragment's alpha stands on the left of the comparison and the reference 0x80 on the
    // right. The values 0x7F and 0x81 are its direct neighbours, so GREATER is tested right at its
    // limit.
    const Case cases[] = {
        {GFX_CMP_GREATER, 0x7F, false}, {GFX_CMP_GREATER, 0x81, true}, {GFX_CMP_GREATEREQUAL, 0x80, true},
        {GFX_CMP_LESS, 0x80, false}, {GFX_CMP_EQUAL, 0x80, true}, {GFX_CMP_NOTEQUAL, 0x80, false},
        {GFX_CMP_NEVER, 0xFF, false},
    };
    ASSERT_EQ(device->setRenderState(GFX_RS_ALPHATESTENABLE, 1), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_ALPHAREF, 0x80), GFX_OK);
    for (const Case& c : cases) {
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
        ASSERT_EQ(device->setRenderState(GFX_RS_ALPHAFUNC, c.func), GFX_OK);
        // Moves the alpha into the top byte over white: 0x7F gives 0x7FFFFFFF.
        drawQuad(-1, 1, 1, -1, 0.5f, (c.alpha << 24) | 0x00FFFFFFu);
        EXPECT_PRED_FORMAT2(rgbNear, pixel(320, 240), c.drawn ? 0xFFFFFFFFu : 0xFF000000u)
            << "func " << c.func << " alpha " << c.alpha;
    }
    ASSERT_EQ(device->setRenderState(GFX_RS_ALPHATESTENABLE, 0), GFX_OK);
    // The last case drew nothing, so the target is still black and the white must come from this
    // quad, whose alpha of 0 no longer matters.
    drawQuad(-1, 1, 1, -1, 0.5f, 0x00FFFFFF);
    EXPECT_PRED_FORMAT2(rgbNear, pixel(320, 240), 0xFFFFFFFFu);
}

TEST_F(GlDrawTest, ClipPlaneZeroCutsInWorldSpace)
{
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
    GfxMatrix world;
    world.at(3, 0) = 0.25f; // moves everything right by a quarter of clip space
    ASSERT_EQ(device->setTransform(GFX_TS_WORLD, world), GFX_OK);
    ASSERT_EQ(device->setClipPlane(0, {1.0f, 0.0f, 0.0f, -0.5f}), GFX_OK); // keeps world x >= 0.5
    ASSERT_EQ(device->setRenderState(GFX_RS_CLIPPLANEENABLE, 1), GFX_OK);
    // The world matrix moves the quad to x -1 to 1. On a 640-pixel width, column 500 is x = 0.56,
    // inside the plane's limit of 0.5. Were the plane applied before the world matrix, the cut
    // would fall at 0.75 and that column would be black.
    drawQuad(-1.25f, 1, 0.75f, -1, 0.5f, 0xFFFFFFFF);
    EXPECT_PRED_FORMAT2(colorNear, pixel(200, 240), 0xFF000000u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(500, 240), 0xFFFFFFFFu);
    ASSERT_EQ(device->setRenderState(GFX_RS_CLIPPLANEENABLE, 0), GFX_OK);
    drawQuad(-1.25f, 1, 0.75f, -1, 0.5f, 0xFF00FF00);
    EXPECT_PRED_FORMAT2(colorNear, pixel(200, 240), 0xFF00FF00u);
}

TEST_F(GlDrawTest, TransformsUseRowVectors)
{
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
    // Setting single entries relies on a new matrix being the identity.
    GfxMatrix scale;
    scale.at(0, 0) = 0.5f;
    scale.at(1, 1) = 0.5f;
    GfxMatrix move;
    move.at(3, 0) = 0.5f; // applied after the scale: p * scale * move
    ASSERT_EQ(device->setTransform(GFX_TS_WORLD, scale), GFX_OK);
    ASSERT_EQ(device->setTransform(GFX_TS_VIEW, move), GFX_OK);
    drawQuad(-1, 1, 1, -1, 0.5f, 0xFFFFFFFF); // ends up at x 0..1, y -0.5..0.5
    EXPECT_PRED_FORMAT2(colorNear, pixel(400, 240), 0xFFFFFFFFu);
    // In the other order, move and then scale, the quad would span x -0.25 to 0.75 and cover this
    // column, which is x = -0.06 at a width of 640.
    EXPECT_PRED_FORMAT2(colorNear, pixel(300, 240), 0xFF000000u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(400, 100), 0xFF000000u);
}

TEST_F(GlDrawTest, ViewportDepthRangeAndDepthBiasMoveDepth)
{
    ASSERT_EQ(device->setRenderState(GFX_RS_ZENABLE, GFX_ZB_TRUE), GFX_OK);
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 0.7f, 0), GFX_OK);
    // Depth is mapped as 0.5 + z * (1.0 - 0.5), which is where the 0.65 and 0.75 below come from.
    ASSERT_EQ(device->setViewport({0, 0, WIDTH, HEIGHT, 0.5f, 1.0f}), GFX_OK);
    drawQuad(-1, 1, 0, -1, 0.3f, 0xFF00FF00); // depth 0.65: in front of 0.7
    drawQuad(0, 1, 1, -1, 0.5f, 0xFFFF0000);  // depth 0.75: behind
    EXPECT_PRED_FORMAT2(colorNear, pixel(160, 240), 0xFF00FF00u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(480, 240), 0xFF000000u);

    // The bias is a float carried in the state's bits.
    ASSERT_EQ(device->setViewport({0, 0, WIDTH, HEIGHT, 0.0f, 1.0f}), GFX_OK);
    // LESS makes equal depths fail, so a quad at the cleared depth appears only if the bias moves
    // it.
    ASSERT_EQ(device->setRenderState(GFX_RS_ZFUNC, GFX_CMP_LESS), GFX_OK);
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000, 0.5f, 0), GFX_OK);
    drawQuad(-1, 1, 0, -1, 0.5f, 0xFFFF0000); // equal depth fails LESS
    // With the bias the depth becomes about 0.5 - 0.01 = 0.49, which passes against 0.5. The right
    // half has not been drawn since the clear, so it still holds that depth.
    ASSERT_EQ(device->setRenderState(GFX_RS_DEPTHBIAS, gfxFloatState(-0.01f)), GFX_OK);
    drawQuad(0, 1, 1, -1, 0.5f, 0xFF0000FF); // pulled nearer
    EXPECT_PRED_FORMAT2(colorNear, pixel(160, 240), 0xFF000000u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(480, 240), 0xFF0000FFu);
}

// Marks the left half in the stencil, draws through the mark with front faces, then draws back
// faces under their own comparison to show that the two sides are tested separately.
TEST_F(GlDrawTest, StencilTestAndTwoSidedStencil)
{
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_STENCIL, 0xFF000000, 1.0f, 0), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_STENCILENABLE, 1), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_STENCILFUNC, GFX_CMP_ALWAYS), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_REPLACE), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_STENCILREF, 3), GFX_OK);
    // With colour writes off, the quad changes the stencil and leaves the black target as it is.
    ASSERT_EQ(device->setRenderState(GFX_RS_COLORWRITEENABLE, 0), GFX_OK);
    drawQuad(-1, 1, 0, -1, 0.5f, 0xFFFFFFFF); // marks the left half with 3
    ASSERT_EQ(device->setRenderState(GFX_RS_COLORWRITEENABLE, 15), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_STENCILFUNC, GFX_CMP_EQUAL), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_KEEP), GFX_OK);
    // Covers the whole target, but the right half still holds the cleared 0 and fails the test for
    // 3.
    drawQuad(-1, 1, 1, -1, 0.5f, 0xFF00FF00);
    EXPECT_PRED_FORMAT2(colorNear, pixel(160, 240), 0xFF00FF00u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(480, 240), 0xFF000000u);
    // Back faces follow the CCW_ states when two-sided stencil is on.
    ASSERT_EQ(device->setRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_TWOSIDEDSTENCILMODE, 1), GFX_OK);
    ASSERT_EQ(device->setRenderState(GFX_RS_CCW_STENCILFUNC, GFX_CMP_NOTEQUAL), GFX_OK);
    // Two counter-clockwise triangles cover the whole target. NOTEQUAL against 3 rejects them on
    // the marked left half and lets them through on the right, where the stencil is 0. Under the
    // front-face EQUAL test the red would appear on the left instead.
    const TestVertex backFacing[] = {
        {-1.0f, 1.0f, 0.5f, 0xFFFF0000, 0, 0}, {-1.0f, -1.0f, 0.5f, 0xFFFF0000, 0, 0},
        {1.0f, 1.0f, 0.5f, 0xFFFF0000, 0, 0}, {1.0f, 1.0f, 0.5f, 0xFFFF0000, 0, 0},
        {-1.0f, -1.0f, 0.5f, 0xFFFF0000, 0, 0}, {1.0f, -1.0f, 0.5f, 0xFFFF0000, 0, 0},
    };
    drawVertices(backFacing, 6, GFX_PRIMITIVE_TRIANGLELIST, 2);
    EXPECT_PRED_FORMAT2(colorNear, pixel(160, 240), 0xFF00FF00u);
    EXPECT_PRED_FORMAT2(colorNear, pixel(480, 240), 0xFFFF0000u);
}

} // namespace
} // namespace kv::test
