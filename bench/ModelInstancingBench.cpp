// A frame of 50 crates of one model resource (one box element, one textured
// material) on the render core's GL device at details 2, drawn by their
// render context through the render queue as the game's frame draws them:
// the models' preparation, the items placed in the draw lists and the
// element passes. Argument 1 lets the crates form their instancing group
// (one draw for all of them); argument 0 turns instancing off, so each crate
// is drawn on its own. Each reports the device's draws a frame (`draws`)
// and the frame against a bare GL program that draws 50 lit, textured cubes
// one by one (`x_bare`): what the crates cost the driver without the engine
// and without instancing. Run with LP_NUM_THREADS=2.
#include "BareReference.h"
#include "BenchModelScene.h"
#include "BenchRenderHost.h"
#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "kvmodel/ModelFileWriter.h"
#include "kvmodel/ModelSource.h"
#include "model/Model.h"
#include "model/ModelRenderer.h"
#include "model/ModelSettings.h"
#include "model/data/KvModelDefault.h"
#include "model/data/MeshRuntime.h"
#include "model/data/ModelDataManager.h"
#include "platform/gfx/GfxBackends.h"
#include "platform/gfx/gl/GlReferenceFrames.h"
#include "render/device/VideoCore.h"
#include "render/frame/RenderCore.h"
#include "render/frame/RenderElementTarget.h"
#include "render/pass/FrameView.h"
#include "render/pass/queue/RenderQueue.h"
#include "render/resource/shader/ShaderCore.h"
#include "ui/StillFrameCore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

using namespace platform;

constexpr int32_t CRATES = 50;
constexpr int32_t FRAME_WIDTH = 640;
constexpr int32_t FRAME_HEIGHT = 480;
constexpr const char* CRATE_SOURCE = "element box\n"
                                     "material kind 3 texture procwhitemap weight 1\n"
                                     "lod 0 box 0.8 0.8 0.8\nlod 1 box 0.8 0.8 0.8\nlod 2 box 0.8 0.8 0.8\n";

// The game's model renderer without its clocks: the render core's element
// target.
class CoreModelRenderer final : public ModelRenderer {
public:
    explicit CoreModelRenderer(RenderCore& render) : target_(render, 0.0, 0.0) {}
    ElementPassTarget& passTarget() override { return target_; }
    DepthOfField depthOfField() const override { return {}; }

private:
    RenderElementTarget target_;
};

// The render core on a headless GL device with the models and their meshes
// wired to it as the game wires them, and 50 pushed crates in a grid before
// the camera.
class CrateFrame {
public:
    ~CrateFrame()
    {
        for (auto& crate : crates_) {
            (void)crate->pop(false);
            (void)crate->release();
        }
        crates_.clear();
        manager_.reset();
        ModelSettings& models = modelSettings();
        models.textures = nullptr;
        models.materialVideo = nullptr;
        models.detailLevel = nullptr;
        models.renderQueue = nullptr;
        models.renderer = nullptr;
        meshRuntime() = MeshRuntime {};
        if (started_)
            render_.release();
    }

    // An empty string when ready, else what failed.
    std::string open(bool instanced)
    {
        host_.paths.set(PATH_EXECUTABLE_FOLDER, std::filesystem::path(KV_SHADER_PACKAGE).parent_path().string());
        video_.connect(host_, render_);
        const VideoHostFacts facts{PROCESSOR_ARCHITECTURE_AMD64, 1,
            GfxDisplayMode{1920, 1080, 60, GFX_FORMAT_X8R8G8B8}, 1920, 1080};
        video_.start(facts, [] { return openHeadlessGfx(); });
        VideoSettings settings;
        settings.windowMode = 1;
        settings.res_width = FRAME_WIDTH;
        settings.res_height = FRAME_HEIGHT;
        settings.details = 2;
        video_.currentSettings() = settings;
        if (!video_.initialize() || !render_.initialize() || !render_.allocate_device())
            return "no device";
        started_ = true;
        if (!render_.shaders().initialized())
            return "no shader package";
        wire(instanced);
        if (!loadCrate())
            return "the crate model does not load";
        for (int32_t i = 0; i < CRATES; ++i) {
            std::unique_ptr<Model> crate = Model::newModel(false, *entry_, 0, "crate_" + std::to_string(i));
            if (!crate)
                return "no crate";
            crate->setSceneHost(&scene_);
            const Vector3 place{-4.5f + static_cast<float>(i % 10), -2.0f + static_cast<float>(i / 10), 8.0f};
            if (!crate->create(PoseMatrix::translation(place), 0, data_) || !crate->push())
                return "a crate does not push";
            crates_.push_back(std::move(crate));
        }
        view_.hasCamera = true;
        view_.camera.view = Matrix4::identity();
        view_.camera.viewInverse = Matrix4::identity();
        Matrix4 projection = Matrix4::identity();
        projection.m[0][0] = 1.0f / 6.0f;
        projection.m[1][1] = 1.0f / 4.5f;
        projection.m[2][2] = 0.01f;
        view_.camera.projection = projection;
        view_.camera.viewProjection = projection;
        return {};
    }

