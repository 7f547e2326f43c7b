// One frame of the scene shadows on the GL device on Mesa's software
// rasterizer at 1280 x 720 (run with LP_NUM_THREADS=2): 20 cubes, each lit
// by 2 point lights, cast 40 shadows onto a floor. The frame draws the
// silhouettes into the shadow map's slots, blurs the map for soft shadows
// (argument 2; 1 for hard shadows), draws the cubes and the floor, and the
// floor once more per shadow; each step before it refreshes the items.
// Each frame reports itself against a bare GL program of the same work
// (`x_bare`): the same scene, shadow map size and passes.
#include "BareReference.h"
#include "BenchRenderHost.h"
#include "core/time/CurrentTime.h"
#include "kvmesh/MeshSource.h"
#include "model/ChunkModelContext.h"
#include "platform/gfx/GfxBackends.h"
#include "platform/gfx/gl/GlReferenceShadowFrame.h"
#include "render/frame/RenderCore.h"
#include "render/device/VideoCore.h"
#include "render/pass/element/ElementLight.h"
#include "render/resource/material/MaterialInfo.h"
#include "render/device/mesh/KvMeshStream.h"
#include "render/resource/shader/ShaderCore.h"
#include "render/pass/shadow/SceneShadows.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "render/pass/target/RenderTextures.h"
#include "render/resource/texture/TextureRef.h"
#include "ui/StillFrameCore.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace kv;
using namespace kv::platform;

constexpr int32_t CASTER_COUNT = 20;
constexpr GameObjectLink FLOOR_LINK = 100;
constexpr GameObjectLink FIRST_LIGHT = 200;
// Half the sample cube's edge.
constexpr float CUBE_HALF = 0.7f;

// A placed model of the benchmark: its render context and what the
// shadows ask of it.
class BenchModel final : public ShadowModel {
public:
    BenchModel(std::unique_ptr<ChunkModelContext> context, const Vector3& place, const Vector3& scale, uint32_t flags,
        std::vector<GameObjectLink> lights)
        : context_(std::move(context)), scale_(scale), flags_(flags), lights_(std::move(lights))
    {
        pose_ = PoseMatrix::translation(place);
        GfxMatrix world;
        world.at(0, 0) = scale.x;
        world.at(1, 1) = scale.y;
        world.at(2, 2) = scale.z;
        world.at(3, 0) = place.x;
        world.at(3, 1) = place.y;
        world.at(3, 2) = place.z;
        context_->setWorld(world);
    }
    ChunkModelContext& context() { return *context_; }

    const std::string& shadowName() const override { return name_; }
    uint32_t shadowFlags() const override { return flags_; }
    bool isActive() const override { return true; }
    void shadowWorldPose(PoseMatrix& out) const override { out = pose_; }
    bool shadowBone(const char*, PoseMatrix&, float&) const override { return false; }
    bool visibleBounds(const PoseMatrix& frame, Vector3& min, Vector3& max) const override
    {
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 local {(corner & 1) ? CUBE_HALF : -CUBE_HALF, (corner & 2) ? CUBE_HALF : -CUBE_HALF,
                (corner & 4) ? CUBE_HALF : -CUBE_HALF};
            const Vector3 p = frame.transformPoint(
                pose_.transformPoint({local.x * scale_.x, local.y * scale_.y, local.z * scale_.z}));
            for (int axis = 0; axis < 3; ++axis) {
                min[axis] = corner == 0 ? p[axis] : std::min(min[axis], p[axis]);
                max[axis] = corner == 0 ? p[axis] : std::max(max[axis], p[axis]);
            }
        }
        return true;
    }
    Vector3 dataSize() const override { return scale_ * (2.0f * CUBE_HALF); }
    void collectElementLinks(std::vector<GameObjectLink>& out) const override
    {
        out.insert(out.end(), lights_.begin(), lights_.end());
    }
    const std::string& lightSetName() const override { return name_; }
    void drawShadowProjection(const FrameView& view, const ShadowItem& item,
        const ElementLightShadow* parameters) override
    {
        context_->drawShadowProjection(view, item.casterRecord(parameters));
    }
    void drawShadowPass(const FrameView& view, const ShadowItem& item, const ElementLightShadow* parameters) override
    {
        context_->drawShadowPass(view, item.casterRecord(parameters));
    }

private:
    std::unique_ptr<ChunkModelContext> context_;
    PoseMatrix pose_;
    Vector3 scale_;
    uint32_t flags_;
    std::vector<GameObjectLink> lights_;
    std::string name_ = "cube";
};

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
        return found != models.end() ? found->second.get() : nullptr;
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

    std::map<GameObjectLink, std::unique_ptr<BenchModel>> models;
    std::map<GameObjectLink, BenchLight> lights;

private:
    RenderCore& render_;
    const RenderCamera& camera_;
    SceneShadows shadows_;
    std::string name_ = "bench";
};

// The sample's cube with normals, and a plain lit material.
bool setUpShadowCube(bench::BenchRenderHost& host)
{
    std::ifstream file(std::string(KV_SAMPLES_DIR) + "/demo/meshes/cube.mesh");
    std::stringstream text;
    text << file.rdbuf();
    const MeshSourceResult parsed = parseMeshSource(text.str());
    if (!parsed.stream || KvMeshStream::writeChunk(*parsed.stream, host.chunk) < 0)
        return false;
    MaterialInfo info;
    info.block.type = 6;
    (void)info.write(host.material);
    host.paths.set(PATH_EXECUTABLE_FOLDER, std::filesystem::path(KV_SHADER_PACKAGE).parent_path().string());
    return true;
}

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
    if (!setUpShadowCube(host)) {
        state.SkipWithError("no cube");
        return;
    }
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
    const auto place = [&](GameObjectLink link, const Vector3& at, const Vector3& scale, uint32_t flags) {
        auto context = std::make_unique<ChunkModelContext>(render);
        context->setLights({&left, &right});
        if (!context->load("cube", "none") || !context->material() || !context->create("model " + std::to_string(link)))
            return false;
        scene.models[link] = std::make_unique<BenchModel>(std::move(context), at, scale, flags,
            std::vector<GameObjectLink> {FIRST_LIGHT, FIRST_LIGHT + 1});
        return true;
    };
    const uint32_t casting = ShadowModel::FLAG_LIT | ShadowModel::FLAG_IN_VIEW | ShadowModel::FLAG_SHADOW_CASTER;
    for (int32_t i = 0; i < CASTER_COUNT; ++i) {
        const Vector3 at {-1.0f + 0.5f * static_cast<float>(i % 5), -0.5f, 0.5f * static_cast<float>(i / 5)};
        if (!place(static_cast<GameObjectLink>(i + 1), at, {0.15f, 0.15f, 0.15f}, casting)) {
            state.SkipWithError("no model");
            return;
        }
        (void)scene.shadows()->addCaster(static_cast<GameObjectLink>(i + 1));
    }
    const uint32_t receiving = ShadowModel::FLAG_LIT | ShadowModel::FLAG_IN_VIEW | ShadowModel::FLAG_SHADOW_RECEIVER;
    if (!place(FLOOR_LINK, {0.0f, -0.8f, 1.0f}, {2.5f, 0.01f, 2.5f}, receiving)) {
        state.SkipWithError("no floor");
        return;
    }
    BenchModel& floor = *scene.models[FLOOR_LINK];
    floor.context().setShadowReceiver(scene.shadows(), &floor);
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
