/*
 * Asks a NullSystem about its adapters, has it create devices, and checks the result codes. The
 * answers to the adapter queries come from the NullAdapter given to the constructor, so a test
 * edits the modes and depth formats before it builds the system. Creation can also be made to fail
 * through script(), which picks calls by method name, and log() keeps the calls with their
 * arguments as text.
 */
#include "platform/gfx/null/NullSystem.h"

#include <gtest/gtest.h>

namespace kv::platform {
namespace {

// An adapter or mode index out of range gives INVALID_CALL, while something the adapter just does
// not offer gives NOT_AVAILABLE.
TEST(NullSystemTest, AnswersTheAdapterSearchFromItsConfiguration)
{
    NullAdapter adapter = NullSystem::defaultAdapter();
    adapter.modes.push_back({320, 240, 60, GFX_FORMAT_X8R8G8B8});
    adapter.modes.push_back({800, 600, 60, GFX_FORMAT_X8R8G8B8}); // a repeat
    adapter.depthFormats = {GFX_FORMAT_D16, GFX_FORMAT_D24S8};
    NullSystem system({adapter});

    ASSERT_EQ(system.adapterCount(), 1);
    EXPECT_EQ(system.adapterModeCount(0, GFX_FORMAT_X8R8G8B8), 5);
    EXPECT_EQ(system.adapterModeCount(0, GFX_FORMAT_R5G6B5), 0);
    GfxDisplayMode mode;
    ASSERT_EQ(system.adapterMode(0, GFX_FORMAT_X8R8G8B8, 0, &mode), GFX_OK);
    EXPECT_EQ(mode.width, 640);
    // Five modes have the indices 0 to 4, so 5 is the first past the end.
    EXPECT_EQ(system.adapterMode(0, GFX_FORMAT_X8R8G8B8, 5, &mode), GFX_ERR_INVALID_CALL);

    GfxCaps caps;
    EXPECT_EQ(system.deviceCaps(0, GFX_DEVICE_HAL, &caps), GFX_OK);
    EXPECT_EQ(caps.vertexShaderMajor, 2);
    EXPECT_EQ(system.deviceCaps(0, GFX_DEVICE_REF, &caps), GFX_ERR_NOT_AVAILABLE);
    EXPECT_EQ(system.deviceCaps(1, GFX_DEVICE_HAL, &caps), GFX_ERR_INVALID_CALL);

    struct Candidate {
        GfxFormat format;
        GfxResult expected;
    };
    // Both depth queries must agree on each row, and only the two formats put in depthFormats
    // pass.
    const Candidate depths[] = {
        {GFX_FORMAT_D16, GFX_OK}, {GFX_FORMAT_D15S1, GFX_ERR_NOT_AVAILABLE}, {GFX_FORMAT_D24X8, GFX_ERR_NOT_AVAILABLE},
        {GFX_FORMAT_D24S8, GFX_OK}, {GFX_FORMAT_D24X4S4, GFX_ERR_NOT_AVAILABLE}, {GFX_FORMAT_D32, GFX_ERR_NOT_AVAILABLE},
    };
    for (const Candidate& c : depths) {
        EXPECT_EQ(system.checkDeviceFormat(0, GFX_DEVICE_HAL, GFX_FORMAT_X8R8G8B8, GFX_USAGE_DEPTHSTENCIL,
                      GFX_RESOURCE_SURFACE, c.format),
            c.expected);
        EXPECT_EQ(system.checkDepthStencilMatch(0, GFX_DEVICE_HAL, GFX_FORMAT_X8R8G8B8, GFX_FORMAT_A8R8G8B8, c.format),
            c.expected);
    }
    EXPECT_EQ(system.checkDeviceType(0, GFX_DEVICE_HAL, GFX_FORMAT_X8R8G8B8, GFX_FORMAT_A8R8G8B8, true), GFX_OK);
    EXPECT_EQ(system.checkDeviceType(0, GFX_DEVICE_REF, GFX_FORMAT_X8R8G8B8, GFX_FORMAT_A8R8G8B8, true),
        GFX_ERR_NOT_AVAILABLE);
    // Starts at a value neither call gives, so both writes show: 1 for four samples, and 0, not
    // the old value, when eight are refused.
    int32_t quality = -1;
    EXPECT_EQ(system.checkDeviceMultiSampleType(0, GFX_DEVICE_HAL, GFX_FORMAT_X8R8G8B8, false, GFX_MULTISAMPLE_4,
                  &quality),
        GFX_OK);
    EXPECT_EQ(quality, 1);
    EXPECT_EQ(system.checkDeviceMultiSampleType(0, GFX_DEVICE_HAL, GFX_FORMAT_X8R8G8B8, false, GFX_MULTISAMPLE_8,
                  &quality),
        GFX_ERR_NOT_AVAILABLE);
    EXPECT_EQ(quality, 0);
}

TEST(NullSystemTest, DeviceCreationFollowsTheScript)
{
    NullSystem system;
    GfxPresentParameters parameters;
    parameters.backBufferWidth = 640;
    parameters.backBufferHeight = 480;
    // The next two calls fail and the third goes through.
    system.script().failNext("createDevice", GFX_ERR_DEVICE_LOST, 2);
    std::unique_ptr<GfxDevice> device;
    EXPECT_EQ(system.createDevice(0, GFX_DEVICE_HAL, 0x20, parameters, &device), GFX_ERR_DEVICE_LOST);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(system.createDevice(0, GFX_DEVICE_HAL, 0x20, parameters, &device), GFX_ERR_DEVICE_LOST);
    ASSERT_EQ(system.createDevice(0, GFX_DEVICE_HAL, 0x20, parameters, &device), GFX_OK);
    EXPECT_EQ(device->presentParameters().backBufferWidth, 640);
    // The scripted failures are logged too: two refusals and one success make 3.
    EXPECT_EQ(system.log().count("createDevice"), 3);
    // Arguments are written in decimal, so 0x20 reads 32.
    EXPECT_EQ(system.log().last("createDevice")->text(), "createDevice(0, 1, 32, 640, 480, 22, 1)");

    std::unique_ptr<GfxDevice> other;
    EXPECT_EQ(system.createDevice(0, GFX_DEVICE_REF, 0x20, parameters, &other), GFX_ERR_NOT_AVAILABLE);
    parameters.backBufferWidth = 0;
    EXPECT_EQ(system.createDevice(0, GFX_DEVICE_HAL, 0x20, parameters, &other), GFX_ERR_INVALID_CALL);
}

TEST(NullSystemTest, AScriptedFailureCanWaitForCallsThatGoAheadFirst)
{
    NullSystem system;
    GfxPresentParameters parameters;
    parameters.backBufferWidth = 640;
    parameters.backBufferHeight = 480;
    // One call goes ahead, the next two fail, and the script is then used up, so the fourth
    // succeeds.
    system.script().failAfter("createDevice", 1, GFX_ERR_OUT_OF_VIDEO_MEMORY, 2);
    std::vector<GfxResult> results;
    for (int i = 0; i < 4; ++i) {
        // Declared inside the loop so that a device made in one pass is destroyed before the next
        // call.
        std::unique_ptr<GfxDevice> device;
        results.push_back(system.createDevice(0, GFX_DEVICE_HAL, 0x20, parameters, &device));
    }
    const GfxResult failed = GFX_ERR_OUT_OF_VIDEO_MEMORY;
    EXPECT_EQ(results, (std::vector<GfxResult>{GFX_OK, failed, failed, GFX_OK}));
}

} // namespace
} // namespace kv::platform
