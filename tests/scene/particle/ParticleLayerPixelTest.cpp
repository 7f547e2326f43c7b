// A particle layer drawn through the primitive batch on the GL device: its
// points show as quads in the layer's colour where they stand, and nothing
// where no point is seen. The camera is the identity, so world positions
// are clip coordinates. Tolerance 2 per channel.
#include "scene/particle/ParticleLayerFixture.h"

#include "core/image/ImageBuffer.h"
#include "kvimage/TextureFixtures.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/pass/batch/BatchTarget.h"
#include "render/pass/batch/DXPrimitiveBatch.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/resource/texture/DXPackedTextureHandler.h"
#include "render/resource/texture/TextureHandlerFixture.h"
#include "render/resource/texture/TextureRef.h"
#include "support/GlTestDevice.h"

namespace kv {
namespace {

using namespace platform;

// Draws a few hand-placed points through the real primitive batch and compares pixels of the back
// buffer with the layer's colour. The fixture is itself the batch's target: the batch calls back
// into it for the device, the state cache, the shaders and the texture binding. SetUp therefore
// builds the chain in order, from device to declarations, cache, texture, layer and material. A
// test then adds points, draws the layer and flushes the batch before it reads pixels.
constexpr uint32_t PIXEL_BLACK = 0xFF000000;

// White leaves the layer's colour unchanged when the two are multiplied, so the probes can expect
// that colour itself. A row is 8 pixels of 4 bytes, hence 32.
ImageBuffer whitePicture()
{
    ImageBuffer image;
    EXPECT_TRUE(image.allocate(8, 8, true));
    for (int32_t y = 0; y < 8; ++y)
        std::fill(image.row(y), image.row(y) + 32, uint8_t {0xFF});
    return image;
}

class ParticleLayerPixelTest : public test::GlDeviceTest, public BatchTarget {
protected:
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        ASSERT_TRUE(makeDevice(backBuffer(1024, 768, GFX_FORMAT_X8R8G8B8)));
        // The texture handler was constructed with this environment while its pointers were still
        // unset; they must be filled in before white.load().
        environment.device = device.get();
        environment.files = &files;
        ASSERT_TRUE(declarations.allocate(device.get(), false));
        cache.reset(device.get(), false);
        cache.applyDefaults(false);
        shaderCore.useStateCache(&cache);
        files.put("white.dds", ddsPicture(whitePicture(), false));
        white.setTextureType(TEXTURE_TYPE_2D);
        ASSERT_TRUE(white.load());
        ASSERT_EQ(device->beginScene(), GFX_OK);

        // This class does not derive from the particle layer fixture, so it seeds the random
        // generators itself.
        seedRandom(5);
        seedRandomInt(5);
        std::vector<std::string> problems;
        owner.effect = parsePlainEffect(
            "type system\nlayer red\n  orientation 1\n  colour 1 0.25 0 1\n  modes 1 0 0\n", problems);
        ASSERT_EQ(problems, std::vector<std::string> {});
        // The layer gets its batch from the owner, so a draw needs this pointer in place.
        owner.batch = &batch;
        layer.init(owner, 0);
        ASSERT_TRUE(layer.setupMaterial(*owner.effect));
        // The layer's texture, attached as an allocation would attach it.
        TextureRef& diffuse = layer.material.texture(MATERIAL_SLOT_DIFFUSE);
        diffuse.setup(white.name(), TextureRef::KIND_2D, 0, 0, 0);
        ASSERT_TRUE(white.attach(diffuse, 0, 0, true));
        // Set by hand because the texture was attached directly, and before allocateMaterial is
        // called on the layer.
        layer.material.allocated = true;
        ASSERT_TRUE(layer.allocateMaterial());
    }
    void TearDown() override
    {
        // The texture reference and the batch's buffer are let go while the device still exists;
        // the base TearDown comes last.
        layer.material.texture(MATERIAL_SLOT_DIFFUSE).release(false);
        batch.releaseBuffer();
        GlDeviceTest::TearDown();
    }

