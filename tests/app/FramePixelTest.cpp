// The renderer's pictures drawn by OpenGL on Mesa's software rasterizer,
// without a window: the splash screen from the loose textures over the whole
// view, and a loaded scene's cube (a model file of the game, textured from
// the packages) drawn through the render queue with the 2D layer over it;
// the sea, a model file too, reports its plane to the mirror pass. The cases
// of a lamp on the cube (its strip, its lit side, the mirror) hang a point
// lamp of the game's light data in the scene.
#include "core/image/ImageBuffer.h"
#include "kvimage/ImageWriter.h"
#include "kvimage/PictureConverter.h"
#include "kvimage/TextureFixtures.h"
#include "platform/gfx/GfxBackends.h"
#include "app/GameMeshRuntime.h"
#include "app/HeadlessRender.h"
#include "render/device/DeviceFixture.h"
#include "render/resource/shader/MultyShaderDynamic20.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "render/pass/target/RenderTextures.h"
#include "scene/Scene.h"
#include "scene/CameraCore.h"
#include "scene/SceneDataRegistry.h"
#include "scene/kinds/SceneDataManager.h"
#include "scene/kinds/SceneKindFactory.h"
#include "scene/ObjectRepository.h"
#include "support/GlTestDevice.h"
#include "support/PackageGame.h"
#include "support/SampleData.h"
#include "support/ScopedEnvironment.h"
#include "support/StreamBytes.h"
#include "model/Model.h"
#include "model/ModelElement.h"
#include "render/resource/material/Material.h"
#include "model/data/ModelFiles.h"
#include "scene/FakeSceneHost.h"
#include "scene/kinds/LightDataManager.h"
#include "scene/light/KvLightPoint.h"
#include "ui/StillFrameCore.h"
#include "support/SceneResources.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace kv {
namespace {

using namespace platform;

constexpr uint32_t SPLASH = 0xFF3A6EA5;
constexpr const char* CUBE_TEXTURE = "cube_colour";
// The lamp over the cube: above the camera's left, before the cube.
constexpr Vector3 LAMP_BEFORE_THE_CUBE {-1.5f, 1.0f, -2.5f};
constexpr uint32_t CUBE = 0xFF20C040;
// The cube's colour in its lit material where no light of the scene reaches
// it: the light set's ambient alone.
constexpr uint32_t CUBE_IN_AMBIENT = 0xFF0F6028;
constexpr uint32_t PANEL = 0xFFE02020;
constexpr int32_t WIDTH = 400;
constexpr int32_t HEIGHT = 300;

// The text form of a cube like the sample's: a box of 1.4 round its origin,
// its parts as `material` gives them, with the bone "top" that skins
// nothing.
std::string cubeSource(const std::string& material)
{
    std::string source = "element body casts bump\nmaterial " + material + "\nbone top 0 0.5 0\n";
    for (const char* lod : {"0", "1", "2"})
        source += std::string("lod ") + lod + " box 1.4 1.4 1.4\n";
    return source;
}

// A game of one packed texture (the cube's), a loose splash and the scene
// "lighthouse", whose data places the cube (a model file in a lit material
// of that texture) and the sea (kvscene's writer),
// on a render core with the game's 2D layer over the headless GL device.
// The scene's host answers the video settings the device opened with.
struct PixelGame {
    test::ScopedEnvironment environment;
    test::PackageGame game{"[data#.pak]\n.dds >> textures\nscene.ms4 >> scenes\nsprite.sprite >> sprites\n"
                           ".mh4 >> models\n.mx4 >> models\n"};
    // The scene code's managers, as the game's render core has them.
    SceneKindFactory sceneKinds;
    test::FakeRenderHost host{&sceneKinds};
    test::FakeSceneHost sceneHost;
    // The scene's default light set.
    test::SceneResources lights{{"lighthouse"}};
    VideoCore video;
    std::unique_ptr<RenderCore> render;
    std::unique_ptr<SceneDataRegistry> registry;
    ObjectRepository objects;
    std::unique_ptr<LightDataManager> lampData;
    int32_t details = 2;
    int32_t ppBloom = 0;
    int32_t ppDepth = 0;

