// The render core on the null device: its members set up with the device,
// the per-draw commit, and the frame that draws the game's mesh chunks and
// copies of the coloured one textured by the procedural maps.
#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "render/DeviceFixture.h"
#include "render/MeshChunkPreview.h"
#include "render/mesh/DXStreamDeclarations.h"
#include "render/shader/MultyShaderDynamic20.h"
#include "render/shader/ShaderCore.h"
#include "render/state/DeviceStateCache.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kv {
namespace {

using namespace platform;

// A chunk of a hexagon's worth of vertices (seven, or eighteen for the
// triangle list of format 9).
std::string chunk(int32_t formatId, int32_t count)
{
    std::unique_ptr<KvMeshStream> stream = KvMeshStream::create(formatId, count);
    MemoryStream out;
    EXPECT_GT(KvMeshStream::writeChunk(*stream, out), 0);
    return test::contentsOf(out);
}

class RenderCoreTest : public testing::Test, protected test::DeviceFixture {
protected:
    void withChunks()
    {
        host.files["mesh/preview_dc.kvms"] = chunk(2, 7);
        host.files["mesh/preview_bump.kvms"] = chunk(9, 18);
    }
    bool start(int32_t details)
    {
        VideoSettings settings = windowed();
        settings.details = details;
        return startAndInitialize(settings) && render.initialize() && render.allocate_device();
    }
    std::vector<const GfxCall*> draws()
    {
        std::vector<const GfxCall*> found;
        for (const GfxCall& call : system->log().calls()) {
            if (call.name == "drawPrimitive" || call.name == "drawIndexedPrimitive")
                found.push_back(&call);
        }
        return found;
    }
    // The calls named `name` before the first draw by drawPrimitive.
    std::vector<const GfxCall*> beforeFirstPlainDraw(const std::string& name)
    {
        std::vector<const GfxCall*> found;
        for (const GfxCall& call : system->log().calls()) {
            if (call.name == "drawPrimitive")
                break;
            if (call.name == name)
                found.push_back(&call);
        }
        return found;
    }
    // Every game has the five 2D procedural maps, each drawn on a copy of
    // the coloured shape.
    static constexpr size_t PROCEDURAL_COPIES = 5;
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

TEST_F(RenderCoreTest, TheAlphaMaskComesFromTheRenderSettings)
{
    ASSERT_TRUE(start(2));
    render.readSettings(test::iniFrom("[render]\nalpha_mask = 254.9\n"));
    render.shaders().stateBlock().setAlphaTest(ALPHA_TEST_MASK);
    render.commitForDraw(false);
    EXPECT_EQ(nullDevice()->renderState(GFX_RS_ALPHAREF), 254u);
}

TEST_F(RenderCoreTest, EveryFrameDrawsTheGamesMeshChunksThroughTheCache)
{
    withChunks();
    ASSERT_TRUE(start(2));
    for (int32_t frame = 0; frame < 2; ++frame) {
        system->log().clear();
        ASSERT_TRUE(render.renderFrame());
        const std::vector<const GfxCall*> drawn = draws();
        ASSERT_EQ(drawn.size(), 2u + PROCEDURAL_COPIES) << frame;
        EXPECT_EQ(drawn[0]->text(), "drawIndexedPrimitive(4, 0, 0, 7, 0, 6)");
        EXPECT_EQ(drawn[1]->text(), "drawPrimitive(4, 0, 6)");
        for (size_t copy = 2; copy < drawn.size(); ++copy)
            EXPECT_EQ(drawn[copy]->text(), "drawIndexedPrimitive(4, 0, 0, 7, 0, 6)");
        ASSERT_TRUE(device().endScene());
    }
    // The second frame sends only what the draws change between them: the
    // two formats, the colour and alpha sources of the three kinds of draw,
    // the blend of the opaque shapes and of the textured copies, and each
    // copy's texture.
    EXPECT_EQ(system->log().count("setVertexDeclaration"), 2);
    EXPECT_EQ(system->log().count("setTextureStageState"), 6);
    EXPECT_EQ(system->log().count("setRenderState"), 8);
    EXPECT_EQ(system->log().count("setTexture"), static_cast<int32_t>(PROCEDURAL_COPIES));
}

TEST_F(RenderCoreTest, WithoutDetailsTheFormatNineShapeIsDrawnInItsFallback)
{
    withChunks();
    ASSERT_TRUE(start(0));
    system->log().clear();
    ASSERT_TRUE(render.renderFrame());
    ASSERT_EQ(draws().size(), 2u + PROCEDURAL_COPIES);
    const std::vector<const GfxCall*> streams = beforeFirstPlainDraw("setStreamSource");
    ASSERT_FALSE(streams.empty());
    EXPECT_EQ(streams.back()->args[3], 32.0); // format 4's stride
}

TEST_F(RenderCoreTest, ABadChunkIsLoggedAndNotDrawn)
{
    withChunks();
    host.files["mesh/preview_bump.kvms"] = "not a mesh chunk at all";
    ASSERT_TRUE(start(2));
    EXPECT_TRUE(logged("Mesh chunk [preview_bump.kvms] is not a vertex stream"));
    system->log().clear();
    ASSERT_TRUE(render.renderFrame());
    EXPECT_EQ(draws().size(), 1u + PROCEDURAL_COPIES);
    EXPECT_EQ(system->log().count("drawPrimitive"), 0);
}

} // namespace
} // namespace kv
