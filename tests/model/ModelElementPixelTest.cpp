// Element drawing on the GL device with the default shader package: two
// crates through their instancing group and one by one give the same
// picture, and a skinned body looks alike on the fixed pipeline (skinned on
// the CPU) and with shaders (skinned by the bone palette).
#include "ElementDrawHostFake.h"
#include "ElementOwnerFake.h"

#include "core/path/PathTable.h"
#include "model/data/MeshInstance.h"
#include "platform/gfx/GfxBackends.h"
#include "render/pass/FrameView.h"
#include "support/GlTestDevice.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>

namespace kv {
namespace {

using namespace platform;

constexpr const char* PIXEL_CRATE_SOURCE = "element crate\nlod 0 box 2 2 2\nlod 1 box 2 2 2\nlod 2 box 2 2 2\n";
constexpr int32_t PIXEL_WIDTH = 128;
constexpr int32_t PIXEL_HEIGHT = 96;
constexpr GfxColor BACKGROUND = 0xFF204060;

class ModelElementPixelTest : public test::ModelElementFixture {
protected:
    void SetUp() override
    {
        ModelElementFixture::SetUp();
        environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
        gl = openHeadlessGfx();
        ASSERT_TRUE(gl) << "no headless OpenGL context";
        GfxPresentParameters parameters;
        parameters.backBufferWidth = PIXEL_WIDTH;
        parameters.backBufferHeight = PIXEL_HEIGHT;
        parameters.backBufferFormat = GFX_FORMAT_A8R8G8B8;
        parameters.autoDepthStencilFormat = GFX_FORMAT_D24S8;
        parameters.swapEffect = GFX_SWAP_DISCARD;
        ASSERT_EQ(gl->createDevice(0, GFX_DEVICE_HAL, GFX_CREATE_HARDWARE_VERTEXPROCESSING, parameters, &glDevice),
            GFX_OK);
        dds("crate_skin", 16);
        openTextures();
        TextureManagerFixture::textures->useDevice(glDevice.get(), VideoSettings {}, false);
        drawHost.textureManager = TextureManagerFixture::textures.get();
        drawHost.bindsTextures = true;
        ASSERT_TRUE(drawHost.declarations.allocate(glDevice.get(), false));
        drawHost.cache.reset(glDevice.get(), false);
        drawHost.cache.applyDefaults(false);
        drawHost.shaderCore.useStateCache(&drawHost.cache);
        std::filesystem::copy_file(KV_SHADER_PACKAGE, folder.file("shaders.0050"));
        paths.set(PATH_EXECUTABLE_FOLDER, folder.path());
        ASSERT_TRUE(drawHost.shaderCore.initialize(paths, false, false));

        MeshRuntime& runtime = meshRuntime();
        runtime.device = [this] {
            BufferDevice buffers;
            buffers.device = glDevice.get();
            buffers.fixedPipeline = owner.video.details == 0;
            return buffers;
        };
        runtime.stateCache = &drawHost.cache;
        runtime.prepareDraw = [this] {
            ShaderCore& shaders = drawHost.shaderCore;
            shaders.stateBlock().apply(drawHost.cache, shaders.alphaReferences());
            shaders.commitPrograms(false);
            drawHost.cache.commit();
        };

        owner.video.details = 2;
        owner.load(PIXEL_CRATE_SOURCE);
        setMaterial(0, 3, "crate_skin");
        owner.host = &drawHost;
        owner.pose = PoseMatrix::translation({-2.5f, 0.0f, 5.0f});
        other.name = "crate_02";
        other.sharedData = owner.data.get();
        other.textures = owner.textures;
        other.video = owner.video;
        other.host = &drawHost;
        other.pose = PoseMatrix::translation({2.5f, 0.5f, 6.0f});

        // Looking down +z from the origin, orthographic: x in -6..6, y in
        // -4.5..4.5, depth 0..100.
        view.hasCamera = true;
        view.camera.view = Matrix4::identity();
        view.camera.viewInverse = Matrix4::identity();
        Matrix4 projection = Matrix4::identity();
        projection.m[0][0] = 1.0f / 6.0f;
        projection.m[1][1] = 1.0f / 4.5f;
        projection.m[2][2] = 0.01f;
        projection.m[3][3] = 1.0f;
        view.camera.projection = projection;
        view.camera.viewProjection = projection;
    }
    void TearDown() override
    {
        drawHost.shaderCore.releaseAll();
        TextureManagerFixture::textures.reset();
        meshRuntime() = MeshRuntime {};
        ModelElementFixture::TearDown();
    }

    // The two crates drawn into a cleared target, read back on a grid.
    std::vector<uint32_t> picture(const std::function<void()>& draw)
    {
        EXPECT_EQ(glDevice->clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, BACKGROUND, 1.0f, 0), GFX_OK);
        EXPECT_EQ(glDevice->beginScene(), GFX_OK);
        draw();
        EXPECT_EQ(glDevice->endScene(), GFX_OK);
        std::vector<uint32_t> pixels;
        for (int32_t y = 2; y < PIXEL_HEIGHT; y += 4)
            for (int32_t x = 2; x < PIXEL_WIDTH; x += 4)
                pixels.push_back(test::readPixel(*glDevice, glDevice->renderTarget(0), x, y));
        return pixels;
    }

