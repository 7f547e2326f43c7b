// Mesh streams drawn through the declarations and the device state cache on
// OpenGL (Mesa's software rasterizer, headless): what the formats' records
// and declarations put on the screen, and the fixed pipeline's fallback.
#include "platform/gfx/GfxBackends.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/mesh/KvMeshStream.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/device/VideoDevice.h"
#include "support/GlTestDevice.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace platform;

class MeshDrawPixelTest : public test::GlDeviceTest {
protected:
    // A quad over the left half of the view, in clip space, in a format.
    static std::unique_ptr<KvMeshStream> leftQuad(int32_t formatId, uint32_t color)
    {
        std::unique_ptr<KvMeshStream> stream = KvMeshStream::create(formatId, 6);
        const Vector3 corners[] = {{-0.9f, 0.9f, 0.5f}, {-0.1f, 0.9f, 0.5f}, {-0.9f, -0.9f, 0.5f},
            {-0.9f, -0.9f, 0.5f}, {-0.1f, 0.9f, 0.5f}, {-0.1f, -0.9f, 0.5f}};
        for (int32_t i = 0; i < 6; ++i) {
            stream->set(i, VERTEX_POSITION, corners[i]);
            stream->set(i, VERTEX_NORMAL, Vector3 {0.0f, 0.0f, -1.0f});
            stream->set(i, VERTEX_COLOR, color);
        }
        return stream;
    }
};

TEST_F(MeshDrawPixelTest, FormatsDrawThroughTheirDeclarationsAndTheCache)
{
    ASSERT_TRUE(device);
    const uint32_t clearColor = 0xFF000000;
    const struct {
        int32_t formatId;
        bool fixedPipeline;
        uint32_t vertexColor;
        uint32_t textureFactor; // 0: the vertex colour shows
        int32_t declaredAs;
    } cases[] = {
        {2, false, 0xFFE04020, 0, 2},
        {6, false, 0xFF20C040, 0, 6},
        {48, false, 0xFF8040C0, 0, 48},
        // No colour of its own: the texture factor colours it, and the fixed
        // pipeline draws its first 32 bytes as format 4.
        {9, true, 0, 0xFF3060E0, 4},
        {9, false, 0, 0xFF3060E0, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.formatId) + (c.fixedPipeline ? " on the fixed pipeline" : ""));
        DXStreamDeclarations declarations;
        ASSERT_TRUE(declarations.allocate(device.get(), c.fixedPipeline));
        DeviceStateCache cache {declarations};
        cache.reset(device.get(), c.fixedPipeline);
        cache.applyDefaults(false);
        const BufferDevice buffers {device.get(), VERTEX_PROCESSING_HARDWARE, c.fixedPipeline, c.fixedPipeline};
        std::unique_ptr<KvMeshStream> quad = leftQuad(c.formatId, c.vertexColor);
        ASSERT_TRUE(KvMeshStream::allocateGPU(*quad, buffers, 0));
        EXPECT_EQ(quad->vertexBuffer().declaration(), c.declaredAs);

        ASSERT_EQ(device->beginScene(), GFX_OK);
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, clearColor, 1.0f, 0), GFX_OK);
        cache.setRenderState(CRS_CULLMODE, GFX_CULL_NONE);
        if (c.textureFactor != 0) {
            cache.setRenderState(CRS_TEXTUREFACTOR, c.textureFactor);
            cache.setStageState(0, CSS_COLOROP, GFX_TOP_SELECTARG1);
            cache.setStageState(0, CSS_COLORARG1, GFX_TA_TFACTOR);
        }
        ASSERT_TRUE(quad->vertexBuffer().select(cache));
        cache.commit();
        ASSERT_EQ(device->drawPrimitive(GFX_PRIMITIVE_TRIANGLELIST, 0, 2), GFX_OK);
        ASSERT_EQ(device->endScene(), GFX_OK);

        const uint32_t expected = c.textureFactor != 0 ? c.textureFactor : c.vertexColor;
        EXPECT_PRED_FORMAT2(test::rgbNear, pixel(WIDTH / 4, HEIGHT / 2), expected);
        EXPECT_PRED_FORMAT2(test::rgbNear, pixel(WIDTH * 3 / 4, HEIGHT / 2), clearColor);
        // The stream goes before the device forgets it.
        cache.forgetBindings();
        quad.reset();
    }
}

} // namespace
} // namespace kv
