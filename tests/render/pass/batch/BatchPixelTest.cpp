// The primitive batch on the GL device with the 1024 x 768 virtual screen as
// its back buffer: where an item lands, how its colour, its mask and
// additive blending reach the pixels. Tolerance 2 per channel.
#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "kvimage/TextureFixtures.h"
#include "render/pass/batch/BatchTarget.h"
#include "render/pass/batch/DXPrimitiveBatch.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/resource/texture/DXCompressedPackedTextureHandler.h"
#include "render/resource/texture/DXPackedTextureHandler.h"
#include "render/resource/texture/TextureHandlerFixture.h"
#include "render/resource/texture/TextureRef.h"
#include "support/GlTestDevice.h"
#include "support/TempDir.h"
#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace kv {
namespace {

using namespace platform;

// Draws single items with real textures and compares pixels read back from the back buffer. The
// fixture is at once the GL test device and the BatchTarget that the batch calls: a draw goes from
// the batch through bindTexture and commitForDraw into the state block and the state cache, and
// from there to the device. SetUp builds that chain from the device upwards and loads the
// pictures, so a test just clears, draws and probes. TearDown lets go of textures and buffer while
// the device still exists.
constexpr uint32_t BLACK = 0xFF000000;

// One colour, 8 x 8, every pixel opaque.
ImageBuffer plainPicture(uint32_t argb)
{
    ImageBuffer image;
    // A fatal assertion cannot be used in a function that returns a value, so this one only
    // records the failure.
    EXPECT_TRUE(image.allocate(8, 8, true));
    for (int32_t y = 0; y < 8; ++y) {
        uint8_t* pixel = image.row(y);
        for (int32_t x = 0; x < 8; ++x, pixel += 4) {
            // Bytes lie in memory as blue, green, red, alpha: 0xFFC04020 is stored as 20 40 C0 FF.
            pixel[0] = static_cast<uint8_t>(argb);
            pixel[1] = static_cast<uint8_t>(argb >> 8);
            pixel[2] = static_cast<uint8_t>(argb >> 16);
            pixel[3] = static_cast<uint8_t>(argb >> 24);
        }
    }
    return image;
}

// Opaque on the left half, clear on the right.
ImageBuffer halfMask()
{
    // The colour stays white on both halves, so a difference in the result can come from the alpha
    // alone.
    ImageBuffer image = plainPicture(0xFFFFFFFF);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 4; x < 8; ++x)
            image.row(y)[x * 4 + 3] = 0;
    return image;
}

