// Texture handlers on the GL device: a packed DDS and a JPEG with a PNG
// alpha drawn over the view and read back, so the colours, the channel order
// and the alpha that reach the screen are the sources' own.
#include "render/resource/texture/DXCompressedPackedTextureHandler.h"
#include "render/resource/texture/DXPackedTextureHandler.h"

#include "core/image/ImageFile.h"
#include "kvimage/DdsWriter.h"
#include "kvimage/TextureFixtures.h"
#include "render/resource/texture/TextureHandlerFixture.h"
#include "support/GlTestDevice.h"

namespace kv {
namespace {

using namespace platform;

class TextureHandlerPixelTest : public test::GlDeviceTest {
protected:
    // Quadrant centres on screen: top left, top right, bottom left, bottom right.
    static constexpr int32_t PROBES[4][2] = {{160, 120}, {480, 120}, {160, 360}, {480, 360}};

    void SetUp() override
    {
        GlDeviceTest::SetUp();
        environment.device = device.get();
        environment.files = &files;
    }

    void drawTextured(GfxBaseTexture* texture, bool blend)
    {
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF000000, 1.0f, 0), GFX_OK);
        ASSERT_TRUE(gfxAllSucceeded({device->setRenderState(GFX_RS_ALPHABLENDENABLE, blend ? 1 : 0),
            device->setRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA),
            device->setRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA), device->setTexture(0, texture)}));
        drawQuad(-1, 1, 1, -1, 0.5f, 0xFFFFFFFF);
        ASSERT_EQ(device->setTexture(0, nullptr), GFX_OK);
    }

    test::MemoryTextureFiles files;
    TextureEnvironment environment;
};

TEST_F(TextureHandlerPixelTest, ADdsShowsItsStoredColours)
{
    ASSERT_TRUE(device);
    // 4 x 4 A8R8G8B8: red, green, blue and grey quadrants.
    const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080};
    std::string level;
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const uint32_t colour = colours[(y / 2) * 2 + x / 2];
            level.append(reinterpret_cast<const char*>(&colour), 4);
        }
    }
    files.put("tiles.dds", writeDds({GFX_FORMAT_A8R8G8B8, 4, 4, 1, false}, level));
    DXPackedTextureHandler handler(environment, "tiles");
    handler.setTextureType(TEXTURE_TYPE_2D);
    ASSERT_TRUE(handler.load());
    drawTextured(handler.texture(), false);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_PRED_FORMAT2(test::rgbNear, pixel(PROBES[i][0], PROBES[i][1]), colours[i]) << i;
}

TEST_F(TextureHandlerPixelTest, AJpegWithAPngAlphaBlendsByTheMask)
{
    ASSERT_TRUE(device);
    ImageBuffer picture = quadrantPicture(64, 64);
    files.put("panel.jpg", encodedPicture(picture, IMAGE_FORMAT_JPEG, 95));
    files.put("panel.png", encodedPicture(picture, IMAGE_FORMAT_PNG));
    DXCompressedPackedTextureHandler handler(environment, "panel");
    handler.setTextureType(TEXTURE_TYPE_2D);
    ASSERT_TRUE(handler.load());
    drawTextured(handler.texture(), true);
    // The alpha falls from 255 on the left to 0 on the right: over black the
    // colour shows scaled by it (about 3/4 at the left probes, 1/4 at the right).
    const uint32_t expected[4] = {0xFFBF0000, 0xFF004000, 0xFF0000BF, 0xFF404040};
    for (int32_t i = 0; i < 4; ++i) {
        const uint32_t got = pixel(PROBES[i][0], PROBES[i][1]);
        for (int32_t shift : {0, 8, 16}) {
            const auto channel = [shift](uint32_t colour) { return static_cast<int32_t>((colour >> shift) & 0xFF); };
            EXPECT_NEAR(channel(got), channel(expected[i]), 12) << "probe " << i << " channel " << shift;
        }
    }
}

} // namespace
} // namespace kv