    explicit PixelGame(uint32_t cubeColour = CUBE, bool cube = true)
    {
        environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
        game.loose("textures/" + std::string(CUBE_TEXTURE) + ".dds", ddsPicture(solidPicture(16, 16, cubeColour), true));
        if (cube)
            modelFile("cube", cubeSource("kind 6 texture " + std::string(CUBE_TEXTURE) + " weight 1"));
        ImageBuffer panel = solidPicture(16, 16, PANEL);
        game.loose("textures/panel.dds", ddsPicture(panel, true));
        ImageBuffer splash = solidPicture(64, 64, SPLASH);
        game.loose("bin/.texture/default/splash_screen.dds", ddsPicture(splash, true), "game");
        game.loose("scenes/lighthouse.ms4", test::compiledScene(test::LIGHTHOUSE_SCENE_SOURCE));
        game.loose("sprites/screen.sprite", test::compiledSprite());
    }
    bool start()
    {
        if (!game.build())
            return false;
        host.paths.initialize({game.bin() + "/quorel", game.dir.file("share"), false});
        if (!host.database.initialize())
            return false;
        if (!test::startHeadlessRender(video, host, render, WIDTH, HEIGHT, [&](VideoSettings& settings) {
                settings.details = details;
                settings.pp_bloom = ppBloom;
                settings.pp_depth = ppDepth;
            }))
            return false;
        render->setPostProcessing(ppBloom == 1 || ppDepth == 1 ? 1 : 0);
        // Models of model files draw through their resources' render contexts.
        connectMeshRuntime(*render, host.clocks);
        registry = std::make_unique<SceneDataRegistry>(render->queue());
        sceneHost.video = video.currentSettings();
        objects.setHost(&sceneHost);
        objects.setRenderer(render.get());
        objects.setLightSets(lights.get());
        objects.setSceneData(sceneKinds.scenes(), nullptr, registry.get());
        return true;
    }
    // The scene "lighthouse", not yet set up; null when it cannot be made.
    Scene* makeScene() { return objects.scene(objects.createScene("lighthouse")); }
    // A point lamp of the game's light data, of the scene's default light
    // set, hung in the set-up scene at `place` before its push.
    bool addLamp(Scene& scene, const Vector3& place)
    {
        lampData = std::make_unique<LightDataManager>(host.resources);
        KvLight_POINT lamp;
        lamp.setRadius(12.0f);
        lamp.lightSetNames = {"lighthouse_default", "lighthouse_default", "lighthouse_default", "lighthouse_default"};
        if (!lampData->adoptLight("lighthouse.lamp", lamp))
            return false;
        sceneHost.lights = lampData.get();
        const PoseMatrix placement = PoseMatrix::translation(place);
        return scene.addLight("lighthouse.lamp", "lamp", &placement) != nullptr;
    }
    // A model file of the game, written by kvmodel's writer from its text
    // form, before the packages are built.
    void modelFile(const std::string& name, const std::string& source)
    {
        std::unique_ptr<KvModelDefault> model = test::modelFromSource(source);
        ASSERT_TRUE(model) << name;
        std::unique_ptr<test::ModelFileBytes> files = test::writeModelFileBytes(*model);
        game.loose("models/" + name + ".mh4", test::contentsOf(files->header));
        game.loose("models/" + name + ".mx4", test::contentsOf(files->data));
    }
    // Pushes the scene; then the loading step brings the models' data in.
    bool push(Scene& scene)
    {
        if (!scene.push())
            return false;
        (void)render->allocateRenderData(false);
        return true;
    }
    // The game's steps before a frame, on the engine's clocks: the sea
    // reports its plane in the scene's simulate.
    void step(Scene& scene)
    {
        const CurrentTime time(host.clocks, -1.0);
        (void)scene.simulate(time, 0);
        (void)scene.update(time, 0);
        (void)scene.renderUpdate(time, 0);
    }
    uint32_t pixel(int32_t x, int32_t y)
    {
        GfxDevice& gfx = *video.device().gfxDevice();
        return test::readPixel(gfx, gfx.backBuffer(), x, y);
    }
    ~PixelGame()
    {
        objects.releaseAll();
        sceneHost.lights = nullptr;
        registry.reset();
        disconnectMeshRuntime();
        if (render)
            render->release();
    }
};

TEST(FramePixels, TheSplashCoversTheViewOnce)
{
    PixelGame pixels;
    ASSERT_TRUE(pixels.start()) << pixels.game.log->lastText();
    // Drawn in a scene of its own and presented; the headless device keeps
    // the back buffer, which is read here.
    ASSERT_TRUE(pixels.render->renderSplash());
    for (const auto& [x, y] : {std::pair{WIDTH / 2, HEIGHT / 2}, std::pair{5, 5}, std::pair{WIDTH - 5, HEIGHT - 5}})
        EXPECT_PRED_FORMAT2(test::rgbNear, pixels.pixel(x, y), SPLASH) << x << ", " << y;
    EXPECT_EQ(pixels.render->layer2D()->find(RenderCore::SPLASH_ITEM), nullptr);
}

TEST(FramePixels, ALoadedScenesCubeIsDrawnThroughTheQueueUnderThe2DItems)
{
    PixelGame pixels;
    ASSERT_TRUE(pixels.start()) << pixels.game.log->lastText();
    // A panel over the top-left quarter of the virtual screen and the cube's top left corner.
    RenderLayerItem* panel = pixels.render->layer2D()->create("panel");
    ASSERT_NE(panel, nullptr);
    panel->setRectangle(0.0f, 0.0f, 512.0f, 384.0f);
    ASSERT_TRUE(panel->loadImage("panel"));
    Scene* made = pixels.makeScene();
    ASSERT_NE(made, nullptr);
    Scene& scene = *made;
    ASSERT_TRUE(scene.initialize());
    pixels.host.scene = &scene;
    const uint32_t clear = 0xFF336699;
    for (const bool pushed : {false, true}) {
        SCOPED_TRACE(pushed ? "pushed" : "not pushed");
        if (pushed) {
            ASSERT_TRUE(pixels.push(scene));
        }
        ASSERT_TRUE(pixels.render->renderFrame());
        ASSERT_TRUE(pixels.video.device().suspendScene());
        EXPECT_PRED_FORMAT2(test::rgbNear, pixels.pixel(WIDTH / 2, HEIGHT / 2), pushed ? CUBE_IN_AMBIENT : clear);
        EXPECT_PRED_FORMAT2(test::rgbNear, pixels.pixel(WIDTH - 5, HEIGHT - 5), clear) << "outside the cube";
        EXPECT_PRED_FORMAT2(test::rgbNear, pixels.pixel(WIDTH / 2 - 10, HEIGHT / 2 - 10), PANEL) << "over the cube";
        ASSERT_TRUE(pixels.video.device().endScene());
    }
    ASSERT_NE(scene.findModel("cube"), nullptr);
    EXPECT_TRUE(scene.findModel("cube")->inRenderContext());
    ASSERT_TRUE(scene.pop());
    pixels.host.scene = nullptr;
}

TEST(FramePixels, APictureConvertedByKvimageShowsItsColours)
{
    PixelGame pixels;
    // An opaque test card: red, green, blue and white quadrants.
    ImageBuffer card = quadrantPicture(64, 64);
    for (int32_t y = 0; y < card.height(); ++y) {
        for (int32_t x = 0; x < card.width(); ++x)
            card.row(y)[x * 4 + 3] = 0xFF;
    }
    const struct {
        const char* name;
        DdsConversion conversion;
        float left; // on the 1024 x 768 virtual screen
    } converted[] = {
        {"card_dxt5", {GFX_FORMAT_DXT5, true}, 0.0f},
        {"card_exact", {GFX_FORMAT_A8R8G8B8, false}, 512.0f},
    };
    for (const auto& picture : converted) {
        std::string why;
        const std::string dds = convertToDds(card, picture.conversion, why);
        ASSERT_FALSE(dds.empty()) << why;
        pixels.game.loose("textures/" + std::string(picture.name) + ".dds", dds);
    }
    ASSERT_TRUE(pixels.start()) << pixels.game.log->lastText();
    for (const auto& picture : converted) {
        RenderLayerItem* item = pixels.render->layer2D()->create(picture.name);
        ASSERT_NE(item, nullptr);
        item->setRectangle(picture.left, 0.0f, 512.0f, 768.0f);
        ASSERT_TRUE(item->loadImage(picture.name)) << pixels.game.log->lastText();
    }
    ASSERT_TRUE(pixels.render->renderFrame());
    ASSERT_TRUE(pixels.video.device().suspendScene());
    const struct {
        float x; // within the item, 0..1
        float y;
        uint32_t colour;
    } quadrants[] = {
        {0.25f, 0.25f, 0xFFFF0000}, {0.75f, 0.25f, 0xFF00FF00}, {0.25f, 0.75f, 0xFF0000FF}, {0.75f, 0.75f, 0xFFFFFFFF},
    };
    for (const auto& picture : converted) {
        for (const auto& quadrant : quadrants) {
            const auto x = static_cast<int32_t>((picture.left + quadrant.x * 512.0f) * WIDTH / 1024.0f);
            const auto y = static_cast<int32_t>(quadrant.y * HEIGHT);
            EXPECT_PRED_FORMAT2(test::rgbNear, pixels.pixel(x, y), quadrant.colour) << picture.name << " " << x << ", " << y;
        }
    }
    ASSERT_TRUE(pixels.video.device().endScene());
}

TEST(FramePixels, WithTheShaderPackageTheCubeIsAModelSurfaceOfTheDynamicSet)
{
    PixelGame pixels;
    ASSERT_TRUE(pixels.game.build());
    std::filesystem::copy_file(KV_SHADER_PACKAGE, pixels.game.bin() + "/shaders.0050");
    ASSERT_TRUE(pixels.start()) << pixels.game.log->lastText();
    ASSERT_TRUE(pixels.render->shaders().initialized());
    Scene* made = pixels.makeScene();
    ASSERT_NE(made, nullptr);
    Scene& scene = *made;
    ASSERT_TRUE(scene.initialize());
    pixels.host.scene = &scene;
    ASSERT_TRUE(pixels.push(scene));
    ASSERT_TRUE(pixels.render->renderFrame());
    ASSERT_TRUE(pixels.video.device().suspendScene());
    EXPECT_PRED_FORMAT2(test::rgbNear, pixels.pixel(WIDTH / 2, HEIGHT / 2), CUBE_IN_AMBIENT);
    ASSERT_TRUE(pixels.video.device().endScene());
    // Its programs were made at its draw.
    MultyShaderDynamic20& set = pixels.render->shaders().dynamic();
    set.setup() = {};
    set.setup().ambient = AMBIENT_BASE;
    ASSERT_NE(set.currentVertexEntry(), nullptr);
    EXPECT_EQ(set.currentVertexEntry()->name(), "vs-dyn20-[B]");
    EXPECT_TRUE(set.currentVertexEntry()->hasFlag(ShaderProgram::FLAG_CREATED));
    EXPECT_TRUE(set.currentPixelEntry()->hasFlag(ShaderProgram::FLAG_CREATED));
    ASSERT_TRUE(scene.pop());
    pixels.host.scene = nullptr;
}

// The sample's cube, its model file, with its material: the strip, its
// specular and normal maps, the shader package. With `lamp` a lamp of the
// light data stands before the cube.
struct MaterialPixelGame {
    PixelGame pixels;
    bool lamp = false;
    Scene* scene = nullptr;

