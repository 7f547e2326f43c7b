/*
 * Gives tests a headless OpenGL device and checks on the pixels it draws. SetUp opens the graphics
 * system and makes a device with a vertex declaration and a small vertex buffer; the draw helpers
 * fill that buffer and draw from it within one scene. Pixels are read back through a system-memory
 * copy and returned as 32-bit ARGB values, which the comparison helpers match with a small
 * tolerance. TearDown turns logged GL errors into test failures before it releases the objects.
 */
#include "support/GlTestDevice.h"

#include "platform/gfx/GfxBackends.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kv::test {

using namespace platform;

namespace {

// Compares the 8-bit channel that starts at bit `shift`. The values become signed first, so the
// difference may be negative: 0x80 and 0x82 are near, 0x80 and 0x83 are not.
bool near(uint32_t a, uint32_t b, int shift)
{
    const int x = static_cast<int>((a >> shift) & 0xFF);
    const int y = static_cast<int>((b >> shift) & 0xFF);
    return std::abs(x - y) <= 2;
}

testing::AssertionResult compare(const char* actualText, const char* expectedText, uint32_t actual, uint32_t expected,
    bool alpha)
{
    const bool same = near(actual, expected, 0) && near(actual, expected, 8) && near(actual, expected, 16)
        && (!alpha || near(actual, expected, 24));
    if (same) {
        return testing::AssertionSuccess();
    }
    char text[160];
    std::snprintf(text, sizeof(text), "%s is 0x%08X, expected %s = 0x%08X (within 2 per channel%s)", actualText,
        actual, expectedText, expected, alpha ? "" : ", alpha ignored");
    return testing::AssertionFailure() << text;
}

} // namespace

testing::AssertionResult colorNear(const char* actualText, const char* expectedText, uint32_t actual,
    uint32_t expected)
{
    return compare(actualText, expectedText, actual, expected, true);
}

testing::AssertionResult rgbNear(const char* actualText, const char* expectedText, uint32_t actual,
    uint32_t expected)
{
    return compare(actualText, expectedText, actual, expected, false);
}

// The caller keeps x and y inside the surface. A failed copy or lock is recorded as a test failure
// and answers 0, which is also the value of transparent black.
uint32_t readPixel(GfxDevice& device, GfxSurface* surface, int32_t x, int32_t y)
{
    const GfxSurfaceDesc desc = surface->desc();
    std::unique_ptr<GfxSurface> copy;
    // The copy has the same size and format as the source, so pixel positions and layout carry
    // over unchanged.
    EXPECT_EQ(device.createOffscreenPlainSurface(desc.width, desc.height, desc.format, GFX_POOL_SYSTEMMEM, &copy),
        GFX_OK);
    if (!copy) {
        return 0;
    }
    EXPECT_EQ(device.getRenderTargetData(surface, copy.get()), GFX_OK);
    GfxLockedRect locked;
    if (copy->lockRect(&locked, nullptr, GFX_LOCK_READONLY) != GFX_OK) {
        ADD_FAILURE() << "cannot lock the copy";
        return 0;
    }
    uint32_t value = 0;
    // Rows are stepped by the pitch, which may be larger than the width times the pixel size.
    const uint8_t* at = locked.bits + static_cast<size_t>(y) * static_cast<size_t>(locked.pitch);
    switch (desc.format) {
    case GFX_FORMAT_A8:
        // The single byte goes to the alpha position, so an A8 value of 0x80 reads as 0x80000000.
        value = static_cast<uint32_t>(at[x]) << 24;
        break;
    case GFX_FORMAT_X8R8G8B8:
        std::memcpy(&value, at + x * 4, 4);
        // The X byte has no defined meaning, so it is set to opaque to make results comparable.
        value |= 0xFF000000u;
        break;
    // Assumes four bytes per pixel.
    default:
        std::memcpy(&value, at + x * 4, 4);
        break;
    }
    EXPECT_EQ(GFX_OK, copy->unlockRect());
    return value;
}

GfxPresentParameters GlDeviceTest::backBuffer(int32_t width, int32_t height, GfxFormat format)
{
    GfxPresentParameters parameters;
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    parameters.backBufferFormat = format;
    parameters.autoDepthStencilFormat = GFX_FORMAT_D24S8;
    parameters.swapEffect = GFX_SWAP_DISCARD;
    return parameters;
}

void GlDeviceTest::SetUp()
{
    // Must come before the device is made, because Mesa reads these variables when it starts up.
    // They select software rendering with two rasterizer threads.
    environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
    makeDevice(backBuffer(WIDTH, HEIGHT, GFX_FORMAT_A8R8G8B8));
}

