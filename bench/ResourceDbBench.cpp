// Find-by-name and load-entry throughput of the resource database over one
// package of 10,000 files, built with the engine's own package writer.
#include "core/log/Logger.h"
#include "core/package/PackageWriter.h"
#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Times lookups and loads through ResourceDB against a package written to a temporary folder. One
// BenchGame builds the package, opens the database over it and keeps the file names in shuffled
// order. Both benchmarks reach it through game(), so it is built once, outside the timed loops,
// and both skip when ready() is false. The lookup benchmark times find by name; the load benchmark
// resolves the ids beforehand and times load alone.
constexpr int32_t FILE_COUNT = 10'000;

// 7919 shares no factor with 100,000, so the remainders scatter without repeating for indexes
// below 100,000: index 13 gives 102,947 and so object_2947. The largest product here, 9,999 * 7919
// = 79,182,081, fits in int32_t.
std::string fileName(int32_t index)
{
    return "object_" + std::to_string(index * 7919 % 100'000);
}

// A game folder with data.txt and data000.pak, made once and removed at exit.
class BenchGame {
public:
    BenchGame()
    {
        std::random_device seed;
        folder_ = std::filesystem::temp_directory_path() / ("kvbench-" + std::to_string(seed()));
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "data.txt") << "[data#.pak]\nobjects.ms4 >> objects\n";
        {
            // The inner block ends the writer and then the file before the database below opens
            // the package.
            const auto file = kv::FileStream::create((folder_ / "data000.pak").string());
            kv::PackageWriter writer(*file, 0, 0);
            for (int32_t i = 0; i < FILE_COUNT; ++i) {
                std::string bytes;
                // Whole lines are added until the content reaches at least 2,048 bytes; the index
                // in each line makes the files differ.
                while (bytes.size() < 2048)
                    bytes += "vertex " + std::to_string(i) + " " + std::to_string(bytes.size()) + "\n";
                // The tests check these results; the benchmark only times the calls.
                (void)writer.addFile({".ms4", "objects", ".ms4", fileName(i), 0}, bytes.data(),
                               static_cast<int32_t>(bytes.size()));
            }
            // The tests check these results; the benchmark only times the calls.
            (void)writer.finish();
        }
        paths_.initialize({(folder_ / "bench").string(), (folder_ / "share").string(), false});
        db_ = std::make_unique<kv::ResourceDB>(paths_);
        ready_ = db_->initialize();
        for (int32_t i = 0; i < FILE_COUNT; ++i)
            names_.push_back(fileName(i));
        // The fixed seed repeats the same visiting order on each run, unlike the order in which
        // the files were packed.
        std::shuffle(names_.begin(), names_.end(), std::mt19937(7));
    }
    ~BenchGame()
    {
        // The database goes before its folder is deleted, and the error_code overload keeps a
        // failed removal from throwing out of the destructor.
        db_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    bool ready() const { return ready_; }
    kv::ResourceDB& db() { return *db_; }
    const std::vector<std::string>& names() const { return names_; }

private:
    std::filesystem::path folder_;
    kv::PathTable paths_;
    std::unique_ptr<kv::ResourceDB> db_;
    std::vector<std::string> names_;
    bool ready_ = false;
};

BenchGame& game()
{
    static BenchGame instance;
    return instance;
}

void BM_ResourceDbFindByName(benchmark::State& state)
{
    BenchGame& g = game();
    if (!g.ready()) {
        state.SkipWithError("the package was not built");
        return;
    }
    const std::string mask = state.range(0) ? "objects" : "";
    size_t next = 0;
    for (auto _ : state) {
        const kv::PackageFileId id = g.db().packages().find(".ms4", g.names()[next], mask);
        benchmark::DoNotOptimize(id);
        next = (next + 1) % g.names().size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ResourceDbFindByName)->Arg(0)->Arg(1)->ArgNames({"mask"});

void BM_ResourceDbLoadEntry(benchmark::State& state)
{
    BenchGame& g = game();
    if (!g.ready()) {
        state.SkipWithError("the package was not built");
        return;
    }
    // Ids are found before the loop, so the search does not count towards the load time.
    std::vector<kv::PackageFileId> ids;
    for (const std::string& name : g.names())
        ids.push_back(g.db().packages().find(".ms4", name, "objects"));
    kv::MemoryStream stream;
    size_t next = 0;
    int64_t bytes = 0;
    for (auto _ : state) {
        if (!g.db().load(ids[next], stream)) {
            state.SkipWithError("a load failed");
            break;
        }
        bytes += stream.size();
        next = (next + 1) % ids.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ResourceDbLoadEntry);

} // namespace