    test::ScopedEnvironment environment;
    std::unique_ptr<GfxSystem> gl;
    std::unique_ptr<GfxDevice> glDevice;
    test::ElementDrawHostFake drawHost;
    test::TempDir folder;
    PathTable paths;
    FrameView view;
    test::ElementOwnerFake other;
};

// The largest difference of one colour channel between two pixels.
int32_t channelDistance(uint32_t a, uint32_t b)
{
    int32_t largest = 0;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const int32_t difference = static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF);
        largest = std::max(largest, difference < 0 ? -difference : difference);
    }
    return largest;
}
constexpr int32_t LOOSE_TOLERANCE = 16;

// Full ambient light: the crate shows its texture's colours.
void lightFully(ModelElement& element)
{
    element.currentSlot().materials[0]->colour(MATERIAL_COLOUR_AMBIENT) = {1.0f, 1.0f, 1.0f, 1.0f};
}

TEST_F(ModelElementPixelTest, ASkinnedKeeperLooksAlikeOnTheFixedPipelineAndWithShaders)
{
    // The keeper's body: a chain of twenty bones at its bind pose, skinned
    // on the CPU for the fixed pipeline and by the vertex program's bone
    // palette with shaders. The view is narrowed to x -0.4..0.4, y -1..1.
    owner.data.reset();
    owner.load("element body\nlod 0 limb 20 0.08\nlod 1 limb 20 0.08\nlod 2 limb 20 0.08\n");
    setMaterial(0, 3, "crate_skin");
    owner.mapBones = false;
    owner.pose = PoseMatrix::translation({0.0f, -0.8f, 5.0f});
    view.camera.projection.m[0][0] = 1.0f / 0.4f;
    view.camera.projection.m[1][1] = 1.0f;
    view.camera.viewProjection = view.camera.projection;

    std::vector<uint32_t> pictures[2];
    const int32_t details[2] = {0, 2};
    for (int32_t path = 0; path < 2; ++path) {
        SCOPED_TRACE(details[path]);
        owner.video.details = details[path];
        drawHost.videoSettings.details = details[path];
        ModelElement body(owner, 0);
        ASSERT_TRUE(body.pushAllLods());
        EXPECT_EQ(body.currentSlot().instance != nullptr, details[path] == 0);
        lightFully(body);
        pictures[path] = picture([&] { EXPECT_TRUE(body.drawPart(view, 0.0f, 0, -1)); });
        ASSERT_TRUE(body.popAllLods(false));
    }
    // Both must put the body in the same place and show its texture in
    // about the same colours.
    size_t fixedCovered = 0;
    size_t shadedCovered = 0;
    size_t both = 0;
    for (size_t k = 0; k < pictures[0].size(); ++k) {
        const bool fixed = (pictures[0][k] & 0xFFFFFF) != (BACKGROUND & 0xFFFFFF);
        const bool shaded = (pictures[1][k] & 0xFFFFFF) != (BACKGROUND & 0xFFFFFF);
        fixedCovered += fixed ? 1 : 0;
        shadedCovered += shaded ? 1 : 0;
        both += fixed && shaded ? 1 : 0;
        if (fixed && shaded) {
            EXPECT_LE(channelDistance(pictures[0][k], pictures[1][k]), LOOSE_TOLERANCE) << k;
        }
    }
    EXPECT_GT(fixedCovered, 10u);
    EXPECT_GE(both * 10, fixedCovered * 9);
    EXPECT_GE(both * 10, shadedCovered * 9);
}

TEST_F(ModelElementPixelTest, AnInstancingGroupDrawsTheSamePictureAsItsMembersOneByOne)
{
    ModelElement first(owner, 0);
    ModelElement second(other, 0);
    owner.elements = {&first};
    other.elements = {&second};

    // Physics on the models keeps them out of instancing: each draws itself.
    owner.flags = other.flags = 0x4000;
    ASSERT_TRUE(first.pushAllLods());
    ASSERT_TRUE(second.pushAllLods());
    ASSERT_TRUE(mesh(0, 0).instanceGroups.empty());
    lightFully(first);
    lightFully(second);
    const std::vector<uint32_t> alone = picture([&] {
        EXPECT_TRUE(first.drawPart(view, 0.0f, 0, -1));
        EXPECT_TRUE(second.drawPart(view, 0.0f, 0, -1));
    });
    ASSERT_TRUE(second.popAllLods(false));
    ASSERT_TRUE(first.popAllLods(false));

    owner.flags = other.flags = 0;
    ASSERT_TRUE(first.pushAllLods());
    ASSERT_TRUE(second.pushAllLods());
    ASSERT_EQ(mesh(0, 0).instanceGroups.size(), 1u);
    lightFully(first);
    lightFully(second);
    const std::vector<uint32_t> grouped = picture([&] { EXPECT_TRUE(first.drawGroupPart(view, 0, 0)); });
    ASSERT_TRUE(second.popAllLods(false));
    ASSERT_TRUE(first.popAllLods(false));

    ASSERT_EQ(alone.size(), grouped.size());
    size_t covered = 0;
    for (size_t k = 0; k < alone.size(); ++k) {
        EXPECT_PRED_FORMAT2(test::rgbNear, grouped[k], alone[k]) << k;
        if ((alone[k] & 0xFFFFFF) != (BACKGROUND & 0xFFFFFF))
            ++covered;
    }
    // Two crates of 2 x 2 in a view of 12 x 9: about 7% of the grid each.
    EXPECT_GT(covered, alone.size() / 20);
    EXPECT_LT(covered, alone.size() / 3);
}

} // namespace
} // namespace kv