    explicit MaterialPixelGame(int32_t details, bool withLamp = false) : pixels(CUBE, false), lamp(withLamp)
    {
        pixels.details = details;
        const std::string strip = "cube_strip#h4x2";
        pixels.game.loose("textures/" + strip + ".dds", ddsPicture(quadrantPicture(64, 16), true));
        pixels.game.loose("textures/" + strip + "-s.dds", ddsPicture(solidPicture(16, 16, 0xFF808080), true));
        // A flat compressed normal map: x in alpha and y in green at the middle.
        pixels.game.loose("textures/" + strip + "-n2.dds", ddsPicture(solidPicture(16, 16, 0x808080FF), true));
        pixels.modelFile("cube", test::sampleText("models/cube.model"));
    }
    bool start()
    {
        if (!pixels.game.build())
            return false;
        std::filesystem::copy_file(KV_SHADER_PACKAGE, pixels.game.bin() + "/shaders.0050");
        if (!pixels.start())
            return false;
        scene = pixels.makeScene();
        if (!scene)
            return false;
        pixels.host.scene = scene;
        if (!scene->initialize() || (lamp && !pixels.addLamp(*scene, LAMP_BEFORE_THE_CUBE)) || !pixels.push(*scene))
            return false;
        const Model* cube = scene->findModel("cube");
        return cube && cube->inRenderContext();
    }
    // The cube's material, that of its body's one part.
    const Material* material() const
    {
        const Model* cube = scene->findModel("cube");
        if (!cube || cube->elementCount() == 0)
            return nullptr;
        const ModelElementLod& slot = cube->element(0).currentSlot();
        return slot.materials.empty() ? nullptr : slot.materials[0].get();
    }
    // Pixels of a frame at a world-clock time, after the scene's steps
    // (the cube takes the lights that reach it there).
    std::function<uint32_t(int32_t, int32_t)> frameAt(double worldTime)
    {
        pixels.host.resources.clocks.world.time = worldTime;
        if (lamp)
            pixels.step(*scene);
        EXPECT_TRUE(pixels.render->renderFrame());
        EXPECT_TRUE(pixels.video.device().suspendScene());
        return [this](int32_t x, int32_t y) { return pixels.pixel(x, y); };
    }
    void endFrame() { EXPECT_TRUE(pixels.video.device().endScene()); }
    ~MaterialPixelGame()
    {
        if (scene)
            (void)scene->pop();
        pixels.host.scene = nullptr;
    }
};

uint32_t channel(uint32_t colour, int32_t shift)
{
    return (colour >> shift) & 0xFF;
}

TEST(FramePixels, TheCubesMaterialRunsItsStripWithTheWorldClock)
{
    MaterialPixelGame game(2, true);
    ASSERT_TRUE(game.start()) << game.pixels.game.log->lastText();
    (void)game.frameAt(0.0); // the cube reaches the device and takes its lamp
    game.endFrame();
    const Material* material = game.material();
    ASSERT_NE(material, nullptr);
    // At details 2 its normal and specular maps load beside the strip.
    for (const int32_t slot : {MATERIAL_SLOT_DIFFUSE, MATERIAL_SLOT_NORMAL_MAP, MATERIAL_SLOT_SPECULAR})
        EXPECT_NE(material->texture(slot).currentHandler(), nullptr) << materialSlotName(slot);
    EXPECT_EQ(material->animFrames, 4);
    // Two frames a second over four frames: the strip moves by half its
    // width at t = 4 and by all of it at t = 8. Right of the centre (the
    // camera looks along +z: the world's -x is on the right) the front face
    // shows one quarter of the test card, another one half way, and the
    // first again after the whole strip.
    const int32_t x = WIDTH / 2 + 39;
    const int32_t y = HEIGHT / 2;
    uint32_t colours[3] = {};
    for (const int32_t step : {0, 1, 2}) {
        colours[step] = game.frameAt(4.0 * step)(x, y);
        game.endFrame();
    }
    EXPECT_FALSE(test::rgbNear("half way", "start", colours[1], colours[0])) << std::hex << colours[1];
    EXPECT_PRED_FORMAT2(test::rgbNear, colours[2], colours[0]) << "the whole strip";
}

TEST(FramePixels, TheLightLightsTheSideThatFacesIt)
{
    for (const int32_t details : {2, 0}) {
        SCOPED_TRACE(details);
        MaterialPixelGame game(details, true);
        ASSERT_TRUE(game.start()) << game.pixels.game.log->lastText();
        // The front face shows the red quarter of the test card: lit while
        // the lamp is before it, in the light set's ambient alone (60 of
        // 255, doubled as materials take it) once the lamp is behind the
        // cube.
        const int32_t x = WIDTH / 2 + 59;
        const int32_t y = HEIGHT / 2;
        (void)game.frameAt(0.0);
        game.endFrame();
        const uint32_t lit = game.frameAt(0.0)(x, y);
        game.endFrame();
        Light* lamp = game.scene->findLight("lamp");
        ASSERT_NE(lamp, nullptr);
        lamp->setWorldPose(PoseMatrix::translation({0.0f, 0.0f, 4.0f}));
        (void)game.frameAt(0.0);
        game.endFrame();
        const uint32_t dark = game.frameAt(0.0)(x, y);
        game.endFrame();
        EXPECT_GT(channel(lit, 16), channel(dark, 16) + 0x40u) << std::hex << lit << " " << dark;
        EXPECT_NEAR(static_cast<int32_t>(channel(dark, 16)), 120, 4) << std::hex << dark;
    }
}

TEST(FramePixels, ASavesPictureIsTheSceneThroughItsCameraAtTheScreenshotSize)
{
    PixelGame pixels;
    ASSERT_TRUE(pixels.start()) << pixels.game.log->lastText();
    Scene* made = pixels.makeScene();
    ASSERT_NE(made, nullptr);
    Scene& scene = *made;
    ASSERT_TRUE(scene.initialize());
    pixels.host.scene = &scene;
    ASSERT_TRUE(pixels.push(scene));
    // A 2D panel over the whole screen shows only on a prepared picture.
    RenderLayerItem* panel = pixels.render->layer2D()->create("panel");
    ASSERT_NE(panel, nullptr);
    panel->setRectangle(0.0f, 0.0f, 256.0f, 192.0f);
    ASSERT_TRUE(panel->loadImage("panel"));
    const uint32_t clear = 0xFF336699;
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "taken by the save");
        ImageBuffer picture;
        ASSERT_TRUE(pixels.render->takeSaveScreenshot(picture, prepared));
        ASSERT_EQ(picture.width(), 320);
        ASSERT_EQ(picture.height(), 240);
        const auto at = [&picture](int32_t x, int32_t y) {
            const uint8_t* p = picture.row(y) + x * 3;
            return 0xFF000000u | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
        };
        EXPECT_PRED_FORMAT2(test::rgbNear, at(160, 120), CUBE_IN_AMBIENT) << "the cube in the middle";
        EXPECT_PRED_FORMAT2(test::rgbNear, at(310, 230), clear) << "the view's clear colour";
        EXPECT_PRED_FORMAT2(test::rgbNear, at(20, 15), prepared ? PANEL : clear) << "the panel's corner";
    }
    ASSERT_TRUE(scene.pop());
    pixels.host.scene = nullptr;
}

