// Reading a keeper-like model's files as the model resource does: the
// header (.mh4) when the model is first asked for, the data (.mx4) when it
// is allocated. Two elements over three levels, the body a skinned chain of
// 20 bones, a light, a particle and zones.
#include "core/stream/MemoryStream.h"
#include "kvmodel/ModelFileWriter.h"
#include "kvmodel/ModelSource.h"
#include "scene/light/SceneModelLight.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace kv {
namespace {

constexpr const char* KEEPER_BENCH_SOURCE = R"(
texture-set 1
lightset day keeper_day
rule idle stand 1 1
rule idle look 0.5 1
element body casts
lod 0 limb 20 0.09
lod 1 limb 20 0.09
lod 2 limb 20 0.09
element head
lod 0 cylinder 0.12 0.25 32
lod 1 cylinder 0.12 0.25 16
lod 2 box 0.24 0.25 0.24
light lantern 0.3 1.2 0 4
particle flame fire_small root_b19 0 0.1 0 0.1 0.1 0.1
zone talk root 0 1.6 0.5 0.5 0.5 0.5
zone give root 0 1 0.5 0.5 0.5 0.5
)";

struct KeeperFiles {
    MemoryStream header;
    MemoryStream data;

    KeeperFiles()
    {
        KvModel::setKinds(&sceneModelKinds());
        std::unique_ptr<KvModelDefault> model = parseModelSource(KEEPER_BENCH_SOURCE).model;
        // The benchmark times the readers; the tests check the writer.
        if (model) {
            (void)writeModelHeader(*model, header);
            (void)writeModelData(*model, data);
        }
    }
};

KeeperFiles& keeperFiles()
{
    static KeeperFiles files;
    return files;
}

void BM_ModelHeaderRead(benchmark::State& state)
{
    KeeperFiles& files = keeperFiles();
    for (auto _ : state) {
        (void)files.header.setPosition(0);
        std::unique_ptr<KvModel> model;
        benchmark::DoNotOptimize(KvModel::readHeader(files.header, model, "keeper"));
    }
    state.SetBytesProcessed(state.iterations() * files.header.size());
}
BENCHMARK(BM_ModelHeaderRead);

void BM_ModelDataRead(benchmark::State& state)
{
    KeeperFiles& files = keeperFiles();
    (void)files.header.setPosition(0);
    std::unique_ptr<KvModel> model;
    if (KvModel::readHeader(files.header, model, "keeper") < 0 || !model) {
        state.SkipWithError("the keeper's header does not read");
        return;
    }
    for (auto _ : state) {
        (void)files.data.setPosition(0);
        benchmark::DoNotOptimize(model->read(files.data, false, "keeper"));
    }
    state.SetBytesProcessed(state.iterations() * files.data.size());
}
BENCHMARK(BM_ModelDataRead);

} // namespace
} // namespace kv
