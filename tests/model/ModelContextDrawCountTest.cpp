// Three crates of one model resource drawn by their render context through
// the render queue on the GL device with the default shader package, as a
// frame of the game draws them: the device's draw count shows whether the
// crates went to the driver as one instancing group (one draw per part) or
// one by one (one draw per crate and part), by the instancing setting.
#include "ElementDrawHostFake.h"
#include "ElementOwnerFake.h"
#include "ModelFrameFixture.h"

#include "core/path/PathTable.h"
#include "core/resource/ResourceEntry.h"
#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "core/thread/SpinLock.h"
#include "model/Model.h"
#include "model/ModelRenderer.h"
#include "model/ModelSettings.h"
#include "model/data/MeshInstance.h"
#include "model/data/MeshRuntime.h"
#include "model/data/ModelDataManager.h"
#include "model/data/ModelFiles.h"
#include "platform/gfx/GfxBackends.h"
#include "render/pass/FrameView.h"
#include "render/pass/PassContext.h"
#include "render/pass/queue/RenderQueue.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>

namespace kv {
namespace {

using namespace platform;

// Also the factor between grouped and single drawing: one part costs one draw as a group and three
// when each crate draws itself.
constexpr int32_t CRATE_COUNT = 3;
// The sample's crate: one rigid box whose weight admits it to instancing.
constexpr const char* CRATE_SOURCE = "element box\n"
                                     "material kind 3 texture crate_skin weight 1\n"
                                     "lod 0 box 0.8 0.8 0.8\nlod 1 box 0.8 0.8 0.8\nlod 2 box 0.8 0.8 0.8\n";

// The queue's walks only take the engine's lock here: the contexts draw
// through the models' draw host.
class WalkOnlyPassContext final : public PassContext {
public:
    // Each override except engineLock aborts, so a walk that starts to use more of the pass
    // context ends the run at once instead of going on with an invented value.
    BufferDevice batchBufferDevice() override { std::abort(); }
    DeviceStateCache& stateCache() override { std::abort(); }
    ShaderCore& shaders() override { std::abort(); }
    void commitForDraw(bool) override { std::abort(); }
    void bindTexture(TextureRef&, int32_t) override { std::abort(); }
    uint32_t targetClearColour() const override { std::abort(); }
    void unbindStageTextures() override { std::abort(); }
    void restoreGammaRamp() override { std::abort(); }
    VideoCore& video() override { std::abort(); }
    const RenderSettings& settings() const override { std::abort(); }
    RenderTextures& renderTextures() override { std::abort(); }
    RenderQueue& queue() override { std::abort(); }
    MovieDataManager& movies() override { std::abort(); }
    DXPrimitiveBatch& batch() override { std::abort(); }
    TextureBindContext textureBinding() override { std::abort(); }
    void drawView(const FrameView&) override { std::abort(); }
    void drawStillFrameLayer() override { std::abort(); }
    bool drawScreenQuad() override { std::abort(); }
    SpinLock& engineLock() override { return lock; }