    // One frame of the crates: false when the device refuses it.
    bool draw()
    {
        GfxDevice* device = video_.device().gfxDevice();
        if (!gfxSucceeded(device->beginScene()))
            return false;
        render_.queue().updateContexts(view_);
        render_.queue().drawAll(view_);
        return gfxSucceeded(device->endScene());
    }
    GfxDevice* device() { return video_.device().gfxDevice(); }

private:
    void wire(bool instanced)
    {
        MeshRuntime& runtime = meshRuntime();
        runtime.device = [this] { return render_.batchBufferDevice(); };
        runtime.stateCache = &render_.stateCache();
        runtime.prepareDraw = [this] { render_.commitForDraw(false); };
        runtime.clocks = &host_.clocks;
        runtime.textures = &render_.textures();
        runtime.settings.minInstancesPerGroup = instanced ? 2 : -1;
        ModelSettings& models = modelSettings();
        models.textures = &render_.textures();
        models.materialVideo = [this] { return MaterialVideo::of(render_.video().currentSettings()); };
        models.detailLevel = [this] { return render_.video().currentSettings().details; };
        models.renderQueue = &render_.queue();
        models.renderer = &renderer_;
    }
    bool loadCrate()
    {
        std::unique_ptr<KvModelDefault> source = parseModelSource(CRATE_SOURCE).model;
        if (!source)
            return false;
        MemoryStream header;
        MemoryStream body;
        (void)writeModelHeader(*source, header);
        (void)writeModelData(*source, body);
        (void)header.setPosition(0);
        (void)body.setPosition(0);
        std::unique_ptr<KvModelData> held;
        if (KvModelData::create(header, held) < 0 || held->readData(body, 0) < 0)
            return false;
        data_ = dynamic_cast<KvModelDefault*>(held->model());
        manager_ = std::make_unique<ModelDataManager>(host_.resources);
        entry_ = manager_->findOrCreate("crate", false);
        if (!entry_ || !data_)
            return false;
        entry_->slot().setData(std::move(held));
        entry_->slot().clearFlags(SLOT_UNAVAILABLE);
        entry_->slot().setFlags(SLOT_HEADER | SLOT_DATA);
        return true;
    }

    ScopedLogger quiet_;
    bench::BenchRenderHost host_;
    VideoCore video_;
    RenderCore render_{video_, host_, host_.resources, std::make_unique<StillFrameCore>()};
    bool started_ = false;
    CoreModelRenderer renderer_{render_};
    bench::CameraScene scene_;
    std::unique_ptr<ModelDataManager> manager_;
    ResourceEntry* entry_ = nullptr;
    KvModelDefault* data_ = nullptr;
    std::vector<std::unique_ptr<Model>> crates_;
    FrameView view_;
};

void BM_CrateFrame(benchmark::State& state)
{
    // The bare reference runs first, on a context of its own that is gone
    // before the engine's is made.
    double bareMs = 0.0;
    {
        std::unique_ptr<GlReferenceFrames> bare = GlReferenceFrames::open(FRAME_WIDTH, FRAME_HEIGHT);
        if (!bare || !bare->prepareLitCubes(CRATES, false)) {
            state.SkipWithError("no bare GL reference");
            return;
        }
        bareMs = bench::bareFrameMs([&] { bare->drawLitCubes(); }, [&] { (void)bare->finish(); });
    }
    CrateFrame frame;
    const std::string failed = frame.open(state.range(0) != 0);
    if (!failed.empty()) {
        state.SkipWithError(failed.c_str());
        return;
    }
    // The first frame makes the meshes' device buffers.
    if (!frame.draw()) {
        state.SkipWithError("frame failed");
        return;
    }
    bench::DeviceDrain drain(frame.device());
    bench::FrameClock clock;
    const int64_t drawsBefore = frame.device()->drawCount();
    for (auto _ : state) {
        clock.start();
        if (!frame.draw()) {
            state.SkipWithError("frame failed");
            break;
        }
        clock.stop();
    }
    clock.settle([&] { drain.wait(); });
    const auto frames = static_cast<double>(state.iterations());
    if (frames > 0)
        state.counters["draws"] = static_cast<double>(frame.device()->drawCount() - drawsBefore) / frames;
    state.SetItemsProcessed(state.iterations() * CRATES);
    bench::reportBareRatio(state, clock.frameMs(), bareMs);
}
BENCHMARK(BM_CrateFrame)->ArgName("instanced")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kv
