// The debug scene's picture through the shader paths: the default shader
// package's programs, drawn by shaderdemo without a window.
#include "core/image/ImageBuffer.h"
#include "core/image/ImageFile.h"
#include "platform/fs/FileSystem.h"
#include "platform/process/Process.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace kv {
namespace {

uint32_t pixelAt(const ImageBuffer& image, int32_t x, int32_t y)
{
    const uint8_t* at = image.row(y) + x * image.bytesPerPixel();
    return 0xFF000000u | static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[1]) << 8 | at[0];
}

bool near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) {
            return false;
        }
    }
    return true;
}

TEST(SampleScene, TheDefaultPackageDrawsTheLitCubeAndTheFlatQuad)
{
    // The program and the package of this build, which the test target depends on.
    const std::string demo = SHADERDEMO_PATH;
    ASSERT_TRUE(platform::fileExists(demo)) << "shaderdemo is not built at " << demo;
    ASSERT_TRUE(platform::fileExists(KV_SHADER_PACKAGE)) << "no shader package at " << KV_SHADER_PACKAGE;
    test::TempDir dir;
    test::ScopedEnvironment environment;
    environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
    ASSERT_EQ(platform::runProgram(demo, {"--package", KV_SHADER_PACKAGE, "--png", dir.file("frame.png")},
                  dir.file("demo.out")),
        0)
        << dir.read("demo.out");

    const std::string png = dir.read("frame.png");
    ImageBuffer image;
    ASSERT_TRUE(decodeImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), image, false));
    ASSERT_EQ(image.width(), 640);
    ASSERT_EQ(image.height(), 480);
    // The 2D quad in the top-left corner has the flat program's colour; the
    // clear colour stays at the far corner; the cube covers the centre.
    EXPECT_TRUE(near(pixelAt(image, 80, 60), 0xFFE0A020)) << std::hex << pixelAt(image, 80, 60);
    EXPECT_TRUE(near(pixelAt(image, 630, 470), 0xFF203040)) << std::hex << pixelAt(image, 630, 470);
    EXPECT_FALSE(near(pixelAt(image, 320, 240), 0xFF203040)) << std::hex << pixelAt(image, 320, 240);
}

} // namespace
} // namespace kv
