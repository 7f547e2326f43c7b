// One frame's work of a model resource's render context with 300 models of
// three elements each, every element's one part in view: the models' own
// preparation (needsUpdate) and the placing of their items in the draw lists
// (prepare), on a render core over no device (neither touches it).
#include "BenchRenderHost.h"
#include "core/resource/ResourceEntry.h"
#include "kvmodel/ModelFileWriter.h"
#include "kvmodel/ModelSource.h"
#include "model/Model.h"
#include "model/ModelContext.h"
#include "model/data/KvModelDefault.h"
#include "model/data/ModelDataManager.h"
#include "render/device/VideoCore.h"
#include "render/frame/RenderCore.h"
#include "render/pass/FrameView.h"
#include "render/pass/queue/RenderQueue.h"
#include "render/resource/material/Material.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// Builds a scene of models that share one resource entry and one render context, then times two
// calls on that context: needsUpdate, and prepare with a fixed camera. The model is made from a
// text description, written to memory streams and read back, so the entry holds data as the reader
// produces it. Visibility flags, materials and part boxes are then set by hand. Each benchmark
// builds its own scene and skips with an error when that fails.
constexpr int32_t CONTEXT_MODEL_COUNT = 300;
constexpr const char* THREE_ELEMENT_SOURCE = "element lid\nlod 0 box 1 0.1 1\n"
                                             "element body\nlod 0 box 1 1 1\n"
                                             "element base\nlod 0 box 1 0.2 1\n";

// Order matters here: render refers to video and host, and manager to the host's resources.
// Destruction runs in reverse, so the context goes first, then the models, while the render core
// and the entry's manager still exist.
struct ModelContextBenchScene {
    bench::BenchRenderHost host;
    VideoCore video;
    RenderCore render{video, host, host.resources};
    ModelDataManager manager{host.resources};
    // Neither this pointer nor data owns anything: the entry comes from the manager, and data
    // points into the object that the entry's slot takes over in build.
    ResourceEntry* entry = nullptr;
    KvModelDefault* data = nullptr;
    std::vector<std::unique_ptr<Model>> models;
    std::unique_ptr<ModelContext> context;

    // Returns false at the first step that fails, which may leave the scene half made; the
    // destructor copes with that.
    bool build()
    {
        std::unique_ptr<KvModelDefault> source = parseModelSource(THREE_ELEMENT_SOURCE).model;
        if (!source)
            return false;
        // Both streams are written and then set back to position 0, because reading starts at the
        // current position.
        MemoryStream header;
        MemoryStream body;
        (void)writeModelHeader(*source, header);
        (void)writeModelData(*source, body);
        (void)header.setPosition(0);
        (void)body.setPosition(0);
        std::unique_ptr<KvModelData> held;
        if (KvModelData::create(header, held) < 0 || held->readData(body, 0) < 0)
            return false;
        // Taken before the holder moves into the slot, as held is empty after that. The cast gives
        // null for another kind of model, which is checked below together with the entry.
        data = dynamic_cast<KvModelDefault*>(held->model());
        entry = manager.findOrCreate("crate", false);
        if (!entry || !data)
            return false;
        entry->slot().setData(std::move(held));
        // Marks the entry as having its header and data, since they were put in the slot by hand.
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        entry->slot().setFlags(SLOT_HEADER | SLOT_DATA);
        context = std::make_unique<ModelContext>(render.queue(), *entry, nullptr, data->lodRanges);
        if (!RenderObject::create(render.queue(), *context, "crate"))
            return false;
        for (int32_t i = 0; i < CONTEXT_MODEL_COUNT; ++i) {
            auto model = std::make_unique<Model>("crate", "crate_" + std::to_string(i), PoseMatrix::identity(), 0);
            // Models fill rows of 20: model 47 stands at x 7, z 2.
            if (!model->create(PoseMatrix::translation(Vector3{static_cast<float>(i % 20), 0.0f,
                                   static_cast<float>(i / 20)}),
                    0, data))
                return false;
            // Must follow create, because it reaches into the model's elements and their first
            // level.
            showElements(*model, i);
            context->addModel(*model);
            models.push_back(std::move(model));
        }
        return true;
    }

    // Every element's one part in view, as a push and the render
    // preparation leave it; one material layer per element.
    static void showElements(Model& model, int32_t index)
    {
        model.flags |= ModelFlag::IN_VIEW;
        for (int32_t e = 0; e < model.elementCount(); ++e) {
            ModelElement& element = model.element(e);
            element.flags |= ModelElement::FLAG_IN_VIEW | ModelElement::FLAG_PUSHED;
            // Level 0 is the only level the source text gives an element.
            ModelElementLod& slot = element.lods[0];
            auto material = std::make_unique<Material>();
            material->flags = Material::FLAG_VISIBLE | Material::FLAG_SHOWN;
            // The element index is the layer, so a model's three materials get layers 0, 1 and 2.
            material->layer = e;
            slot.materials.push_back(std::move(material));
            slot.partBoxes.resize(1);
            // Puts the part's bound at the model's own grid place; the formula must match the one
            // in build.
            slot.partBoxes[0].bound.pose =
                PoseMatrix::translation(Vector3{static_cast<float>(index % 20), 0.0f, static_cast<float>(index / 20)});
            slot.partBoxes[0].bound.radius = 0.5f;
        }
    }

    // Runs before any member is destroyed, so the queue and context are still there for the
    // release. The checks cover a build that stopped before the context or its render object was
    // made.
    ~ModelContextBenchScene()
    {
        if (context && context->renderObject())
            (void)RenderObject::release(render.queue(), context->renderObject());
    }
};

void BM_ModelContextNeedsUpdate(benchmark::State& state)
{
    ModelContextBenchScene scene;
    if (!scene.build()) {
        state.SkipWithError("the three-element model does not build");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.context->needsUpdate());
    state.SetItemsProcessed(state.iterations() * CONTEXT_MODEL_COUNT);
}
BENCHMARK(BM_ModelContextNeedsUpdate);

void BM_ModelContextPrepare(benchmark::State& state)
{
    ModelContextBenchScene scene;
    if (!scene.build()) {
        state.SkipWithError("the three-element model does not build");
        return;
    }
    RenderQueue& queue = scene.render.queue();
    const PoseMatrix camera = PoseMatrix::translation(Vector3{10.0f, 2.0f, -5.0f});
    for (auto _ : state) {
        // Empties the lists so that items do not pile up from one iteration to the next. This
        // clearing is inside the measured time.
        for (int32_t list = 0; list < RenderQueue::LIST_COUNT; ++list)
            queue.list(list).emptyItems();
        scene.context->prepare(camera, FrameView{});
    }
    // An item here is one element: 300 models of three make 900 an iteration, while the
    // needsUpdate benchmark counts models.
    state.SetItemsProcessed(state.iterations() * CONTEXT_MODEL_COUNT * 3);
}
BENCHMARK(BM_ModelContextPrepare);

} // namespace
} // namespace kv
