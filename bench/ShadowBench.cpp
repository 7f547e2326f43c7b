// One frame of the scene shadows on the GL device on Mesa's software
// rasterizer at 1280 x 720 (run with LP_NUM_THREADS=2): 20 boxes of a model
// file, each lit by 2 point lights, cast 40 shadows onto a floor of another,
// all drawn through their resources' render contexts. The frame draws the
// silhouettes into the shadow map's slots, blurs the map for soft shadows
// (argument 2; 1 for hard shadows), draws the cubes and the floor, and the
// floor once more per shadow; each step before it refreshes the items.
// Each frame reports itself against a bare GL program of the same work
// (`x_bare`): the same scene, shadow map size and passes.
#include "BareReference.h"
#include "BenchModels.h"
#include "BenchRenderHost.h"
#include "core/time/CurrentTime.h"
#include "platform/gfx/GfxBackends.h"
#include "platform/gfx/gl/GlReferenceShadowFrame.h"
#include "render/frame/RenderCore.h"
#include "render/device/VideoCore.h"
#include "render/pass/element/ElementLight.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/pass/shadow/SceneShadows.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "render/pass/target/RenderTextures.h"
#include "render/resource/texture/TextureRef.h"
#include "ui/StillFrameCore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kv;
using namespace kv::platform;

constexpr int32_t CASTER_COUNT = 20;
constexpr GameObjectLink FLOOR_LINK = 100;
// The benchmark scene links its lights 1, 2, ...
constexpr GameObjectLink FIRST_LIGHT = 1;
// A casting box and a receiving floor, of a plain lit material.
constexpr const char* CASTER_SOURCE = "element box casts\nmaterial kind 6 texture procwhitemap weight 1\n"
                                      "lod 0 box 0.21 0.21 0.21\nlod 1 box 0.21 0.21 0.21\n"
                                      "lod 2 box 0.21 0.21 0.21\n";
constexpr const char* FLOOR_SOURCE = "element floor receives\nmaterial kind 6 texture procwhitemap weight 1\n"
                                     "lod 0 box 3.5 0.014 3.5\nlod 1 box 3.5 0.014 3.5\nlod 2 box 3.5 0.014 3.5\n";

class BenchLight final : public ShadowLight {
public:
    explicit BenchLight(const Vector3& place) : pose_(PoseMatrix::translation(place)) {}
    bool directional() const override { return false; }
    void lightWorldPose(PoseMatrix& out) const override { out = pose_; }

private:
    PoseMatrix pose_;
};

// The benchmark's scene: the host's one camera, its shadows and the links
// of its models and lights.
class ShadowBenchScene final : public RenderScene, public ShadowWorld {
public:
    ShadowBenchScene(RenderCore& render, const RenderCamera& camera)
        : render_(render), camera_(camera), shadows_(*this, render.shadowSettings())
    {
    }
    const RenderCamera* currentCamera() const override { return &camera_; }
    void renderUpdate(const CurrentTime&) override {}
    void invalidateModels() override {}
    SceneShadows* shadows() override { return &shadows_; }

    const std::string& sceneName() const override { return name_; }
    ShadowModel* shadowModel(GameObjectLink link) override
    {
        const auto found = models.find(link);
        return found != models.end() ? found->second : nullptr;
    }
    const ShadowLight* shadowLight(GameObjectLink link) override
    {
        const auto found = lights.find(link);
        return found != lights.end() ? &found->second : nullptr;
    }
    bool cameraPosition(Vector3& out) const override
    {
        out = {0.0f, 0.0f, -3.0f};
        return true;
    }
    int32_t gameCameraMode() const override { return RENDER_CAMERA_MODE_3D; }
    bool playerCameraOverride() const override { return false; }
    GameObjectLink mainCharacterLink() const override { return 0; }
    float lightSetSoftShadow(const std::string&) override { return 1.5f; }
    bool shadowTargetReady() const override
    {
        const DXTextureHandler* handler = render_.renderTextures()[RenderTextures::SHADOW1].currentHandler();
        return handler && handler->texture();
    }

    std::map<GameObjectLink, Model*> models;
    std::map<GameObjectLink, BenchLight> lights;

private:
    RenderCore& render_;
    const RenderCamera& camera_;
    SceneShadows shadows_;
    std::string name_ = "bench";
};

// The shadow map's edge at the benchmark's settings (texture quality 1,
// full details): half the largest map, and at most 1,024 for soft shadows.
constexpr int32_t HARD_MAP_EDGE = 2048;
constexpr int32_t SOFT_MAP_EDGE = 1024;