class BatchPixelTest : public test::GlDeviceTest, public BatchTarget {
protected:
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        // The back buffer has the size of the virtual screen, so one unit of an item is one pixel
        // and probes can use item coordinates directly.
        ASSERT_TRUE(makeDevice(backBuffer(1024, 768, GFX_FORMAT_X8R8G8B8)));
        environment.device = device.get();
        environment.files = &files;
        ASSERT_TRUE(declarations.allocate(device.get(), false));
        // The cache has to know the device before defaults are applied to it, and the shader core
        // is given the same cache, so that both write to one set of pending states.
        cache.reset(device.get(), false);
        cache.applyDefaults(false);
        shaderCore.useStateCache(&cache);
        // The names are those of the handlers below plus an extension. The files must be in place
        // before load() runs.
        files.put("white.dds", ddsPicture(plainPicture(0xFFFFFFFF), false));
        files.put("grey.dds", ddsPicture(plainPicture(0xFF808080), false));
        files.put("colour.dds", ddsPicture(plainPicture(0xFFC04020), false));
        ImageBuffer mask = halfMask();
        files.put("half.png", encodedPicture(mask, IMAGE_FORMAT_PNG));
        // The list type is spelled out because the handlers are of two classes, from which no
        // common pointer type would be deduced.
        for (DXTextureHandler* handler : std::initializer_list<DXTextureHandler*> {&white, &grey, &tinted, &half}) {
            handler->setTextureType(TEXTURE_TYPE_2D);
            ASSERT_TRUE(handler->load());
        }
        attach(whiteImage, white);
        attach(greyImage, grey);
        attach(colourImage, tinted);
        attach(halfMaskRef, half);
        ASSERT_EQ(device->beginScene(), GFX_OK);
    }
    void TearDown() override
    {
        // References go first, then the batch's buffer, and the base class comes last because it
        // owns the device they depend on. noMask was never set up, and releasing it is still
        // expected to work.
        for (TextureRef* reference : {&whiteImage, &greyImage, &colourImage, &halfMaskRef, &noMask})
            reference->release(false);
        batch.releaseBuffer();
        GlDeviceTest::TearDown();
    }
    void attach(TextureRef& reference, DXTextureHandler& handler)
    {
        // The reference must be set up under the handler's name before the handler can be attached
        // to it.
        reference.setup(handler.name(), TextureRef::KIND_2D, 0, 0, 0);
        ASSERT_TRUE(handler.attach(reference, 0, 0, true));
    }

    BufferDevice batchBufferDevice() override { return {device.get(), 2, false, false}; }
    DeviceStateCache& stateCache() override { return cache; }
    ShaderCore& shaders() override { return shaderCore; }
    // The order matters: the state block writes into the cache and the programs are chosen before
    // cache.commit() sends the pending states. Committing the cache earlier would draw with the
    // states of the previous item.
    void commitForDraw(bool force) override
    {
        shaderCore.stateBlock().apply(cache, shaderCore.alphaReferences());
        shaderCore.commitPrograms(force);
        cache.commit();
    }
    // The texture alone, clamped and point-sampled: enough for flat pictures.
    void bindTexture(TextureRef& texture, int32_t stage) override
    {
        // A reference without a handler unbinds the stage, so the texture of an earlier item does
        // not stay in use. The texture waits in the state block until commitForDraw, while the
        // sampler states go straight into the cache.
        DXTextureHandler* handler = texture.currentHandler();
        shaderCore.stateBlock().setTexture(stage, handler ? handler->texture() : nullptr);
        cache.setSamplerState(stage, GFX_SAMP_ADDRESSU, GFX_TADDRESS_CLAMP);
        cache.setSamplerState(stage, GFX_SAMP_ADDRESSV, GFX_TADDRESS_CLAMP);
        cache.setSamplerState(stage, GFX_SAMP_MINFILTER, GFX_TEXF_POINT);
        cache.setSamplerState(stage, GFX_SAMP_MAGFILTER, GFX_TEXF_POINT);
    }

    void clear(uint32_t colour) { ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, colour, 1.0f, 0), GFX_OK); }
    void draw(StillFrameDrawItem item)
    {
        // No flush is needed before reading pixels, since addStillFrameItems issues the draw
        // itself.
        StillFrameDrawList list {item};
        batch.addStillFrameItems(list);
    }
    StillFrameDrawItem item(TextureRef& image, float x, float y, float width, float height,
        std::array<float, 3> colour)
    {
        StillFrameDrawItem result;
        result.x = x;
        result.y = y;
        result.width = width;
        result.height = height;
        result.colour = colour;
        result.key.texture = &image;
        // A reference without a handler counts as no mask; tests that want one replace this
        // pointer.
        result.key.mask = &noMask;
        return result;
    }

    // Members are built in this order: the handlers take the environment, the cache takes the
    // declarations, and the batch comes last because it calls back into all of them. Destruction
    // runs the other way round.
    test::MemoryTextureFiles files;
    TextureEnvironment environment;
    DXPackedTextureHandler white {environment, "white"};
    DXPackedTextureHandler grey {environment, "grey"};
    DXPackedTextureHandler tinted {environment, "colour"};
    DXCompressedPackedTextureHandler half {environment, "half"};
    TextureRef whiteImage;
    TextureRef greyImage;
    TextureRef colourImage;
    TextureRef halfMaskRef;
    TextureRef noMask;
    DXStreamDeclarations declarations;
    DeviceStateCache cache {declarations};
    ShaderCore shaderCore;
    DXPrimitiveBatch batch {*this};
};

TEST_F(BatchPixelTest, AnItemCoversExactlyItsRectangle)
{
    clear(BLACK);
    // A colour of 0.5 packs to 0x7F and is doubled when drawn: 127 * 2 = 254, full red within the
    // tolerance.
    draw(item(whiteImage, 10.0f, 20.0f, 100.0f, 50.0f, {0.5f, 0.0f, 0.0f}));
    // The item covers columns 10 to 109 and rows 20 to 69. The probes take its four corner pixels,
    // one pixel just beyond each side, and the middle, so a shift of a single pixel shows.
    const struct {
        int32_t x, y;
        uint32_t colour;
    } probes[] = {
        {10, 20, 0xFFFF0000}, {109, 20, 0xFFFF0000}, {10, 69, 0xFFFF0000}, {109, 69, 0xFFFF0000},
        {9, 20, BLACK}, {110, 20, BLACK}, {10, 19, BLACK}, {10, 70, BLACK}, {60, 45, 0xFFFF0000},
    };
    for (const auto& probe : probes)
        EXPECT_PRED_FORMAT2(test::rgbNear, pixel(probe.x, probe.y), probe.colour) << probe.x << ", " << probe.y;
}

TEST_F(BatchPixelTest, HalfColourShowsTheTextureUnchanged)
{
    clear(BLACK);
    draw(item(greyImage, 0.0f, 0.0f, 200.0f, 200.0f, {0.5f, 0.5f, 0.5f}));
    EXPECT_PRED_FORMAT2(test::rgbNear, pixel(100, 100), 0xFF808080u);
    // 128 * 63 / 255 * 2 is about 63, against the expected 0x40 = 64.
    draw(item(greyImage, 300.0f, 0.0f, 200.0f, 200.0f, {0.25f, 0.25f, 0.25f}));
    EXPECT_PRED_FORMAT2(test::rgbNear, pixel(400, 100), 0xFF404040u);
}

