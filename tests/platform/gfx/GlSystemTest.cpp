// The GL display system: what it tells the adapter search, one device per
// context and foreign resources.
#include "support/GlTestDevice.h"
#include "platform/PortingChoices.h"
#include "platform/gfx/gl/GlSystem.h"
#include "platform/gfx/null/NullSystem.h"
#include "platform/log/RecordingLogSink.h"

#include "platform/gfx/gl/GlDevice.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace kv::test {
namespace {

using namespace platform;

using GlSystemTest = GlDeviceTest;

// The cases pin down how the renderer name is matched. "llvmpipe" must be found anywhere in the
// string, since zink wraps it in parentheses after its own name. "LLVM" alone must not count,
// because the AMD driver reports its LLVM version too and is still bounded.
TEST(GlAnisotropy, IsOfferedWhereTheFiltersWorkPerLookupIsBounded)
{
    const struct {
        const char* renderer;
        bool bounded;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", false},
        {"softpipe", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", true},
        {"", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(glAnisotropyBounded(c.renderer), c.bounded) << c.renderer;
    }
}

TEST_F(GlSystemTest, TheAdapterSearchSeesANeutralShaderModelTwoAdapter)
{
    ASSERT_EQ(system->adapterCount(), 1);
    GfxAdapterIdentifier identifier;
    ASSERT_EQ(system->adapterIdentifier(0, &identifier), GFX_OK);
    // The description is a fixed constant. The driver's own name travels separately in
    // identifier.driver, which is used further down.
    EXPECT_STREQ(identifier.description, GFX_ADAPTER_DESCRIPTION);
    // Nothing in the description may steer the renderer's adapter-class guess.
    std::string lower = identifier.description;
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // These are substring searches, so harmless words trip them as well: "compatible" contains
    // "ati". Keep that in mind when changing the description constant.
    for (const char* word : {"ati", "rage", "mach", "264vt", "nvidia", "quadro", "geforce", "riva", "matrox",
             "intel", "sis"}) {
        EXPECT_EQ(lower.find(word), std::string::npos) << word;
    }
    EXPECT_TRUE(std::none_of(lower.begin(), lower.end(), [](unsigned char c) { return std::isdigit(c); }));

    GfxCaps caps;
    ASSERT_EQ(system->deviceCaps(0, GFX_DEVICE_HAL, &caps), GFX_OK);
    EXPECT_GE(caps.vertexShaderMajor, 2);
    EXPECT_GE(caps.pixelShaderMajor, 2);
    EXPECT_NE(caps.devCaps & GFX_DEVCAPS_HWTRANSFORMANDLIGHT, 0u);
    EXPECT_GE(caps.maxTextureWidth, 2048);
    EXPECT_GE(caps.maxAnisotropy, 1);
    // Anisotropic filtering only where its work per lookup is bounded.
    const bool anisotropic = (caps.textureFilterCaps & GFX_FILTERCAPS_MINFANISOTROPIC) != 0;
    // The filter flag and the maximum must agree: the flag is set exactly when maxAnisotropy is
    // above 1.
    EXPECT_EQ(anisotropic, caps.maxAnisotropy > 1);
    // Checked in one direction only. An unbounded renderer must not offer the filter, while a
    // bounded one is free to lack it.
    if (!glAnisotropyBounded(identifier.driver)) {
        EXPECT_FALSE(anisotropic) << identifier.driver;
    }
    EXPECT_NE(caps.textureAddressCaps & GFX_ADDRESSCAPS_BORDER, 0u);
    // Only the HAL device type exists here; reference and software devices are turned down,
    // whatever the adapter.
    EXPECT_EQ(system->deviceCaps(0, GFX_DEVICE_REF, &caps), GFX_ERR_NOT_AVAILABLE);
    EXPECT_EQ(system->deviceCaps(0, GFX_DEVICE_SW, &caps), GFX_ERR_NOT_AVAILABLE);

    struct Depth {
        GfxFormat format;
        GfxResult expected;
    };
    // Each depth format carries one expected result for both queries below, so the format check
    // and the match check cannot drift apart. The two packed formats D15S1 and D24X4S4 are
    // refused, the other four accepted.
    const Depth depths[] = {{GFX_FORMAT_D16, GFX_OK}, {GFX_FORMAT_D15S1, GFX_ERR_NOT_AVAILABLE},
        {GFX_FORMAT_D24X8, GFX_OK}, {GFX_FORMAT_D24S8, GFX_OK}, {GFX_FORMAT_D24X4S4, GFX_ERR_NOT_AVAILABLE},
        {GFX_FORMAT_D32, GFX_OK}};
    for (const Depth& d : depths) {
        EXPECT_EQ(system->checkDeviceFormat(0, GFX_DEVICE_HAL, GFX_FORMAT_X8R8G8B8, GFX_USAGE_DEPTHSTENCIL,
                      GFX_RESOURCE_SURFACE, d.format),
            d.expected)
            << gfxFormatInfo(d.format).name;
        EXPECT_EQ(system->checkDepthStencilMatch(0, GFX_DEVICE_HAL, GFX_FORMAT_X8R8G8B8, GFX_FORMAT_X8R8G8B8,
                      d.format),
            d.expected);
    }
    EXPECT_EQ(system->checkDeviceType(0, GFX_DEVICE_HAL, GFX_FORMAT_X8R8G8B8, GFX_FORMAT_A8R8G8B8, false), GFX_OK);
    // With a 32-bit display format, a back buffer may add alpha but may not drop to 16 bits.
    EXPECT_EQ(system->checkDeviceType(0, GFX_DEVICE_HAL, GFX_FORMAT_X8R8G8B8, GFX_FORMAT_R5G6B5, false),
        GFX_ERR_NOT_AVAILABLE);
    EXPECT_EQ(system->checkDeviceFormat(0, GFX_DEVICE_HAL, GFX_FORMAT_X8R8G8B8, 0, GFX_RESOURCE_TEXTURE,
                  GFX_FORMAT_DXT5),
        GFX_OK);
    // Starts at 0 so that the 1 expected below can only have been written by the call.
    int32_t quality = 0;
    EXPECT_EQ(system->checkDeviceMultiSampleType(0, GFX_DEVICE_HAL, GFX_FORMAT_X8R8G8B8, false, GFX_MULTISAMPLE_NONE,
                  &quality),
        GFX_OK);
    EXPECT_EQ(quality, 1);
    EXPECT_EQ(system->checkDeviceMultiSampleType(0, GFX_DEVICE_HAL, GFX_FORMAT_X8R8G8B8, false, GFX_MULTISAMPLE_4,
                  &quality),
        GFX_OK);

    // An ASSERT, because mode 0 is fetched next and needs at least one entry in the list.
    ASSERT_GE(system->adapterModeCount(0, GFX_FORMAT_X8R8G8B8), 1);
    GfxDisplayMode first;
    ASSERT_EQ(system->adapterMode(0, GFX_FORMAT_X8R8G8B8, 0, &first), GFX_OK);
    EXPECT_GE(first.width, 640);
    EXPECT_GE(first.height, 480);
}

// The fixture already holds a device on the context, so a further one must fail until that device
// is gone.
TEST_F(GlSystemTest, OneDeviceAtATimeOnAContext)
{
    std::unique_ptr<GfxDevice> second;
    EXPECT_EQ(system->createDevice(0, GFX_DEVICE_HAL, 0, backBuffer(64, 64, GFX_FORMAT_X8R8G8B8), &second),
        GFX_ERR_NOT_AVAILABLE);
    // A failed creation leaves the output pointer empty.
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(system->createDevice(0, GFX_DEVICE_REF, 0, backBuffer(64, 64, GFX_FORMAT_X8R8G8B8), &second),
        GFX_ERR_NOT_AVAILABLE);
    // The fixture's buffer, declaration and device are released while the system stays alive. The
    // same call that failed above then succeeds, which shows that the context is handed back when
    // its device dies.
    quadBuffer.reset();
    declaration.reset();
    device.reset();
    ASSERT_EQ(system->createDevice(0, GFX_DEVICE_HAL, 0, backBuffer(64, 64, GFX_FORMAT_X8R8G8B8), &second), GFX_OK);
    EXPECT_EQ(second->presentParameters().backBufferWidth, 64);
}

// Resources of the null device implement the same interfaces, so the compiler accepts them here.
// Only a check at run time can tell them apart, and each entry point that takes a resource needs
// its own.
TEST_F(GlSystemTest, ResourcesOfAnotherDeviceAreRefused)
{
    NullSystem nullSystem;
    std::unique_ptr<GfxDevice> nullDevice;
    ASSERT_EQ(nullSystem.createDevice(0, GFX_DEVICE_HAL, 0, backBuffer(64, 64, GFX_FORMAT_X8R8G8B8), &nullDevice),
        GFX_OK);
    std::unique_ptr<GfxTexture> texture;
    std::unique_ptr<GfxVertexBuffer> buffer;
    ASSERT_EQ(nullDevice->createTexture(4, 4, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    ASSERT_EQ(nullDevice->createVertexBuffer(64, 0, GFX_POOL_MANAGED, &buffer), GFX_OK);
    EXPECT_EQ(device->setTexture(0, texture.get()), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(device->setStreamSource(0, buffer.get(), 0, 16), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(device->setRenderTarget(0, nullDevice->backBuffer()), GFX_ERR_INVALID_CALL);
    // Only the source is foreign here; the destination belongs to the device. One wrong side is
    // enough for a refusal.
    EXPECT_EQ(device->stretchRect(nullDevice->backBuffer(), nullptr, device->backBuffer(), nullptr, GFX_TEXF_POINT),
        GFX_ERR_INVALID_CALL);
}

TEST_F(GlSystemTest, ResourcesMayOutliveTheirDevice)
{
    std::unique_ptr<GfxTexture> texture;
    std::unique_ptr<GfxIndexBuffer> indices;
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &texture), GFX_OK);
    ASSERT_EQ(device->createIndexBuffer(12, 0, GFX_FORMAT_INDEX16, GFX_POOL_MANAGED, &indices), GFX_OK);
    // The texture is left bound on purpose, so the device is torn down while a resource it refers
    // to still exists.
    ASSERT_EQ(device->setTexture(0, texture.get()), GFX_OK);
    quadBuffer.reset();
    declaration.reset();
    device.reset();
    EXPECT_FALSE(texture->deviceAlive());
    GfxLockedRect locked;
    // Locking a texture needs its device, so it fails cleanly once that is gone. The index buffer
    // below still locks.
    EXPECT_EQ(texture->lockRect(0, &locked, nullptr, 0), GFX_ERR_INVALID_CALL);
    void* data = nullptr;
    EXPECT_EQ(indices->lock(0, 0, &data, 0), GFX_OK); // CPU copy only
    EXPECT_EQ(indices->unlock(), GFX_OK);
    // The destructors run here without a device, which is the last thing under test: they must
    // cope with its absence.
    texture.reset();
    indices.reset();
}

} // namespace
} // namespace kv::test
