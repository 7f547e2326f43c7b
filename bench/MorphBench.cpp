// Lip sync: a speaking model's morph turning the world time into its eight
// weights, 1,000 updates over a five-second line of 431 frames (each update
// blends two frames and marks the model's skins).
#include "BenchModelScene.h"

#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceEntry.h"
#include "core/thread/SpinLock.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "model/Model.h"
#include "model/ModelMorph.h"
#include "model/anim/MorphDataManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace kv {
namespace {

constexpr int32_t LINE_FRAMES = 431;
// About 86.13 frames a second, so the 431 frames last 431 / 86.13, or about 5.004 seconds.
constexpr double LINE_SAMPLES_PER_SECOND = 22050.0 / 256.0;
constexpr int32_t MORPH_UPDATES = 1000;

class MorphBenchScene final : public NullModelSceneHost {
public:
    MorphBenchScene() : context_{database_, lock_, clocks_}, morphs_(context_)
    {
        auto track = std::make_unique<KvMorphAnimationDataInstance>();
        // Both values are fractions of the whole line: one frame covers 1 / 431, about 0.0023, and
        // one second covers 86.13 / 431, about 0.2.
        track->frameStep = 1.0 / LINE_FRAMES;
        track->rate = LINE_SAMPLES_PER_SECOND / LINE_FRAMES;
        for (int32_t i = 0; i < LINE_FRAMES; ++i) {
            MorphFrame frame{};
            // Each weight stays between 0 and 1, and each channel is shifted by one radian from
            // the one before, so neighbouring frames and channels differ and the blend has real
            // work.
            for (size_t c = 0; c < frame.size(); ++c)
                frame[c] = 0.5f + 0.5f * std::sin(0.1f * static_cast<float>(i) + static_cast<float>(c));
            track->frames.push_back(frame);
        }
        entry_ = morphs_.findOrCreate("line", false);
        // The slot takes over the track, and the flags below mark it by hand as holding header and
        // data, since no package is read here.
        entry_->slot().setData(std::move(track));
        entry_->slot().clearFlags(SLOT_UNAVAILABLE);
        entry_->slot().setFlags(SLOT_HEADER | SLOT_DATA);
    }
    MorphDataManager* morphs() override { return &morphs_; }
    ResourceEntry& entry() { return *entry_; }

private:
    // Members are built in this order: the database needs the paths, the context needs the
    // database, lock and clocks, and the manager needs the context. Reordering them would pass on
    // unbuilt objects.
    PathTable paths_;
    ResourceDB database_{paths_};
    SpinLock lock_{5};
    TimeCore clocks_;
    ResourceContext context_;
    MorphDataManager morphs_;
    ResourceEntry* entry_ = nullptr;
};

void BM_MorphUpdates(benchmark::State& state)
{
    MorphBenchScene scene;
    // Scene, model and morph are declared in this order so that they are destroyed in reverse,
    // each before what it refers to.
    Model model("keeper", PoseMatrix::identity());
    model.setSceneHost(&scene);
    std::unique_ptr<ModelMorph> morph = ModelMorph::create(scene.entry(), model);
    if (!morph || !morph->push() || !morph->play()) {
        state.SkipWithError("the morph does not play");
        return;
    }
    // Dividing by one more than the update count gives about 0.004999 s, so the last update, 999
    // steps in, falls at about 4.994 s and stays inside the 5.004 s line.
    const double step = (LINE_FRAMES / LINE_SAMPLES_PER_SECOND) / (MORPH_UPDATES + 1);
    MorphFrame weights{};
    double now = 100.0;
    for (auto _ : state) {
        // The line starts again: its start becomes the next update's time.
        morph->flags &= ~ModelMorph::MORPH_PLAYING;
        (void)morph->play();
        for (int32_t i = 0; i < MORPH_UPDATES; ++i) {
            CurrentTime time;
            time.world.time = now + i * step;
            benchmark::DoNotOptimize(morph->update(time, weights));
        }
        benchmark::DoNotOptimize(weights);
        // Ten seconds is longer than the line, so world time only moves forward between
        // iterations, which start at 100, 110, 120 and so on.
        now += 10.0;
    }
    morph->pop();
    state.SetItemsProcessed(state.iterations() * MORPH_UPDATES);
}
BENCHMARK(BM_MorphUpdates);

} // namespace
} // namespace kv