// Fills the mirror target with four colours, one a quadrant (top left,
// top right, bottom left, bottom right), as a mirror pass would have left it.
void fillMirror(PixelGame& pixels, const std::array<uint32_t, 4>& quadrants)
{
    const DXTextureHandler* mirror = pixels.render->renderTextures()[RenderTextures::MIRROR].handler();
    ASSERT_NE(mirror, nullptr);
    ASSERT_NE(mirror->texture2D(), nullptr);
    const int32_t width = mirror->width();
    const int32_t height = mirror->height();
    GfxDevice& gfx = *pixels.video.device().gfxDevice();
    GfxSurface* const target = gfx.renderTarget(0);
    ASSERT_TRUE(gfxSucceeded(gfx.setRenderTarget(0, mirror->texture2D()->surfaceLevel(0))));
    ASSERT_TRUE(gfxSucceeded(gfx.setViewport({0, 0, width, height, 0.0f, 1.0f})));
    for (int32_t quadrant = 0; quadrant < 4; ++quadrant) {
        const int32_t left = quadrant % 2 == 0 ? 0 : width / 2;
        const int32_t top = quadrant < 2 ? 0 : height / 2;
        const GfxRect rect {left, top, left + width / 2, top + height / 2};
        EXPECT_TRUE(gfxSucceeded(gfx.clear(1, &rect, GFX_CLEAR_TARGET, quadrants[static_cast<size_t>(quadrant)], 1.0f, 0)));
    }
    (void)gfx.setRenderTarget(0, target);
}

