// The render core on the null device: its members set up with the device,
// the per-draw commit and the render settings.
#include "render/DeviceFixture.h"
#include "render/mesh/DXStreamDeclarations.h"
#include "render/shader/ShaderCore.h"
#include "render/state/DeviceStateCache.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

using namespace platform;

class RenderCoreTest : public testing::Test, protected test::DeviceFixture {
protected:
    bool start(int32_t details)
    {
        VideoSettings settings = windowed();
        settings.details = details;
        return startAndInitialize(settings) && render.initialize() && render.allocate_device();
    }
};

TEST_F(RenderCoreTest, TheDeviceStartsWithTheCachesDefaultsAndTheDeclarations)
{
    ASSERT_TRUE(start(2));
    EXPECT_TRUE(render.shaders().initialized());
    EXPECT_EQ(render.stateCache().device(), device().gfxDevice());
    EXPECT_NE(render.declarations().declaration(47), nullptr);
    EXPECT_EQ(nullDevice()->renderState(GFX_RS_FOGEND), FOG_DEFAULT_DISTANCE_BITS);
    system->log().clear();
    render.commitForDraw(false);
    // The shader state block's first apply: no fog, no culling, no alpha
    // test, opaque blending; only the culling and the destination blend
    // differ from the defaults.
    EXPECT_EQ(system->log().texts(), (std::vector<std::string> {"setRenderState(20, 1)", "setRenderState(22, 1)"}));
    render.deallocateRenderData();
    EXPECT_EQ(render.declarations().declaration(0), nullptr);
}

TEST_F(RenderCoreTest, TheAlphaMaskComesFromTheRenderSettings)
{
    ASSERT_TRUE(start(2));
    render.readSettings(test::iniFrom("[render]\nalpha_mask = 254.9\n"));
    render.shaders().stateBlock().setAlphaTest(ALPHA_TEST_MASK);
    render.commitForDraw(false);
    EXPECT_EQ(nullDevice()->renderState(GFX_RS_ALPHAREF), 254u);
}

} // namespace
} // namespace kv