TEST_F(BatchPixelTest, AMaskedItemShowsTheMasksAlpha)
{
    clear(BLACK);
    // The mask's 8 texels are stretched over 400 pixels, so its opaque half ends at column 200.
    // The probes at 100 and 300 lie in the middle of the halves.
    StillFrameDrawItem masked = item(whiteImage, 0.0f, 0.0f, 400.0f, 200.0f, {0.5f, 0.5f, 0.5f});
    masked.key.mask = &halfMaskRef;
    draw(masked);
    EXPECT_PRED_FORMAT2(test::rgbNear, pixel(100, 100), 0xFFFFFFFFu);
    EXPECT_PRED_FORMAT2(test::rgbNear, pixel(300, 100), BLACK);
}

TEST_F(BatchPixelTest, AnAdditiveItemAddsToWhatIsThere)
{
    // The background is not black, so that adding and replacing give different results: 0x40 +
    // 0x80 = 0xC0 against plain 0x80.
    clear(0xFF404040);
    StillFrameDrawItem additive = item(greyImage, 0.0f, 0.0f, 200.0f, 200.0f, {0.5f, 0.5f, 0.5f});
    additive.key.textureFlags = DRAW_KEY_ADDITIVE;
    draw(additive);
    EXPECT_PRED_FORMAT2(test::rgbNear, pixel(100, 100), 0xFFC0C0C0u);
    // Plain alpha blending replaces it.
    draw(item(greyImage, 300.0f, 0.0f, 200.0f, 200.0f, {0.5f, 0.5f, 0.5f}));
    EXPECT_PRED_FORMAT2(test::rgbNear, pixel(400, 100), 0xFF808080u);
}

TEST_F(BatchPixelTest, EffectItemsShowTheirPictureInGreyOrSepia)
{
    test::TempDir folder;
    // The shader core looks for its package in the executable folder, which is pointed at this
    // temporary copy.
    std::filesystem::copy_file(KV_SHADER_PACKAGE, folder.file("shaders.0050"));
    PathTable paths;
    paths.set(PATH_EXECUTABLE_FOLDER, folder.path());
    {
        // The logger lives just for this block; it catches the messages of initialize() so that a
        // failure can print the last one.
        ScopedLogger quiet;
        ASSERT_TRUE(shaderCore.initialize(paths, false, false)) << quiet->lastText();
    }
    // Half colour shows the picture as it is; the grey is its luminance.
    const double scale = 128.0 / 255.0 * 2.0;
    // 0.299 * 192 + 0.587 * 64 + 0.114 * 32 is 98.6, and times the scale 99.0. The black and white
    // result is therefore 0x63 in each channel, and sepia red is 99.0 * 1.07, rounded to 106.
    const double luminance = (0.299 * 0xC0 + 0.587 * 0x40 + 0.114 * 0x20) * scale;
    const auto rgb = [](double r, double g, double b) {
        // Limited to 255, so that an overflowing channel cannot spill into its neighbour when
        // shifted.
        const auto channel = [](double v) { return static_cast<uint32_t>(std::lround(std::min(v, 255.0))); };
        return 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
    };
    const uint32_t picture = rgb(0xC0 * scale, 0x40 * scale, 0x20 * scale);
    const uint32_t blackWhite = rgb(luminance, luminance, luminance);
    const uint32_t sepia = rgb(luminance * 1.07, luminance * 0.74, luminance * 0.43);
    // A power of 0.5 lies midway between picture and grey: red is (192.75 + 99.0) / 2, about 146.
    const uint32_t halfGrey
        = rgb((0xC0 * scale + luminance) / 2, (0x40 * scale + luminance) / 2, (0x20 * scale + luminance) / 2);
    struct Case {
        int32_t shaderMode;
        float power;
        bool masked;
        uint32_t left;
        uint32_t right;
        const char* what;
    };
    const Case cases[] = {
        {1, 1.0f, false, blackWhite, blackWhite, "black and white"},
        {2, 1.0f, false, sepia, sepia, "sepia"},
        {1, 0.5f, false, halfGrey, halfGrey, "half the power"},
        {1, 1.0f, true, blackWhite, BLACK, "black and white through the mask"},
        {2, 1.0f, true, sepia, BLACK, "sepia through the mask"},
        {0, 1.0f, false, picture, picture, "no effect"},
    };
    for (const Case& c : cases) {
        clear(BLACK);
        StillFrameDrawItem effect = item(colourImage, 0.0f, 0.0f, 400.0f, 200.0f, {0.5f, 0.5f, 0.5f});
        effect.key.shaderMode = c.shaderMode;
        effect.key.shaderParam = c.power;
        if (c.masked)
            effect.key.mask = &halfMaskRef;
        // What post-processing leaves current must not place the item.
        shaderCore.setVertexProgram(6);
        draw(effect);
        EXPECT_PRED_FORMAT2(test::rgbNear, pixel(100, 100), c.left) << c.what;
        EXPECT_PRED_FORMAT2(test::rgbNear, pixel(300, 100), c.right) << c.what;
        // Column 500 is outside the 400 wide item and must stay black, which would catch an item
        // placed or stretched wrongly.
        EXPECT_PRED_FORMAT2(test::rgbNear, pixel(500, 100), BLACK) << c.what;
    }
}

} // namespace
} // namespace kv