void shadowFrame(benchmark::State& state)
{
    // The bare reference runs first, on a context of its own that is gone
    // before the engine's is made.
    const bool soft = state.range(0) == 2;
    double bareMs = 0.0;
    {
        std::unique_ptr<GlReferenceShadowFrame> bare
            = GlReferenceShadowFrame::open(1280, 720, soft ? SOFT_MAP_EDGE : HARD_MAP_EDGE, soft);
        if (!bare) {
            state.SkipWithError("no bare GL reference");
            return;
        }
        bareMs = bench::bareFrameMs([&] { bare->draw(); }, [&] { bare->finish(); });
    }
    bench::BenchRenderHost host;
    host.paths.set(PATH_EXECUTABLE_FOLDER, std::filesystem::path(KV_SHADER_PACKAGE).parent_path().string());
    VideoCore video;
    RenderCore render(video, host, host.resources, std::make_unique<StillFrameCore>());
    video.connect(host, render);
    const VideoHostFacts facts {PROCESSOR_ARCHITECTURE_AMD64, 1,
        GfxDisplayMode {1920, 1080, 60, GFX_FORMAT_X8R8G8B8}, 1920, 1080};
    video.start(facts, [] { return openHeadlessGfx(); });
    VideoSettings settings;
    settings.windowMode = 1;
    settings.res_width = 1280;
    settings.res_height = 720;
    settings.details = 2;
    settings.shadows = static_cast<int32_t>(state.range(0));
    video.currentSettings() = settings;
    if (!video.initialize() || !render.initialize() || !render.allocate_device() || !render.shaders().initialized()) {
        state.SkipWithError("no device or shader package");
        return;
    }
    ShadowBenchScene scene(render, host.scene.camera);
    host.sceneOverride = &scene;
    ElementLight left;
    left.position = Vector3 {-2.0f, 2.0f, -1.0f};
    ElementLight right;
    right.position = Vector3 {2.0f, 2.0f, 0.0f};
    scene.lights.emplace(FIRST_LIGHT, BenchLight(left.position));
    scene.lights.emplace(FIRST_LIGHT + 1, BenchLight(right.position));
    auto models = std::make_unique<bench::BenchModels>(render, host.clocks);
    models->scene.setLights({&left, &right});
    models->scene.shadowItems = [&](const FrameView& view, ShadowModel& model) {
        scene.shadows()->drawReceiver(render, view, model);
    };
    if (!models->load("box", CASTER_SOURCE) || !models->load("floor", FLOOR_SOURCE)) {
        state.SkipWithError("no model data");
        return;
    }
    for (int32_t i = 0; i < CASTER_COUNT; ++i) {
        const Vector3 at {-1.0f + 0.5f * static_cast<float>(i % 5), -0.5f, 0.5f * static_cast<float>(i / 5)};
        Model* box = models->add("box", "box_" + std::to_string(i), PoseMatrix::translation(at));
        if (!box) {
            state.SkipWithError("no model");
            return;
        }
        scene.models[static_cast<GameObjectLink>(i + 1)] = box;
        (void)scene.shadows()->addCaster(static_cast<GameObjectLink>(i + 1));
    }
    Model* floor = models->add("floor", "floor", PoseMatrix::translation({0.0f, -0.8f, 1.0f}));
    if (!floor) {
        state.SkipWithError("no floor");
        return;
    }
    scene.models[FLOOR_LINK] = floor;
    (void)scene.shadows()->addReceiver(FLOOR_LINK);
    // A first frame makes the meshes and the atlas; a long step fades the
    // shadows in.
    CurrentTime step;
    step.game.delta = 2.0;
    if (!render.renderFrame() || !video.device().endScene()) {
        state.SkipWithError("frame failed");
        return;
    }
    scene.shadows()->update(step);
    step.game.delta = 1.0 / 30.0;
    bench::DeviceDrain drain(video.device().gfxDevice());
    bench::FrameClock clock;
    for (auto _ : state) {
        clock.start();
        scene.shadows()->update(step);
        if (!render.renderFrame() || !video.device().endScene()) {
            state.SkipWithError("frame failed");
            break;
        }
        clock.stop();
    }
    clock.settle([&] { drain.wait(); });
    bench::reportBareRatio(state, clock.frameMs(), bareMs);
    host.sceneOverride = nullptr;
    scene.models.clear();
    models.reset();
    render.release();
}

void BM_ShadowFrame(benchmark::State& state) { shadowFrame(state); }

// The bare reference alone, for its own spread of times.
void BM_ShadowFrameBareGl(benchmark::State& state)
{
    const bool soft = state.range(0) == 2;
    std::unique_ptr<GlReferenceShadowFrame> bare
        = GlReferenceShadowFrame::open(1280, 720, soft ? SOFT_MAP_EDGE : HARD_MAP_EDGE, soft);
    if (!bare) {
        state.SkipWithError("no bare GL reference");
        return;
    }
    for (auto _ : state)
        bare->draw();
    bare->finish();
}

BENCHMARK(BM_ShadowFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShadowFrameBareGl)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