    SpinLock lock {1};
};

// Hands the models the fixture's draw host as their pass target. It keeps a reference, so the host
// must be built before it and outlive it.
class FakeRenderer final : public ModelRenderer {
public:
    explicit FakeRenderer(ElementPassTarget& target) : target_(target) {}
    ElementPassTarget& passTarget() override { return target_; }
    DepthOfField depthOfField() const override { return {}; }

private:
    ElementPassTarget& target_;
};

// Builds the whole drawing path on a real device: texture manager, state cache, shader core, mesh
// runtime and render queue, joined through the process-wide model settings. Tests choose the
// instancing settings, push the crates and then count draws.
class ModelContextDrawCountTest : public test::ModelElementFixture {
protected:
    void SetUp() override
    {
        ModelElementFixture::SetUp();
        // Model files carry the scene's light records.
        KvModel::setKinds(&sceneModelKinds());
        // Must come before the context is opened, because Mesa reads these variables while
        // starting up: the first forces software rendering, the second limits its rasteriser to
        // two threads.
        environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
        gl = openHeadlessGfx();
        ASSERT_TRUE(gl) << "no headless OpenGL context";
        GfxPresentParameters parameters;
        // A small back buffer is enough, since the test reads the draw count and no pixels.
        parameters.backBufferWidth = 64;
        parameters.backBufferHeight = 64;
        parameters.backBufferFormat = GFX_FORMAT_A8R8G8B8;
        parameters.autoDepthStencilFormat = GFX_FORMAT_D24S8;
        parameters.swapEffect = GFX_SWAP_DISCARD;
        ASSERT_EQ(gl->createDevice(0, GFX_DEVICE_HAL, GFX_CREATE_HARDWARE_VERTEXPROCESSING, parameters, &glDevice),
            GFX_OK);
        // The name must match the texture that CRATE_SOURCE gives its material.
        dds("crate_skin", 16);
        ASSERT_TRUE(open());
        textures->useDevice(glDevice.get(), VideoSettings {}, false);
        drawHost.textureManager = textures.get();
        drawHost.bindsTextures = true;
        drawHost.videoSettings.details = 2;
        ASSERT_TRUE(drawHost.declarations.allocate(glDevice.get(), false));
        // The cache is bound to the device before the defaults are applied through it, and the
        // shader core then shares that same cache, so both see one record of the device's state.
        drawHost.cache.reset(glDevice.get(), false);
        drawHost.cache.applyDefaults(false);
        drawHost.shaderCore.useStateCache(&drawHost.cache);
        // The shader core gets its folder from the path table, so the package is copied into the
        // temporary folder and the executable path pointed there before initialize.
        std::filesystem::copy_file(KV_SHADER_PACKAGE, folder.file("shaders.0050"));
        paths.set(PATH_EXECUTABLE_FOLDER, folder.path());
        ASSERT_TRUE(drawHost.shaderCore.initialize(paths, false, false));

        MeshRuntime& runtime = meshRuntime();
        runtime.device = [this] {
            BufferDevice buffers;
            buffers.device = glDevice.get();
            return buffers;
        };
        runtime.stateCache = &drawHost.cache;
        // Runs before a mesh draw. The shader state goes into the cache first, then the programs
        // are committed, and the cache's commit comes last so that it sends on what the earlier
        // steps changed.
        runtime.prepareDraw = [this] {
            ShaderCore& shaders = drawHost.shaderCore;
            shaders.stateBlock().apply(drawHost.cache, shaders.alphaReferences());
            shaders.commitPrograms(false);
            drawHost.cache.commit();
        };

        ModelSettings& settings = modelSettings();
        // These are borrowed pointers to fixture members in settings that outlive the fixture;
        // TearDown sets them back to null.
        settings.textures = textures.get();
        settings.renderQueue = &queue;
        settings.renderer = &renderer;
        scene.cameraFake = &camera;
        ASSERT_TRUE(loadCrateData());
    }
    void TearDown() override
    {
        // Empty after a test that ran to its end; crates are left here when an assertion stopped
        // it midway. They go first, while the queue, the textures and the settings they use are
        // still in place.
        for (auto& crate : crates) {
            (void)crate->pop(false);
            (void)crate->release();
        }
        crates.clear();
        ModelSettings& settings = modelSettings();
        settings.textures = nullptr;
        settings.renderQueue = nullptr;
        settings.renderer = nullptr;
        // The crates were created from this manager's entry, so it can go only after them.
        models.reset();
        // Released while the device still exists; the device is a member and is destroyed after
        // TearDown.
        drawHost.shaderCore.releaseAll();
        textures.reset();
        KvModel::setKinds(nullptr);
        ModelElementFixture::TearDown();
    }