    BufferDevice batchBufferDevice() override { return {device.get(), 2, false, false}; }
    DeviceStateCache& stateCache() override { return cache; }
    ShaderCore& shaders() override { return shaderCore; }
    // The order matters: the state block writes into the cache, the programs are committed, and
    // the cache is committed last so that it includes what the block wrote.
    void commitForDraw(bool force) override
    {
        shaderCore.stateBlock().apply(cache, shaderCore.alphaReferences());
        shaderCore.commitPrograms(force);
        cache.commit();
    }
    void bindTexture(TextureRef& texture, int32_t stage) override
    {
        DXTextureHandler* handler = texture.currentHandler();
        shaderCore.stateBlock().setTexture(stage, handler ? handler->texture() : nullptr);
        // Point sampling takes single texels, with no blending between neighbours.
        cache.setSamplerState(stage, GFX_SAMP_MINFILTER, GFX_TEXF_POINT);
        cache.setSamplerState(stage, GFX_SAMP_MAGFILTER, GFX_TEXF_POINT);
    }

    // A live point at clip position (x, y), in the layer's colour as the
    // update leaves it, 0.1 across and along.
    void addPoint(float x, float y)
    {
        ParticlePoint& point = layer.points.emplace_back();
        // Depth 0.5 lies inside the clip range and in front of the 1.0 the depth buffer is cleared
        // to.
        point.position = point.worldPosition = {x, y, 0.5f};
        point.width = point.length = 0.1f;
        point.direction = {0.0f, 1.0f, 0.0f};
        point.texWidth = point.texHeight = 1.0f;
        // The test runs no update, so the colour has to be copied from the effect here.
        point.colour = owner.effect->layer(0).colour;
        point.visible = 1;
        ++layer.liveCount;
    }

    test::MemoryTextureFiles files;
    TextureEnvironment environment;
    DXPackedTextureHandler white {environment, "white"};
    DXStreamDeclarations declarations;
    // Built from the declarations, which must therefore stay declared above it, as environment
    // must above white.
    DeviceStateCache cache {declarations};
    ShaderCore shaderCore;
    DXPrimitiveBatch batch {*this};
    test::TestLayerOwner owner;
    ParticleLayerState layer;
};

TEST_F(ParticleLayerPixelTest, EachPointShowsAQuadInTheLayersColour)
{
    ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, PIXEL_BLACK, 1.0f, 0), GFX_OK);
    addPoint(-0.5f, 0.0f);
    addPoint(0.5f, 0.5f);
    addPoint(0.0f, -0.5f);
    // The point remains in the list and in the live count; the visible mark alone keeps it from
    // being drawn.
    layer.points[2].visible = 0;
    ASSERT_TRUE(layer.draw(*owner.effect));
    ASSERT_TRUE(batch.flush());

    // The colour 1 0.25 0 in bytes, alpha first: 0.25 x 255 is 63.75, which rounds to 64, or 0x40.
    const uint32_t red = 0xFFFF4000;
    const struct {
        int32_t x, y;
        uint32_t colour;
        // Clip x maps to (x + 1) / 2 x 1024 and clip y to (1 - y) / 2 x 768, so (0.5, 0.5) falls
        // on pixel (768, 192). The 0.1 reaches out to either side of the centre: 0.1 x 512 is
        // about 51 pixels, and the probe 80 pixels away lies outside the quad.
        const char* what;
    } probes[] = {
        {256, 384, red, "the first point's centre"},
        {768, 192, red, "the second point's centre"},
        {512, 576, PIXEL_BLACK, "a point out of view is not drawn"},
        {512, 384, PIXEL_BLACK, "between the points"},
        {256 + 80, 384, PIXEL_BLACK, "beyond the first quad's half-width of 51 pixels"},
    };
    for (const auto& probe : probes)
        EXPECT_PRED_FORMAT2(test::rgbNear, pixel(probe.x, probe.y), probe.colour) << probe.what;
}

} // namespace
} // namespace kv
