// The frame's render preparation of a crowded scene: 300 pushed models of
// three elements (one material each), each judged against a camera that
// sees and reaches everything, once per frame. The reference walks the same
// elements and materials setting the same bits with nothing else, so the
// ratio shows what the preparation's own logic costs.
#include "BenchModelScene.h"
#include "core/log/Logger.h"
#include "kvmodel/ModelSource.h"
#include "model/Model.h"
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
    bench::CameraScene scene;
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