    // The crate's files as the writer makes them, read into its resource.
    bool loadCrateData()
    {
        std::unique_ptr<KvModelDefault> source = test::modelFromSource(CRATE_SOURCE);
        if (!source)
            return false;
        // The source model is written to bytes and read back, so the crates draw from data that
        // went through the file format.
        std::unique_ptr<test::ModelFileBytes> files = test::writeModelFileBytes(*source);
        std::unique_ptr<KvModelData> held;
        // The header creates the holder and the data then fills it, so the order is fixed; a
        // negative result from either is a failure.
        if (KvModelData::create(files->header, held) < 0 || held->readData(files->data, 0) < 0)
            return false;
        // A plain pointer taken before the holder is moved into the slot. The move changes the
        // owner, not the model's address. The cast gives null for another kind of model, which is
        // checked below.
        data = dynamic_cast<KvModelDefault*>(held->model());
        models = std::make_unique<ModelDataManager>(*context);
        entry = models->findOrCreate("crate", false);
        if (!entry || !data)
            return false;
        entry->slot().setData(std::move(held));
        // No loader has run for this entry, so its flags are set by hand to say that header and
        // data are present.
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        entry->slot().setFlags(SLOT_HEADER | SLOT_DATA);
        return true;
    }
    // The instancing setting as the game reads it from its settings file.
    static void readSettings(const std::string& text)
    {
        // A new configuration for each call, so a value from an earlier case cannot carry over and
        // an empty text gives the defaults.
        IniConfig settings;
        MemoryStream stream;
        ASSERT_EQ(stream.write(text.data(), static_cast<int32_t>(text.size())), static_cast<int32_t>(text.size()));
        // Writing leaves the position at the end of the text; without the rewind the parser would
        // find nothing to read.
        stream.setPosition(0);
        ASSERT_GE(settings.parse(stream, false), 0);
        readInstancingSettings(settings);
    }
    // Three crates side by side before the camera, pushed into the scene.
    void pushCrates()
    {
        for (int32_t i = 0; i < CRATE_COUNT; ++i) {
            std::unique_ptr<Model> crate = Model::newModel(false, *entry, 0, "crate_0" + std::to_string(i + 1));
            ASSERT_NE(crate, nullptr);
            crate->setSceneHost(&scene);
            // Puts the crates at x = -1.5, 0 and 1.5, all at depth 5.
            const float x = -1.5f + 1.5f * static_cast<float>(i);
            ASSERT_TRUE(crate->create(PoseMatrix::translation({x, 0.0f, 5.0f}), 0, data));
            ASSERT_TRUE(crate->push()) << game.log->lastText();
            // Listed only after a successful push, so TearDown finds the crates that are in the
            // scene.
            crates.push_back(std::move(crate));
        }
    }
    // The draws a frame of the queue's two lists makes on the device.
    int64_t frameDraws()
    {
        FrameView view;
        view.hasCamera = true;
        view.camera.view = Matrix4::identity();
        view.camera.viewInverse = Matrix4::identity();
        Matrix4 projection = Matrix4::identity();
        // A projection without perspective: a crate centred at x = 1.5 lands at 0.375 and depth 5
        // at 0.05, well inside the clip range. The view is the identity, so the same matrix serves
        // as view-projection.
        projection.m[0][0] = 0.25f;
        projection.m[1][1] = 0.25f;
        projection.m[2][2] = 0.01f;
        view.camera.projection = projection;
        view.camera.viewProjection = projection;
        queue.updateContexts(view);
        // EXPECT is used because ASSERT returns without a value and would not compile in a
        // function that returns a count.
        EXPECT_EQ(glDevice->beginScene(), GFX_OK);
        // The device's counter keeps running, so the frame's share is the difference around the
        // two list walks.
        const int64_t before = glDevice->drawCount();
        queue.drawLists(view, 1);
        queue.drawLists(view, 0);
        const int64_t draws = glDevice->drawCount() - before;
        EXPECT_EQ(glDevice->endScene(), GFX_OK);
        return draws;
    }

    // Declared first and so destroyed last, after the device and the graphics system.
    test::ScopedEnvironment environment;
    std::unique_ptr<GfxSystem> gl;
    std::unique_ptr<GfxDevice> glDevice;
    test::ElementDrawHostFake drawHost;
    test::TempDir folder;
    PathTable paths;
    // Must stand before the queue, which is built from it; in the same way drawHost stands before
    // renderer.
    WalkOnlyPassContext passContext;
    RenderQueue queue {passContext};
    FakeRenderer renderer {drawHost};
    test::FrameCamera camera;
    test::ModelSceneFake scene;
    std::unique_ptr<ModelDataManager> models;
    ResourceEntry* entry = nullptr;
    KvModelDefault* data = nullptr;
    std::vector<std::unique_ptr<Model>> crates;
};

TEST_F(ModelContextDrawCountTest, GroupedCratesReachTheDeviceOnceForEachPart)
{
    // Three crates meet the default minimum and form one group. A minimum of 4 is more than 3, so
    // no group forms, and -1 turns grouping off; both then cost three draws a part.
    const struct {
        const char* settings;
        int32_t groups;
        int32_t drawsPerPart;
        const char* what;
    } cases[] = {
        {"", 1, 1, "the default, as the sample runs: one group"},
        {"[render]\nmin_instances_per_group = 4\n", 0, CRATE_COUNT, "too few crates for a group: each waits"},
        {"[render]\nmin_instances_per_group = -1\n", 0, CRATE_COUNT, "instancing off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read before the crates are pushed, since the groups checked below already exist after
        // the push, before anything is drawn.
        readSettings(c.settings);
        pushCrates();
        const KvMesh& mesh = data->elements[0]->lods[0];
        ASSERT_EQ(static_cast<int32_t>(mesh.instanceGroups.size()), c.groups);
        const auto parts = static_cast<int64_t>(mesh.parts.size());
        // With no parts, zero draws would equal zero expected and the test would prove nothing.
        ASSERT_GT(parts, 0);
        // The first frame makes the meshes' device buffers; the second
        // draws as every later one does.
        (void)frameDraws();
        EXPECT_EQ(frameDraws(), parts * c.drawsPerPart);
        // Takes the crates out before the next case, so that its groups are formed from new
        // instances under its own settings; the model data stays loaded and is shared by the
        // cases.
        for (auto& crate : crates) {
            ASSERT_TRUE(crate->pop(false));
            ASSERT_TRUE(crate->release());
        }
        crates.clear();
    }
}

} // namespace
} // namespace kv
