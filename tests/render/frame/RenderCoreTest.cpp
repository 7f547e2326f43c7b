// The render core on the null device: its members set up with the device,
// the per-draw commit and the render settings.
#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "render/device/DeviceFixture.h"
#include "render/device/mesh/DXStreamDeclarations.h"
#include "render/resource/shader/MultyShaderDynamic20.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/device/state/DeviceStateCache.h"
#include "render/frame/RenderElementTarget.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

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

TEST_F(RenderCoreTest, TheShaderCoreLoadsTheDefaultPackageBesideTheGame)
{
    test::TempDir folder;
    std::filesystem::copy_file(KV_SHADER_PACKAGE, folder.file("shaders.0050"));
    host.paths.set(PATH_EXECUTABLE_FOLDER, folder.path());
    host.flags = RENDER_DEBUG_RESOURCE_LOG;
    ASSERT_TRUE(start(2));
    EXPECT_TRUE(render.shaders().initialized()) << log->lastText();
    EXPECT_EQ(render.shaders().dynamic().vertexProgramCount(), 13560);
    bool loaded = false;
    for (int32_t i = 0; i < log->recordCount(); ++i)
        loaded = loaded || log->record(i).text == "Loaded container render shaders from file [" +
            folder.file("shaders.0050") + "]";
    EXPECT_TRUE(loaded);
    render.release();
}

TEST_F(RenderCoreTest, TheDeviceStartsWithTheCachesDefaultsAndTheDeclarations)
{
    ASSERT_TRUE(start(2));
    // The game has no shader package: the frame runs without programs.
    EXPECT_FALSE(render.shaders().initialized());
    EXPECT_EQ(host.paths.get(PATH_SHADER_PACKAGE_NAME), "shaders.0050");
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

// Textures bound on any stages since the last draw reach the device at the
// next commit, in stage order, and only then.
TEST_F(RenderCoreTest, BoundTexturesReachTheirStagesInOrderOnce)
{
    ASSERT_TRUE(start(2));
    std::array<std::unique_ptr<GfxTexture>, 7> textures;
    for (std::unique_ptr<GfxTexture>& texture : textures)
        ASSERT_EQ(device().gfxDevice()->createTexture(4, 4, 1, 0, GFX_FORMAT_A8R8G8B8, GFX_POOL_MANAGED, &texture),
            GFX_OK);
    render.commitForDraw(false);
    const std::array<std::vector<int32_t>, 7> cases = {{
        {0}, {8, 7}, {15, 3, 9, 0}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}, {6}, {14}}};
    TextureBindings& bindings = render.shaders().textureBindings();
    for (size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        // Another texture each time, so each stage marked sends one.
        for (const int32_t stage : cases[c]) {
            bindings.dirty[static_cast<size_t>(stage)] = true;
            bindings.textures[static_cast<size_t>(stage)] = textures[c].get();
        }
        for (const bool again : {false, true}) {
            system->log().clear();
            render.commitForDraw(false);
            std::vector<int32_t> stages;
            for (const std::string& text : system->log().texts()) {
                int32_t stage = -1;
                if (std::sscanf(text.c_str(), "setTexture(%d,", &stage) == 1)
                    stages.push_back(stage);
            }
            std::vector<int32_t> expected = again ? std::vector<int32_t> {} : cases[c];
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(stages, expected) << (again ? "the second commit" : "the first commit");
            EXPECT_EQ(std::count(bindings.dirty.begin(), bindings.dirty.end(), true), 0);
        }
    }
}

TEST_F(RenderCoreTest, TheAlphaMaskComesFromTheRenderSettings)
{
    ASSERT_TRUE(start(2));
    render.readSettings(test::iniFrom("[render]\nalpha_mask = 254.9\n"));
    render.shaders().stateBlock().setAlphaTest(ALPHA_TEST_MASK);
    render.commitForDraw(false);
    EXPECT_EQ(nullDevice()->renderState(GFX_RS_ALPHAREF), 254u);
}

TEST_F(RenderCoreTest, TheBloomAndTheMaterialsFogComeFromTheGamesViewValues)
{
    RenderElementTarget target(render, 0.0, 0.0);
    // Before a sky wrote them: the initial values.
    EXPECT_EQ(render.skyBloom(), (std::array<float, 3> {0.4f, 1.0f, 0.9f}));
    EXPECT_EQ(target.fog().start, 1000.0f);
    host.views[VIEW_BLOOM] = 0.6f;
    host.views[VIEW_BLOOM + 2] = 1.5f;
    host.views[VIEW_FOG_NEAR] = 20.0f;
    host.views[VIEW_FOG_FAR] = 400.0f;
    host.views[VIEW_HORIZON + 1] = 0.25f;
    EXPECT_EQ(render.skyBloom(), (std::array<float, 3> {0.6f, 1.0f, 1.5f}));
    const MaterialFog fog = target.fog();
    EXPECT_EQ(fog.start, 20.0f);
    EXPECT_EQ(fog.end, 400.0f);
    EXPECT_EQ(fog.colour, (std::array<float, 3> {1.0f, 0.25f, 1.0f}));
}

} // namespace
} // namespace kv
