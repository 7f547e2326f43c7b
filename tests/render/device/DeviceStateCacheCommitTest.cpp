// The sampler states and lights the state cache commits to the device: a
// value the device already holds is not sent again, however the pending
// value got there, while every value the device does not hold is.
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/null/NullSystem.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/device/state/DeviceStateCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

using namespace platform;

struct SamplerSet {
    int32_t stage;
    GfxSamplerState state;
    uint32_t value;
};

struct SamplerStep {
    const char* what;
    bool forgetFirst;
    std::vector<SamplerSet> sets;
    std::vector<std::string> sent; // the device's sampler calls at the commit
};

class DeviceStateCacheCommitTest : public testing::Test {
protected:
    void SetUp() override
    {
        GfxPresentParameters parameters;
        parameters.backBufferWidth = 64;
        parameters.backBufferHeight = 64;
        ASSERT_EQ(system.createDevice(0, GFX_DEVICE_HAL, 0, parameters, &device), GFX_OK);
        cache.reset(device.get(), false);
        cache.commit();
        system.log().clear();
    }

    NullSystem system;
    std::unique_ptr<GfxDevice> device;
    DXStreamDeclarations declarations;
    DeviceStateCache cache {declarations};
};

TEST_F(DeviceStateCacheCommitTest, OnlyValuesTheDeviceDoesNotHoldAreSent)
{
    // The steps run in order on one cache, each after the last one's commit;
    // the device starts with point filtering on every stage.
    const std::string magLinear0 = "setSamplerState(0, 5, 2)";
    const SamplerStep steps[] = {
        {"a new value is sent", false, {{0, GFX_SAMP_MAGFILTER, GFX_TEXF_LINEAR}}, {magLinear0}},
        {"the value the device holds is not sent again", false, {{0, GFX_SAMP_MAGFILTER, GFX_TEXF_LINEAR}}, {}},
        {"a change undone before the commit sends nothing", false,
            {{0, GFX_SAMP_MAGFILTER, GFX_TEXF_POINT}, {0, GFX_SAMP_MAGFILTER, GFX_TEXF_LINEAR}}, {}},
        {"a held value beside a changed one sends the changed one alone", false,
            {{0, GFX_SAMP_MAGFILTER, GFX_TEXF_LINEAR}, {0, GFX_SAMP_MINFILTER, GFX_TEXF_LINEAR}},
            {"setSamplerState(0, 6, 2)"}},
        {"a held value set after a change of the same stage keeps the change", false,
            {{1, GFX_SAMP_MINFILTER, GFX_TEXF_LINEAR}, {1, GFX_SAMP_MAGFILTER, GFX_TEXF_POINT}},
            {"setSamplerState(1, 6, 2)"}},
        {"the value set back to the old one is sent", false, {{0, GFX_SAMP_MAGFILTER, GFX_TEXF_POINT}},
            {"setSamplerState(0, 5, 1)"}},
        {"after the cache forgets the device, a held value is sent again", true,
            {{0, GFX_SAMP_MAGFILTER, GFX_TEXF_POINT}}, {"setSamplerState(0, 5, 1)"}},
    };
    for (const SamplerStep& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.forgetFirst)
            cache.forget();
        for (const SamplerSet& set : step.sets)
            cache.setSamplerState(set.stage, set.state, set.value);
        cache.commit();
        const std::vector<std::string> sent = system.log().texts({"setSamplerState"});
        if (step.forgetFirst) {
            // A forgotten device hears every sampler state of every stage;
            // the one the step set is among them with its value.
            EXPECT_NE(std::find(sent.begin(), sent.end(), step.sent.front()), sent.end());
        } else {
            EXPECT_EQ(sent, step.sent);
        }
        system.log().clear();
    }
}

struct LightStep {
    const char* what;
    std::vector<int32_t> lights;  // slots set to the step's light
    float range;                  // of the step's light
    std::vector<int32_t> enabled; // slots switched on; the others off
    std::vector<std::string> sent;
};

TEST_F(DeviceStateCacheCommitTest, OnlyLightsTheDeviceDoesNotHoldAreSent)
{
    const LightStep steps[] = {
        {"a new light in slot 0, switched on", {0}, 10.0f, {0}, {"setLight(0, 1)", "lightEnable(0, 1)"}},
        {"the same light and switch again", {0}, 10.0f, {0}, {}},
        {"another range in the same slot", {0}, 20.0f, {0}, {"setLight(0, 1)"}},
        {"slot 0 off", {0}, 20.0f, {}, {"lightEnable(0, 0)"}},
        {"slot 3 set and on beside slot 0 as it is", {0, 3}, 20.0f, {3},
            {"setLight(3, 1)", "lightEnable(3, 1)"}},
        {"nothing changed", {0, 3}, 20.0f, {3}, {}},
    };
    for (const LightStep& step : steps) {
        SCOPED_TRACE(step.what);
        GfxLight light;
        light.type = GFX_LIGHT_POINT;
        light.range = step.range;
        for (const int32_t slot : step.lights)
            cache.setLight(slot, light);
        for (int32_t slot = 0; slot < DeviceStateCache::LIGHT_COUNT; ++slot)
            cache.enableLight(slot, std::find(step.enabled.begin(), step.enabled.end(), slot) != step.enabled.end());
        cache.commit();
        EXPECT_EQ(system.log().texts({"setLight", "lightEnable"}), step.sent);
        system.log().clear();
    }
}

} // namespace
} // namespace kv