// The text form of a sea: one wide plane of water (material kind 27) at
// `height`, its parts as `material` gives them.
std::string seaSource(float height, const std::string& material)
{
    std::string source = "element water receives\nmaterial kind 27 " + material + "\n";
    for (const char* lod : {"0", "1", "2"})
        source += std::string("lod ") + lod + " plane 60 60 at 0 " + std::to_string(height) + " 0\n";
    return source;
}

TEST(FramePixels, TheMirrorHoldsTheSceneCutAtTheWaterPlane)
{
    // The sea through the middle of the cube, seen from the camera's own
    // height: the reflected camera stands where the camera does, so the
    // mirror holds the cube's upper half and nothing below the water. The
    // sea, seen by the last frame, reports its plane in the scene's simulate.
    PixelGame pixels;
    pixels.modelFile("sea", seaSource(0.0f, "texture sea_water weight 0.8"));
    pixels.game.loose("textures/sea_water.dds", ddsPicture(solidPicture(16, 16, 0xC02060A0), true));
    ASSERT_TRUE(pixels.start()) << pixels.game.log->lastText();
    Scene* made = pixels.makeScene();
    ASSERT_NE(made, nullptr);
    Scene& scene = *made;
    ASSERT_TRUE(scene.initialize());
    ASSERT_TRUE(pixels.addLamp(scene, LAMP_BEFORE_THE_CUBE));
    pixels.host.scene = &scene;
    pixels.host.cameraMode = 1;
    ASSERT_TRUE(pixels.push(scene));
    const Model* sea = scene.findModel("sea");
    ASSERT_NE(sea, nullptr);
    ASSERT_NE(sea->resourceEntry(), nullptr) << "the sea is its model file's";
    // The first frame makes the targets and sees the sea.
    ASSERT_TRUE(pixels.render->renderFrame());
    ASSERT_TRUE(pixels.video.device().suspendScene());
    ASSERT_TRUE(pixels.video.device().endScene());
    EXPECT_TRUE(sea->inView());
    const DXTextureHandler* mirror = pixels.render->renderTextures()[RenderTextures::MIRROR].handler();
    ASSERT_NE(mirror, nullptr);
    ASSERT_NE(mirror->texture2D(), nullptr);
    EXPECT_EQ(mirror->width(), WIDTH);
    GfxDevice& gfx = *pixels.video.device().gfxDevice();
    GfxSurface* const surface = mirror->texture2D()->surfaceLevel(0);
    const uint32_t untouched = 0xFF102030;
    fillMirror(pixels, {untouched, untouched, untouched, untouched});
    // The cube as the frame shows it, lit by the lamp: whole (the water lies
    // edge on), and no mirror pass before the sea reported its plane.
    ASSERT_TRUE(pixels.render->renderFrame());
    ASSERT_TRUE(pixels.video.device().suspendScene());
    const uint32_t cube = pixels.pixel(WIDTH / 2, HEIGHT / 2 - 10);
    EXPECT_GT(channel(cube, 8), channel(cube, 16) + 0x40u) << std::hex << cube;
    const uint32_t lower = pixels.pixel(WIDTH / 2, HEIGHT / 2 + 10);
    EXPECT_GT(channel(lower, 8), channel(lower, 16) + 0x40u) << std::hex << lower;
    EXPECT_PRED_FORMAT2(test::rgbNear, test::readPixel(gfx, surface, WIDTH / 2, HEIGHT / 2 - 10), untouched)
        << "no plane reported: no mirror pass";
    ASSERT_TRUE(pixels.video.device().endScene());
    // After the scene's steps the mirror holds the cube above the water and
    // nothing of it below.
    pixels.step(scene);
    ASSERT_TRUE(pixels.render->renderFrame());
    ASSERT_TRUE(pixels.video.device().suspendScene());
    EXPECT_PRED_FORMAT2(test::rgbNear, test::readPixel(gfx, surface, WIDTH / 2, HEIGHT / 2 - 10), cube) << "above";
    EXPECT_FALSE(test::rgbNear("below", "cube", test::readPixel(gfx, surface, WIDTH / 2, HEIGHT / 2 + 10), cube))
        << "below the water";
    const uint32_t afterSteps = pixels.pixel(WIDTH / 2, HEIGHT / 2 - 10);
    EXPECT_GT(channel(afterSteps, 8), channel(afterSteps, 16) + 0x40u)
        << std::hex << afterSteps << ": the frame after the scene's steps still shows the cube";
    ASSERT_TRUE(pixels.video.device().endScene());
    ASSERT_TRUE(scene.pop());
    pixels.host.scene = nullptr;
}

