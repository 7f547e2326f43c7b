// The save-game screenshot on the null device under a render core: the shot
// through the scene's camera in its own camera mode, the target read back
// through a PNG, its failures, and the stored pictures shown in their slots.
#include "render/device/DeviceFixture.h"
#include "core/image/ImageBuffer.h"
#include "core/util/PackColor.h"
#include "render/pass/target/ProcRenderTargets.h"
#include "render/pass/target/RenderTextures.h"
#include "render/resource/texture/TextureManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

using namespace platform;

// 0xRRGGBB of a 3-byte pixel (stored blue, green, red).
uint32_t rgbAt(const ImageBuffer& image, int32_t x, int32_t y)
{
    const uint8_t* pixel = image.row(y) + x * image.bytesPerPixel();
    return static_cast<uint32_t>(pixel[0]) | static_cast<uint32_t>(pixel[1]) << 8
        | static_cast<uint32_t>(pixel[2]) << 16;
}

class SaveScreenshotTest : public testing::Test, protected test::DeviceFixture {
protected:
    bool start() { return makeDevice(windowed(640, 480)) && render.initialize() && render.allocate_device(); }
    ProcScreenShotExport& exportTarget()
    {
        return dynamic_cast<ProcScreenShotExport&>(*render.textures().find("procsavescreenshot", TEXTURE_FIND_NONE));
    }
    uint32_t clearRgb() const { return packColorRGB(host.color[0], host.color[1], host.color[2]) & 0xFFFFFFu; }

    test::FakeRenderScene scene;
};

TEST_F(SaveScreenshotTest, WithoutASceneTheClearedTargetIsSavedAsItIs)
{
    ASSERT_TRUE(start());
    ImageBuffer picture;
    ASSERT_TRUE(render.takeSaveScreenshot(picture, false));
    ASSERT_EQ(picture.width(), 320);
    ASSERT_EQ(picture.height(), 240);
    EXPECT_EQ(picture.bytesPerPixel(), 3);
    // Never drawn into, the target was cleared once when made: black, not
    // whatever the video memory held.
    EXPECT_EQ(rgbAt(picture, 0, 0), 0u);
    EXPECT_EQ(rgbAt(picture, 319, 239), 0u);
    EXPECT_FALSE(logged("Generate screen shot for save game"));
    EXPECT_TRUE(host.modeSwitches.empty());
}

TEST_F(SaveScreenshotTest, TheShotIsTakenInItsModeAndTheModeAndCameraComeBack)
{
    struct Case {
        const char* what;
        bool loading;
        bool hasCamera;
        bool screen;
        bool shot;
    };
    const Case cases[] = {
        {"a scene's view through its camera", false, true, false, true},
        {"a scene showing a screen: the clear colour alone", false, true, true, true},
        {"a scene without camera is not shot", false, false, false, false},
        {"nothing is shot while a game loads", true, true, false, false},
    };
    ASSERT_TRUE(start());
    host.scene = &scene;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.loading = c.loading;
        host.cameraMode = 4;
        host.shotMode = 1;
        host.modeSwitches.clear();
        scene.hasCamera = c.hasCamera;
        scene.screen = c.screen;
        scene.cameraCalls.clear();
        log->clear();
        ImageBuffer picture;
        ASSERT_TRUE(render.takeSaveScreenshot(picture, false));
        ASSERT_EQ(picture.width(), 320);
        EXPECT_EQ(logged("Generate screen shot for save game"), c.shot);
        if (c.shot) {
            EXPECT_EQ(host.modeSwitches, (std::vector<int32_t> {1, 4}));
            // A screen draws no scene, any other view as the pointer's camera.
            const std::string view = c.screen ? "render view 7" : "render view 2";
            EXPECT_EQ(scene.cameraCalls, (std::vector<std::string> {"prepare shot", view, "reset"}));
            EXPECT_EQ(rgbAt(picture, 160, 120), clearRgb());
        } else {
            EXPECT_TRUE(host.modeSwitches.empty());
            EXPECT_TRUE(scene.cameraCalls.empty());
        }
    }
    host.scene = nullptr;
}

TEST_F(SaveScreenshotTest, UnderThePlayerCameraTheShotGivesBackTheGamesOwnMode)
{
    ASSERT_TRUE(start());
    host.scene = &scene;
    // A script plays camera words: the frame draws by Player (12) over the
    // game's own mode, 10, which the shot must give back.
    host.cameraMode = 12;
    host.gameMode = 10;
    host.shotMode = 1;
    ImageBuffer picture;
    ASSERT_TRUE(render.takeSaveScreenshot(picture, false));
    EXPECT_EQ(host.modeSwitches, (std::vector<int32_t> {1, 10}));
    host.scene = nullptr;
}

TEST_F(SaveScreenshotTest, FailuresAreNamedAndLeaveWhatTheyCannotReplace)
{
    ASSERT_TRUE(start());
    host.scene = &scene;
    ImageBuffer picture;
    ASSERT_TRUE(picture.allocate(4, 4, false));
    picture.row(0)[0] = 7;

    // The PNG cannot be written: the picture stays as it was.
    system->script().failNext("getRenderTargetData", GFX_ERR_INVALID_CALL);
    EXPECT_FALSE(render.takeSaveScreenshot(picture, false));
    EXPECT_EQ(lastLine(), "Can't save screen shoot to file in memory");
    EXPECT_EQ(picture.width(), 4);
    EXPECT_EQ(picture.row(0)[0], 7);

    // A target without texture: the mode still comes back.
    host.cameraMode = 4;
    host.modeSwitches.clear();
    ProcScreenShotExport& target = exportTarget();
    target.release();
    EXPECT_FALSE(render.shootScreenshot(target, picture, false));
    EXPECT_TRUE(logged("Can't render screenshot: RT texture [procsavescreenshot] not allocated"));
    EXPECT_EQ(host.modeSwitches, (std::vector<int32_t> {RENDER_CAMERA_MODE_3D, 4}));

    // No target can be made: saving goes on with an empty picture.
    system->script().failAlways("createTexture", GFX_ERR_OUT_OF_VIDEO_MEMORY);
    ImageBuffer none;
    EXPECT_TRUE(render.takeSaveScreenshot(none, false));
    EXPECT_FALSE(none.hasPixels());
    system->script().clear("createTexture");
    host.scene = nullptr;
}

TEST_F(SaveScreenshotTest, StoredPicturesAreShownInTheirSlotsTextures)
{
    ASSERT_TRUE(start());
    ImageBuffer stored;
    ASSERT_TRUE(stored.allocate(320, 240, true));
    ASSERT_TRUE(render.showSaveScreenshot(2, stored));
    const DXTextureHandler* slot = render.textures().find("procsavescreenshot2", TEXTURE_FIND_NONE);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->texture(), nullptr);
    EXPECT_EQ(slot->width(), 320);
    EXPECT_EQ(slot->height(), 240);
    const auto* import = dynamic_cast<const ProcScreenShotImport*>(slot);
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->image().bytesPerPixel(), 3) << "kept without its alpha";

    // A slot the game does not have: nothing to show it in.
    EXPECT_FALSE(render.showSaveScreenshot(7, stored));
    EXPECT_TRUE(logged("Can't initialize save image texture 7"));

    // An import without a picture loads as nothing, and succeeds.
    ProcScreenShotImport empty(render.textures().environment(), "procsavescreenshot3");
    EXPECT_TRUE(empty.load());
    EXPECT_EQ(empty.texture(), nullptr);
}

} // namespace
} // namespace kv
