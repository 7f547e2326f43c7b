// Reading the sample keeper's files as the model resource does: the header
// (.mh4) when the model is first asked for, the data (.mx4) when it is
// allocated. The files are written in the set-up from the sample's own
// description (samples/demo/models/keeper.model) by kvmodel's writer: two
// elements over three levels, the body a skinned chain of 20 bones.
#include "core/stream/MemoryStream.h"
#include "kvmodel/ModelFileWriter.h"
#include "kvmodel/ModelSource.h"
#include "scene/light/SceneModelLight.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace kv {
namespace {

// The sample's keeper description, which the sample build hands to kvmodel.
std::string keeperBenchSource()
{
    std::ifstream file(std::string(KV_SAMPLES_DIR) + "/demo/models/keeper.model");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct KeeperFiles {
    MemoryStream header;
    MemoryStream data;

    KeeperFiles()
    {
        KvModel::setKinds(&sceneModelKinds());
        std::unique_ptr<KvModelDefault> model = parseModelSource(keeperBenchSource()).model;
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
    if (files.header.size() == 0) {
        state.SkipWithError("the sample keeper's description does not make a model");
        return;
    }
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