bool logged(const Logger& log, const std::string& text)
{
    for (int32_t i = 0; i < log.recordCount(); ++i)
        if (log.record(i).text.find(text) != std::string::npos)
            return true;
    return false;
}

// Pixels of the middle row of the frame that are not the clear colour.
int32_t litPixelsOfTheMiddleRow(PixelGame& pixels)
{
    int32_t lit = 0;
    for (int32_t x = 0; x < WIDTH; ++x)
        if (!test::rgbNear("pixel", "clear", pixels.pixel(x, HEIGHT / 2), 0xFF336699))
            ++lit;
    return lit;
}

TEST(FramePixels, TheBloomMakesAWhiteCubeGlowPastItsEdges)
{
    int32_t lit[2] = {0, 0};
    for (const int32_t bloom : {0, 1}) {
        SCOPED_TRACE(bloom ? "bloom" : "no bloom");
        PixelGame pixels(0xFFFFFFFF);
        pixels.ppBloom = bloom;
        ASSERT_TRUE(pixels.game.build());
        std::filesystem::copy_file(KV_SHADER_PACKAGE, pixels.game.bin() + "/shaders.0050");
        ASSERT_TRUE(pixels.start()) << pixels.game.log->lastText();
        Scene* made = pixels.makeScene();
        ASSERT_NE(made, nullptr);
        Scene& scene = *made;
        ASSERT_TRUE(scene.initialize());
        pixels.host.scene = &scene;
        ASSERT_TRUE(pixels.push(scene));
        ASSERT_TRUE(pixels.render->renderFrame());
        ASSERT_TRUE(pixels.video.device().suspendScene());
        lit[bloom] = litPixelsOfTheMiddleRow(pixels);
        EXPECT_EQ(pixels.render->layer2D()->find(RenderCore::BLOOM_ITEM) != nullptr, bloom == 1);
        EXPECT_FALSE(logged(pixels.game.log.get(), "Post-processing")) << pixels.game.log->lastText();
        ASSERT_TRUE(pixels.video.device().endScene());
        ASSERT_TRUE(scene.pop());
        pixels.host.scene = nullptr;
    }
    EXPECT_GT(lit[0], 0);
    EXPECT_GT(lit[1], lit[0] + 4) << "the glow reaches past the cube";
}