void GlDeviceTest::TearDown()
{
    for (const RecordingLogSink::Record& record : log.records()) {
        if (record.text.rfind("GL error", 0) == 0) {
            ADD_FAILURE() << record.text;
        }
    }
    // Objects go before the device that made them, and the device before its system.
    quadBuffer.reset();
    declaration.reset();
    device.reset();
    system.reset();
}

// Can be called again within a test to get a device with other parameters. The old objects are
// released first, in the same order as in TearDown.
bool GlDeviceTest::makeDevice(const GfxPresentParameters& parameters)
{
    quadBuffer.reset();
    declaration.reset();
    device.reset();
    system.reset();
    system = openHeadlessGfx();
    if (!system) {
        ADD_FAILURE() << "No headless OpenGL 4.5 compatibility context (Mesa's EGL and DRI drivers, libegl-mesa0 "
                         "and libgl1-mesa-dri, must be installed): "
                      << log.lastText();
        return false;
    }
    const GfxResult result = system->createDevice(0, GFX_DEVICE_HAL, GFX_CREATE_HARDWARE_VERTEXPROCESSING,
        parameters, &device);
    if (result != GFX_OK) {
        ADD_FAILURE() << "createDevice: " << gfxResultName(result);
        return false;
    }
    // The offsets must match TestVertex: position takes 12 bytes, the colour 4 more, so texture
    // coordinates start at 16.
    const std::vector<GfxVertexElement> elements {
        {0, 0, GFX_DECLTYPE_FLOAT3, 0, GFX_DECLUSAGE_POSITION, 0},
        {0, 12, GFX_DECLTYPE_COLOR, 0, GFX_DECLUSAGE_COLOR, 0},
        {0, 16, GFX_DECLTYPE_FLOAT2, 0, GFX_DECLUSAGE_TEXCOORD, 0},
    };
    EXPECT_EQ(device->createVertexDeclaration(elements, &declaration), GFX_OK);
    // Tests that want depth or lighting turn them on; the others need not
    // clear the depth buffer or set lights (lighting is on by default, and
    // lit vertices without lights are black).
    EXPECT_EQ(device->setRenderState(GFX_RS_ZENABLE, GFX_ZB_FALSE), GFX_OK);
    EXPECT_EQ(device->setRenderState(GFX_RS_LIGHTING, 0), GFX_OK);
    // Room for 64 vertices, which is the most one drawVertices call can take.
    EXPECT_EQ(device->createVertexBuffer(64 * sizeof(TestVertex), GFX_USAGE_DYNAMIC | GFX_USAGE_WRITEONLY,
                  GFX_POOL_DEFAULT, &quadBuffer),
        GFX_OK);
    return true;
}

uint32_t GlDeviceTest::pixelOf(GfxSurface* surface, int32_t x, int32_t y)
{
    return readPixel(*device, surface, x, y);
}

uint32_t GlDeviceTest::pixel(int32_t x, int32_t y)
{
    return pixelOf(device->renderTarget(0), x, y);
}

void GlDeviceTest::drawVertices(const TestVertex* vertices, int32_t count, GfxPrimitiveType type, int32_t primitives)
{
    void* data = nullptr;
    // Discard lets each call overwrite the buffer from the start without keeping the vertices of
    // earlier draws.
    ASSERT_EQ(quadBuffer->lock(0, count * static_cast<int32_t>(sizeof(TestVertex)), &data, GFX_LOCK_DISCARD),
        GFX_OK);
    std::memcpy(data, vertices, static_cast<size_t>(count) * sizeof(TestVertex));
    ASSERT_EQ(quadBuffer->unlock(), GFX_OK);
    ASSERT_EQ(device->setVertexDeclaration(declaration.get()), GFX_OK);
    ASSERT_EQ(device->setStreamSource(0, quadBuffer.get(), 0, sizeof(TestVertex)), GFX_OK);
    ASSERT_EQ(device->beginScene(), GFX_OK);
    // EXPECT rather than ASSERT, so a failed draw still reaches endScene and the scene is closed.
    EXPECT_EQ(device->drawPrimitive(type, 0, primitives), GFX_OK);
    ASSERT_EQ(device->endScene(), GFX_OK);
}

void GlDeviceTest::drawQuad(float x0, float y0, float x1, float y1, float z, uint32_t color)
{
    // Clockwise on screen: top left, top right, bottom left, bottom right.
    const TestVertex strip[] = {
        {x0, y0, z, color, 0.0f, 0.0f},
        {x1, y0, z, color, 1.0f, 0.0f},
        {x0, y1, z, color, 0.0f, 1.0f},
        {x1, y1, z, color, 1.0f, 1.0f},
    };
    // A strip of four vertices makes two triangles.
    drawVertices(strip, 4, GFX_PRIMITIVE_TRIANGLESTRIP, 2);
}

} // namespace kv::test
