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
#include <cmath>
#include <filesystem>

namespace kv {
namespace {

using namespace platform;

constexpr const char* PIXEL_CRATE_SOURCE = "element crate\nlod 0 box 2 2 2\nlod 1 box 2 2 2\nlod 2 box 2 2 2\n";
constexpr int32_t PIXEL_WIDTH = 128;
constexpr int32_t PIXEL_HEIGHT = 96;
constexpr GfxColor BACKGROUND = 0xFF204060;

// Full ambient light: the crate shows its texture's colours.
void lightFully(ModelElement& element)
{
    element.currentSlot().materials[0]->colour(MATERIAL_COLOUR_AMBIENT) = {1.0f, 1.0f, 1.0f, 1.0f};
}

// The pictures are read on a grid of every fourth pixel from the second; the
// view spans x -6..6 and y -4.5..4.5 (top row first), so that a grid step is
// this long in the world both ways.
constexpr int32_t GRID_FIRST = 2;
constexpr int32_t GRID_PIXELS = 4;
constexpr int32_t GRID_COLUMNS = (PIXEL_WIDTH - GRID_FIRST + GRID_PIXELS - 1) / GRID_PIXELS;
constexpr float GRID_STEP = 12.0f * GRID_PIXELS / PIXEL_WIDTH;
static_assert(GRID_STEP == 9.0f * GRID_PIXELS / PIXEL_HEIGHT, "square pixels");

// The lowest and highest world y of the grid points drawn over in the grid
// column nearest to world x; false when none is.
bool coveredRange(const std::vector<uint32_t>& picture, float x, float& low, float& high)
{
    const float pixelX = (x + 6.0f) / 12.0f * PIXEL_WIDTH;
    const int32_t column = std::clamp(static_cast<int32_t>(std::lround((pixelX - GRID_FIRST - 0.5f) / GRID_PIXELS)), 0,
        GRID_COLUMNS - 1);
    bool any = false;
    for (size_t k = static_cast<size_t>(column); k < picture.size(); k += GRID_COLUMNS) {
        if ((picture[k] & 0xFFFFFF) == (BACKGROUND & 0xFFFFFF))
            continue;
        const int32_t row = GRID_FIRST + GRID_PIXELS * static_cast<int32_t>(k / GRID_COLUMNS);
        const float y = 4.5f - (static_cast<float>(row) + 0.5f) / PIXEL_HEIGHT * 9.0f;
        low = any ? std::min(low, y) : y;
        high = any ? std::max(high, y) : y;
        any = true;
    }
    return any;
}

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
        for (int32_t y = GRID_FIRST; y < PIXEL_HEIGHT; y += GRID_PIXELS)
            for (int32_t x = GRID_FIRST; x < PIXEL_WIDTH; x += GRID_PIXELS)
                pixels.push_back(test::readPixel(*glDevice, glDevice->renderTarget(0), x, y));
        return pixels;
    }