TEST(FramePixels, TheDepthOfFieldKeepsTheCubeInFocusAndItsDebugViewShowsTheAlphaAsGrey)
{
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug view" : "depth of field");
        MaterialPixelGame game(2);
        game.pixels.ppDepth = 1;
        if (debug)
            game.pixels.host.settings = test::iniFrom("[render]\nHDR_debug_poisson = yes\n");
        ASSERT_TRUE(game.start()) << game.pixels.game.log->lastText();
        const auto at = game.frameAt(0.0);
        EXPECT_NE(game.pixels.render->layer2D()->find(RenderCore::DEPTH_OF_FIELD_ITEM), nullptr);
        const uint32_t middle = at(WIDTH / 2, HEIGHT / 2);
        if (debug) {
            EXPECT_EQ(channel(middle, 16), channel(middle, 8));
            EXPECT_EQ(channel(middle, 8), channel(middle, 0));
        } else {
            EXPECT_NE(channel(middle, 16), channel(middle, 8)) << "the cube keeps its colours";
        }
        game.endFrame();
    }
}

// Fails the process when a frame does not end within the limit: a frame the
// rasterizer never finishes is reported as such instead of as the test
// runner's time-out of the whole suite. The limit is minutes against frames
// of milliseconds; only a frame that hangs reaches it.
class FrameWatchdog {
public:
    explicit FrameWatchdog(std::chrono::seconds limit)
        : limit_(limit), thread_([this] { watch(); })
    {
    }
    ~FrameWatchdog()
    {
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void frameDone(int32_t frame)
    {
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            frame_ = frame;
        }
        wake_.notify_all();
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> hold(mutex_);
        while (!done_) {
            const int32_t seen = frame_;
            if (!wake_.wait_for(hold, limit_, [&] { return done_ || frame_ != seen; })) {
                std::fprintf(stderr, "the frame after frame %d did not end within %lld s\n", seen,
                    static_cast<long long>(limit_.count()));
                std::abort();
            }
        }
    }

    std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    int32_t frame_ = -1;
    bool done_ = false;
    std::thread thread_;
};

