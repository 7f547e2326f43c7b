// A GL device on a headless context for pixel tests, in the manner of Wine's
// visual tests: draw big areas, read pixels back, compare with a tolerance.
// A missing context fails the test loudly; it never skips.
#pragma once

#include "platform/gfx/GfxSystem.h"
#include "platform/log/RecordingLogSink.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::test {

struct TestVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(TestVertex) == 24);

// "ARGB within 2 of each channel", for EXPECT_PRED_FORMAT2.
testing::AssertionResult colorNear(const char* actualText, const char* expectedText, uint32_t actual,
    uint32_t expected);
// The same, ignoring alpha.
testing::AssertionResult rgbNear(const char* actualText, const char* expectedText, uint32_t actual,
    uint32_t expected);

// 0xAARRGGBB of a pixel of a render target of `device`, read back through a
// copy in system memory (X8R8G8B8 reads with alpha 255).
uint32_t readPixel(platform::GfxDevice& device, platform::GfxSurface* surface, int32_t x, int32_t y);

class GlDeviceTest : public testing::Test {
protected:
    static constexpr int32_t WIDTH = 640;
    static constexpr int32_t HEIGHT = 480;

    void SetUp() override;
    void TearDown() override;

    // Makes a device on a fresh headless context; false (with a failure) when none can be had.
    bool makeDevice(const platform::GfxPresentParameters& parameters);
    static platform::GfxPresentParameters backBuffer(int32_t width, int32_t height, platform::GfxFormat format);

    // 0xAARRGGBB of a pixel of the current render target (texture-backed).
    uint32_t pixel(int32_t x, int32_t y);
    uint32_t pixelOf(platform::GfxSurface* surface, int32_t x, int32_t y);

    // Draws a quad given in clip space (x0 < x1, y0 > y1: top left first),
    // with texture coordinates 0..1 from the top left.
    void drawQuad(float x0, float y0, float x1, float y1, float z, uint32_t color);
    void drawVertices(const TestVertex* vertices, int32_t count, platform::GfxPrimitiveType type, int32_t primitives);

    // Mesa's software rasterizer on two threads, whatever the machine has.
    ScopedEnvironment environment;
    // Every GL error the device reports fails the test.
    platform::RecordingLogSink log;
    std::unique_ptr<platform::GfxSystem> system;
    std::unique_ptr<platform::GfxDevice> device;
    std::unique_ptr<platform::GfxVertexDeclaration> declaration;
    std::unique_ptr<platform::GfxVertexBuffer> quadBuffer;
};

} // namespace kv::test
