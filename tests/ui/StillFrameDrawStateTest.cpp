// What drawing the layer leaves behind for the passes after it: the blend
// mode cached in the shader core says "as the last draw left it", so the
// next pass applies its own mode again.
#include "ui/StillFrameFixture.h"

#include "render/resource/shader/ShaderCore.h"
#include "render/resource/shader/ShaderStateBlock.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

class StillFrameDrawStateTest : public test::StillFrameFixture, public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ready()); }
    void TearDown() override { render.release(); }
    ShaderStateBlock& block() { return render.shaders().stateBlock(); }
};

TEST_F(StillFrameDrawStateTest, AfterTheLayerTheCachedBlendModeIsKeepAndUnapplied)
{
    // An empty layer draws nothing and leaves the cache alone.
    block().setBlend(BLEND_MODE_ALPHA);
    block().apply(render.stateCache(), render.shaders().alphaReferences());
    ASSERT_TRUE(block().blendApplied());
    EXPECT_TRUE(data().render(0));
    EXPECT_EQ(block().blendMode(), BLEND_MODE_ALPHA);
    EXPECT_TRUE(block().blendApplied());

    ASSERT_NE(whiteItem("panel", 0), nullptr);
    EXPECT_TRUE(data().render(0));
    EXPECT_EQ(block().blendMode(), BLEND_MODE_KEEP);
    EXPECT_FALSE(block().blendApplied());
    // The pass after it asks for alpha blending, and gets it applied.
    block().setBlend(BLEND_MODE_ALPHA);
    EXPECT_FALSE(block().blendApplied());
}

} // namespace
} // namespace kv
