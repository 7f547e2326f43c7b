// A pass into a render target drawn by OpenGL on Mesa's software rasterizer:
// what the pass draws lands in the target over its clear colour, and the
// back buffer, its depth buffer and viewport are the drawing's again after.
#include "render/pass/target/ProcRenderTargets.h"

#include "kvimage/TextureFixtures.h"
#include "render/pass/target/RenderTargetServices.h"
#include "support/GlTestDevice.h"

#include <cstring>

namespace kv {
namespace {

using namespace platform;

class RenderTargetPixelTest : public test::GlDeviceTest, protected RenderTargetServices {
protected:
    static constexpr uint32_t CLEAR = 0xFF204080;

    void SetUp() override
    {
        GlDeviceTest::SetUp();
        environment.device = device.get();
        environment.targets = this;
    }

    uint32_t targetClearColour() const override { return CLEAR; }
    void unbindStageTextures() override { ++unbinds; }
    void restoreGammaRamp() override { ++gammaRestores; }

    // A quad in clip space drawn into whatever scene is running.
    void drawInScene(float x0, float y0, float x1, float y1, uint32_t color)
    {
        const test::TestVertex strip[] = {
            {x0, y0, 0.5f, color, 0.0f, 0.0f},
            {x1, y0, 0.5f, color, 1.0f, 0.0f},
            {x0, y1, 0.5f, color, 0.0f, 1.0f},
            {x1, y1, 0.5f, color, 1.0f, 1.0f},
        };
        void* data = nullptr;
        ASSERT_EQ(quadBuffer->lock(0, sizeof(strip), &data, GFX_LOCK_DISCARD), GFX_OK);
        std::memcpy(data, strip, sizeof(strip));
        ASSERT_EQ(quadBuffer->unlock(), GFX_OK);
        ASSERT_EQ(device->setVertexDeclaration(declaration.get()), GFX_OK);
        ASSERT_EQ(device->setStreamSource(0, quadBuffer.get(), 0, sizeof(test::TestVertex)), GFX_OK);
        EXPECT_EQ(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLESTRIP, 0, 2), GFX_OK);
    }

    TextureEnvironment environment;
    int32_t unbinds = 0;
    int32_t gammaRestores = 0;
};

TEST_F(RenderTargetPixelTest, APassDrawsIntoTheTargetAndPutsTheBackBufferBack)
{
    ASSERT_TRUE(device);
    ProcMirror mirror(environment);
    mirror.setupFromBackBufferFormat(256, 128);
    ASSERT_TRUE(mirror.load());
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
    GfxSurface* const backBuffer = device->renderTarget(0);
    const GfxViewport view = device->viewport();

    const uint32_t red = 0xFFE02020;
    ASSERT_TRUE(mirror.beginScene(true));
    drawInScene(-1.0f, 1.0f, 0.0f, -1.0f, red);
    ASSERT_TRUE(mirror.endScene());
    EXPECT_EQ(unbinds, 1);
    EXPECT_EQ(gammaRestores, 1);

    GfxSurface* const target = mirror.texture2D()->surfaceLevel(0);
    // The left half holds the quad, the right half the clear colour.
    EXPECT_PRED_FORMAT2(test::rgbNear, test::readPixel(*device, target, 32, 64), red);
    EXPECT_PRED_FORMAT2(test::rgbNear, test::readPixel(*device, target, 224, 64), CLEAR);
    // Nothing of the pass reached the back buffer, which draws over its
    // whole view again.
    EXPECT_EQ(device->renderTarget(0), backBuffer);
    EXPECT_EQ(device->viewport(), view);
    EXPECT_PRED_FORMAT2(test::rgbNear, pixel(32, 64), 0xFF000000u);
    const uint32_t green = 0xFF20C040;
    drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, green);
    EXPECT_PRED_FORMAT2(test::rgbNear, pixel(WIDTH - 8, HEIGHT - 8), green);
    EXPECT_PRED_FORMAT2(test::rgbNear, test::readPixel(*device, target, 224, 64), CLEAR);
}

TEST_F(RenderTargetPixelTest, AnImportedScreenshotShowsItsPictureWithoutAlpha)
{
    ASSERT_TRUE(device);
    ImageBuffer picture = quadrantPicture(320, 240);
    ProcScreenShotImport import(environment, "procsavescreenshot0");
    ASSERT_TRUE(import.setImage(picture));
    ASSERT_NE(import.texture(), nullptr);
    EXPECT_EQ(import.width(), 320);
    EXPECT_EQ(import.height(), 240);
    ASSERT_EQ(device->setTexture(0, import.texture()), GFX_OK);
    drawQuad(-1.0f, 1.0f, 1.0f, -1.0f, 0.5f, 0xFFFFFFFF);
    ASSERT_EQ(device->setTexture(0, nullptr), GFX_OK);
    // Quadrant centres of the view and of the picture.
    for (const auto& [x, y] : {std::pair {160, 120}, std::pair {480, 120}, std::pair {160, 360},
             std::pair {480, 360}}) {
        const uint8_t* source = picture.row(y / 2) + (x / 2) * picture.bytesPerPixel();
        const uint32_t expected = 0xFF000000u | static_cast<uint32_t>(source[2]) << 16
            | static_cast<uint32_t>(source[1]) << 8 | source[0];
        EXPECT_PRED_FORMAT2(test::rgbNear, pixel(x, y), expected) << x << "," << y;
    }
}

} // namespace
} // namespace kv