    // The two models drawn each by itself (physics on them keeps them out
    // of instancing) and then through their instancing group.
    struct Pictures {
        std::vector<uint32_t> alone;
        std::vector<uint32_t> grouped;
    };
    Pictures drawAloneAndGrouped()
    {
        Pictures pictures;
        ModelElement first(owner, 0);
        ModelElement second(other, 0);
        owner.elements = {&first};
        other.elements = {&second};

        owner.flags = other.flags = 0x4000;
        EXPECT_TRUE(first.pushAllLods());
        EXPECT_TRUE(second.pushAllLods());
        EXPECT_TRUE(mesh(0, 0).instanceGroups.empty());
        lightFully(first);
        lightFully(second);
        pictures.alone = picture([&] {
            EXPECT_TRUE(first.drawPart(view, 0.0f, 0, -1));
            EXPECT_TRUE(second.drawPart(view, 0.0f, 0, -1));
        });
        EXPECT_TRUE(second.popAllLods(false));
        EXPECT_TRUE(first.popAllLods(false));

        owner.flags = other.flags = 0;
        EXPECT_TRUE(first.pushAllLods());
        EXPECT_TRUE(second.pushAllLods());
        EXPECT_EQ(mesh(0, 0).instanceGroups.size(), 1u);
        lightFully(first);
        lightFully(second);
        pictures.grouped = picture([&] { EXPECT_TRUE(first.drawGroupPart(view, 0, 0)); });
        EXPECT_TRUE(second.popAllLods(false));
        EXPECT_TRUE(first.popAllLods(false));
        return pictures;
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


TEST_F(ModelElementPixelTest, ASkinnedKeeperLooksAlikeOnTheFixedPipelineAndWithShaders)
{
    // The keeper's body: a chain of twenty bones at its bind pose, skinned
    // on the CPU for the fixed pipeline and by the vertex program's bone
    // palette with shaders. The view is narrowed to x -0.4..0.4, y -1..1.
    owner.data.reset();
    owner.load("element body\nlod 0 limb 20 0.08\nlod 1 limb 20 0.08\nlod 2 limb 20 0.08\n");
    setMaterial(0, 3, "crate_skin");
    // As in a model of its own without animation: every bone mapped, none
    // driven by a skeleton bone.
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
        // The render update's skin pass, as a model in view runs it.
        body.flags |= ModelElement::FLAG_IN_VIEW;
        body.updateSkin(0, true);
        lightFully(body);
        pictures[path] = picture([&] { EXPECT_TRUE(body.drawPart(view, 0.0f, 0, -1)); });
        ASSERT_TRUE(body.popAllLods(false));
    }
    // Both must stand the body in its bind pose at the model's place, 1.6
    // high from -0.8 (rows 10% to 90% of the view from the bottom), not
    // folded onto its joints nor moved by the model's pose twice; and show
    // its texture in about the same colours.
    for (int32_t path = 0; path < 2; ++path) {
        SCOPED_TRACE(details[path]);
        int32_t lowest = PIXEL_HEIGHT;
        int32_t highest = -1;
        for (size_t k = 0; k < pictures[path].size(); ++k) {
            if ((pictures[path][k] & 0xFFFFFF) == (BACKGROUND & 0xFFFFFF))
                continue;
            const int32_t row = GRID_FIRST + static_cast<int32_t>(k / GRID_COLUMNS) * GRID_PIXELS;
            lowest = std::min(lowest, row);
            highest = std::max(highest, row);
        }
        EXPECT_LE(lowest, PIXEL_HEIGHT * 15 / 100);
        EXPECT_GE(highest, PIXEL_HEIGHT * 85 / 100);
    }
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
    const Pictures pictures = drawAloneAndGrouped();
    ASSERT_EQ(pictures.alone.size(), pictures.grouped.size());
    size_t covered = 0;
    for (size_t k = 0; k < pictures.alone.size(); ++k) {
        EXPECT_PRED_FORMAT2(test::rgbNear, pictures.grouped[k], pictures.alone[k]) << k;
        if ((pictures.alone[k] & 0xFFFFFF) != (BACKGROUND & 0xFFFFFF))
            ++covered;
    }
    // Two crates of 2 x 2 in a view of 12 x 9: about 7% of the grid each.
    EXPECT_GT(covered, pictures.alone.size() / 20);
    EXPECT_LT(covered, pictures.alone.size() / 3);
}

TEST_F(ModelElementPixelTest, AShapePutOffItsOriginIsDrawnWhereItWasPutAloneAndInItsGroup)
{
    // A head of 1 x 1 x 1 put 1.75 up (the keeper's is so put), on models
    // standing at y 0 and y 0.5: the heads show at 1.75 and 2.25, not put
    // up a second time when they are drawn.
    owner.data.reset();
    owner.load("element head\nlod 0 box 1 1 1 at 0 1.75 0\nlod 1 box 1 1 1 at 0 1.75 0\n"
               "lod 2 box 1 1 1 at 0 1.75 0\n");
    setMaterial(0, 3, "crate_skin");
    other.sharedData = owner.data.get();
    const Pictures pictures = drawAloneAndGrouped();
    const struct {
        float x;
        float centre;
    } heads[] = {{-2.5f, 1.75f}, {2.5f, 2.25f}};
    for (const auto& head : heads) {
        SCOPED_TRACE(head.x);
        for (const std::vector<uint32_t>* drawn : {&pictures.alone, &pictures.grouped}) {
            SCOPED_TRACE(drawn == &pictures.alone ? "alone" : "grouped");
            float low = 0.0f;
            float high = 0.0f;
            ASSERT_TRUE(coveredRange(*drawn, head.x, low, high));
            EXPECT_NEAR((low + high) * 0.5f, head.centre, GRID_STEP);
            EXPECT_NEAR(high - low, 1.0f, 2.0f * GRID_STEP);
        }
    }
}

} // namespace
} // namespace kv
