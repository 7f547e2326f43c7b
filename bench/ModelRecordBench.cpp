// A saved game's models: 200 model records with every field set, written one
// after another into one stream and read back into fresh models.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "kvmodel/ModelRecordSample.h"
#include "model/Model.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

constexpr int32_t SAVED_MODELS = 200;

// The models are held by pointer, so growing the vector never moves a Model, and each index gives
// its own name, crate_0 to crate_199.
std::vector<std::unique_ptr<Model>> sampleModels()
{
    std::vector<std::unique_ptr<Model>> models;
    for (int32_t i = 0; i < SAVED_MODELS; ++i) {
        models.push_back(std::make_unique<Model>("crate_" + std::to_string(i), PoseMatrix::identity()));
        modelrecord::fillSampleModel(*models.back());
    }
    return models;
}

void BM_ModelRecordsWriteAndRead(benchmark::State& state)
{
    ScopedLogger quiet;
    const std::vector<std::unique_ptr<Model>> models = sampleModels();
    std::vector<std::unique_ptr<Model>> read;
    // Targets are built once, outside the timing. From the second iteration on, each read goes
    // into a model that already holds the values of the pass before.
    for (int32_t i = 0; i < SAVED_MODELS; ++i)
        read.push_back(std::make_unique<Model>("crate", PoseMatrix::identity()));
    MemoryStream stream;
    for (auto _ : state) {
        (void)stream.setPosition(0);
        // There is no rewind between models, so the records lie back to back, and the loop below
        // must read them in the same order and number.
        for (const auto& model : models)
            benchmark::DoNotOptimize(model->write(stream));
        (void)stream.setPosition(0);
        for (const auto& model : read)
            benchmark::DoNotOptimize(model->read(stream));
    }
    // One item is a write plus a read of one model.
    state.SetItemsProcessed(state.iterations() * SAVED_MODELS);
}
BENCHMARK(BM_ModelRecordsWriteAndRead);

} // namespace
} // namespace kv
