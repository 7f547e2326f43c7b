// The frame's render preparation of a crowded scene: 300 pushed models of
// three elements (one material each), each judged against a camera that
// sees and reaches everything, once per frame. The reference walks the same
// elements and materials setting the same bits with nothing else, so the
// ratio shows what the preparation's own logic costs.
#include "core/log/Logger.h"
#include "kvmodel/ModelSource.h"
#include "model/Model.h"
#include "model/ModelCameraHost.h"
#include "model/ModelSceneHost.h"
#include "model/data/KvModelDefault.h"
#include "render/resource/material/Material.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

constexpr int32_t MODELS = 300;
constexpr const char* THREE_CRATES = "element a\nlod 0 box 1 1 1 at 0 0 1\n"
                                     "element b\nlod 0 box 1 1 1 at 0 0 2\n"
                                     "element c\nlod 0 box 1 1 1 at 0 0 3\n";

class SeeingCamera final : public ModelCameraHost {
public:
    bool hasCamera() const override { return true; }
    Vector3 cameraPosition() const override { return {}; }
    Vector3 cameraViewAxis() const override { return {0.0f, 0.0f, 1.0f}; }
    Vector3 projectToScreen(const Vector3& p) const override { return p; }
    float cameraActionRange() const override { return 1.8f; }
    bool cursorDriven() const override { return false; }
    bool testModelSpot(int32_t, const Model&, const Vector3&) override { return false; }
    void updateNearBoxSized(float) override {}
    void updateNearBox() override {}
    float castRay(const Vector3& from, const Vector3& to, uint32_t) const override { return length(to - from); }
    void pointerPosition(float& x, float& y) const override
    {
        x = 0.0f;
        y = 0.0f;
    }
};

// A scene with a camera and nothing else.
class CameraScene final : public ModelSceneHost {
public:
    GameObjectLink findParticle(const std::string&) override { return 0; }
    GameObjectLink createParticle(const std::string&, const std::string&, const Vector3&, const PoseMatrix&) override
    {
        return 0;
    }
    bool deleteParticle(GameObjectLink) override { return false; }
    bool particlePaused(GameObjectLink) override { return false; }
    void pauseParticle(GameObjectLink) override {}
    std::string particleEffect(GameObjectLink) override { return {}; }
    GameObjectLink addLight(const std::string&, const std::string&, const ModelLight&, const PoseMatrix&) override
    {
        return 0;
    }
    bool deleteLight(GameObjectLink) override { return false; }
    bool setLightEnabled(GameObjectLink, bool) override { return false; }
    bool setLightLightSet(GameObjectLink, const LightSet*) override { return false; }
    bool linkChild(GameObjectLink, const GameObject&, const PoseMatrix&, const std::string&) override { return false; }
    int32_t timeOfDay() const override { return 1; }
    const LightSet* requestLightSet(const std::string&) override { return nullptr; }
    const LightSet* areaLightSet(const Vector3&, float, int32_t) override { return nullptr; }
    bool collectLights(const IntersectionOBBox&, const LightSet*, std::vector<GameObjectLink>& out) override
    {
        out.clear();
        return false;
    }
    bool isShadowLight(GameObjectLink) const override { return false; }
    bool cameraPosition(Vector3& out) const override
    {
        out = {};
        return true;
    }
    void addShadowCaster(GameObjectLink) override {}
    void removeShadowCaster(GameObjectLink) override {}
    void addShadowReceiver(GameObjectLink) override {}
    void removeShadowReceiver(GameObjectLink) override {}
    ModelCameraHost* cameraHost() override { return &camera; }
    bool registerVisibility(VisibilityClient&) override { return false; }
    void updateVisibility(VisibilityClient&) override {}
    void unregisterVisibility(VisibilityClient&) override {}
    int32_t visibilityEntry(const VisibilityClient&, int32_t) const override { return -1; }

    SeeingCamera camera;
};

struct Crowd {
    Crowd()
    {
        ModelSourceResult source = parseModelSource(THREE_CRATES);
        data = std::move(source.model);
        for (int32_t i = 0; i < MODELS; ++i) {
            auto model = std::make_unique<Model>("crate_" + std::to_string(i), PoseMatrix::identity());
            model->setSceneHost(&scene);
            (void)model->create(PoseMatrix::translation({static_cast<float>(i), 0.0f, 0.0f}), 0, data.get());
            // Without textures the materials fail; the slots still hold them.
            (void)model->push();
            for (int32_t e = 0; e < model->elementCount(); ++e)
                for (const auto& material : model->element(e).currentSlot().materials)
                    material->flags |= Material::FLAG_VISIBLE;
            models.push_back(std::move(model));
        }
    }
    ~Crowd()
    {
        for (auto& model : models)
            (void)model->release();
    }

    ScopedLogger quiet;
    CameraScene scene;
    std::unique_ptr<KvModelDefault> data;
    std::vector<std::unique_ptr<Model>> models;
};

void BM_ModelPrepareRender(benchmark::State& state)
{
    Crowd crowd;
    for (auto _ : state)
        for (const auto& model : crowd.models)
            benchmark::DoNotOptimize(model->prepareRender());
    state.SetItemsProcessed(state.iterations() * MODELS);
}
BENCHMARK(BM_ModelPrepareRender);

void BM_ModelPrepareRenderBareReference(benchmark::State& state)
{
    Crowd crowd;
    const IntersectionOBBox* sink = nullptr;
    for (auto _ : state) {
        for (const auto& model : crowd.models) {
            model->flags &= ~(ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW);
            for (int32_t e = 0; e < model->elementCount(); ++e) {
                ModelElement& element = model->element(e);
                element.flags |= ModelElement::FLAG_POTENTIALLY_VISIBLE | ModelElement::FLAG_IN_VIEW;
                const ModelElementLod& slot = element.currentSlot();
                for (size_t k = 0; k < slot.materials.size(); ++k) {
                    sink = k < slot.partBoxes.size() ? &slot.partBoxes[k] : &slot.box;
                    slot.materials[k]->flags |= Material::FLAG_SHOWN;
                }
                model->flags |= ModelFlag::POTENTIALLY_VISIBLE | ModelFlag::IN_VIEW;
            }
        }
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * MODELS);
}
BENCHMARK(BM_ModelPrepareRenderBareReference);

} // namespace
} // namespace kv