TEST(FramePixels, TheWaterShowsTheMirrorsTexelOfItsColumnAndMirroredRow)
{
    // A black, opaque water without highlights whose environment colour
    // passes the mirror through unchanged, seen from straight above: each
    // pixel is the mirror's texel of the same column and the mirrored row
    // (the mirror holds the reflection upside down): each of the mirror's
    // four coloured quadrants shows on its own side, top and bottom swapped.
    const uint32_t red = 0xFFFF0000;
    const uint32_t green = 0xFF00FF00;
    const uint32_t blue = 0xFF0000FF;
    const uint32_t yellow = 0xFFFFFF00;
    MaterialPixelGame game(2);
    game.pixels.modelFile("sea", seaSource(-1.2f, "texture sea_black weight 1 environment 1 1 1 specular 0 0 0"));
    game.pixels.game.loose("textures/sea_black.dds", ddsPicture(solidPicture(16, 16, 0xFF000000), true));
    ASSERT_TRUE(game.start()) << game.pixels.game.log->lastText();
    CameraCore* camera = game.scene->currentSceneCamera();
    ASSERT_NE(camera, nullptr);
    PoseMatrix above;
    above.rotation = PoseMatrix::fromAxisAngle(-1.5707964f, Vector3 {1.0f, 0.0f, 0.0f});
    above.origin = Vector3 {0.0f, 0.3f, 4.0f};
    camera->setPose(above, CurrentTime {});
    // The first frame makes the targets; no simulate ran, so the sea
    // reported no plane and no mirror pass overwrites the quadrants.
    (void)game.frameAt(0.0);
    game.endFrame();
    fillMirror(game.pixels, {red, green, blue, yellow});
    const auto pixel = game.frameAt(0.0);
    const struct {
        const char* where;
        int32_t x;
        int32_t y;
        uint32_t expected;
    } cases[] = {
        {"top left: the mirror's bottom left", WIDTH / 4, HEIGHT / 4, blue},
        {"top right: the mirror's bottom right", 3 * WIDTH / 4, HEIGHT / 4, yellow},
        {"bottom left: the mirror's top left", WIDTH / 4, 3 * HEIGHT / 4, red},
        {"bottom right: the mirror's top right", 3 * WIDTH / 4, 3 * HEIGHT / 4, green},
    };
    for (const auto& c : cases)
        EXPECT_PRED_FORMAT2(test::rgbNear, pixel(c.x, c.y), c.expected) << c.where;
    game.endFrame();
}

TEST(FramePixels, TheSeasWaterAtAnisotropyEightEndsEveryFrameOfACameraSweep)
{
    // The sample's sea with its material and the water's mirror at the
    // highest details and the default texture filtering (anisotropy 8
    // where the device offers it), seen from above, at and below its surface,
    // looking down, along and up at it: the camera poses where the
    // reflected view and the waves' maps are sampled at grazing angles.
    MaterialPixelGame game(2);
    game.pixels.modelFile("sea", test::sampleText("models/sea.model"));
    game.pixels.game.loose("textures/sea_water.dds", ddsPicture(quadrantPicture(64, 64), true));
    ASSERT_TRUE(game.start()) << game.pixels.game.log->lastText();
    ASSERT_EQ(game.pixels.video.currentSettings().texture, 1);
    ASSERT_EQ(game.pixels.video.currentSettings().waterReflection, 1);
    ASSERT_NE(game.scene->findModel("sea")->resourceEntry(), nullptr) << "the sample's sea is its model file's";
    CameraCore* camera = game.scene->currentSceneCamera();
    ASSERT_NE(camera, nullptr);
    FrameWatchdog watchdog(std::chrono::seconds(120));
    int32_t frame = 0;
    for (const float height : {3.0f, 0.4f, 0.02f, -0.02f, -0.5f}) {
        for (const float pitch : {-1.4f, -0.6f, -0.15f, -0.02f, 0.0f, 0.3f}) {
            for (const float yaw : {0.0f, 0.8f, 1.6f, 2.4f, 3.2f, 4.0f, 4.8f, 5.6f}) {
                PoseMatrix pose;
                pose.rotation = PoseMatrix::fromAxisAngle(pitch, Vector3 {1.0f, 0.0f, 0.0f})
                    * PoseMatrix::fromAxisAngle(yaw, Vector3 {0.0f, 1.0f, 0.0f});
                pose.origin = Vector3 {0.3f * std::sin(yaw), -1.2f + height, -2.0f + 0.1f * yaw};
                // The sea seen by the last frame reports its plane: the
                // mirror is drawn in every frame after the first.
                game.pixels.step(*game.scene);
                camera->setPose(pose, CurrentTime{});
                (void)game.frameAt(0.05 * frame);
                game.endFrame();
                watchdog.frameDone(frame++);
            }
        }
    }
}

} // namespace
} // namespace kv
