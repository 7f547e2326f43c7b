// Saving and loading a game of 1 MiB of state with its 320 x 240 screenshot,
// all in memory: screenshot to JPEG, state packed, footer; and back. And the
// object repository's block of a scene with 2,000 objects, written and read
// back through a factory.
#include "core/image/ImageBuffer.h"
#include "core/session/SaveFile.h"
#include "core/stream/MemoryStream.h"
#include "scene/ObjectRepository.h"
#include "scene/StandInObject.h"

#include <benchmark/benchmark.h>

#include <random>
#include <stdexcept>
#include <string>

namespace kv {
namespace {

// Measures two round trips that stay in memory: a whole save through SaveFile, and an
// ObjectRepository block. The save pair shares sampleState and sampleHeader, whose fixed contents
// give each run the same input. The repository pair shares fillRepository; reading goes through
// StandInFactory, which must point at the repository being filled before read is called. The write
// benchmarks empty their stream on each pass and report the size of the last result, while the
// read benchmarks write once before timing and then read the same bytes repeatedly.
constexpr int32_t STATE_SIZE = 1 << 20;
constexpr int32_t SHOT_WIDTH = 320;
constexpr int32_t SHOT_HEIGHT = 240;

// A game state mostly of records and names, with some noise (random ids).
MemoryStream sampleState()
{
    // A fixed seed makes the state, and so the size it packs to, repeatable between runs.
    std::mt19937 random(99);
    const std::string names[] = {"door_lighthouse", "lamp_keeper", "quest_storm", "camera_mask", "inventory"};
    MemoryStream state;
    // The size is tested only between records, so the last record is written whole and the state
    // can end slightly above STATE_SIZE.
    while (state.size() < STATE_SIZE) {
        const std::string& name = names[random() % std::size(names)];
        const auto length = static_cast<int32_t>(name.size());
        const uint32_t id = random();
        const double position = static_cast<double>(random() % 10'000) / 8.0;
        // The tests check these results; the benchmark only times the calls.
        (void)state.writeValue(length);
        (void)state.write(name.data(), length);
        (void)state.writeValue(id);
        (void)state.writeValue(position);
    }
    // Writing leaves the position at the end, so the stream is handed over rewound.
    state.setPosition(0);
    return state;
}

SaveHeader sampleHeader()
{
    SaveHeader header;
    if (!header.image.allocate(SHOT_WIDTH, SHOT_HEIGHT, false))
        throw std::runtime_error("no screenshot");
    // Each row is filled as three bytes a pixel, 960 in all, and the cast keeps the low eight
    // bits: x = 100, y = 0 gives 300 ^ 14 = 290, stored as 34.
    for (int32_t y = 0; y < SHOT_HEIGHT; ++y)
        for (int32_t x = 0; x < SHOT_WIDTH * 3; ++x)
            header.image.row(y)[x] = static_cast<uint8_t>((x * 3 + y * 5) ^ (x / 7));
    header.gameTime = 4321.25;
    return header;
}

void saveGame(benchmark::State& state)
{
    const MemoryStream game = sampleState();
    SaveHeader header = sampleHeader();
    MemoryStream file;
    for (auto _ : state) {
        // Emptying the stream is part of the timed work, and it leaves file_bytes below as the
        // size of one save, not a sum.
        file.release();
        if (SaveFile::writeSave(file, header, game, u"Lighthouse, evening") != SAVE_WRITE_OK)
            state.SkipWithError("save failed");
        benchmark::DoNotOptimize(file.data());
    }
    state.SetBytesProcessed(state.iterations() * STATE_SIZE);
    state.counters["file_bytes"] = file.size();
}
BENCHMARK(saveGame)->Unit(benchmark::kMillisecond);

void loadGame(benchmark::State& state)
{
    const MemoryStream game = sampleState();
    SaveHeader written = sampleHeader();
    MemoryStream file;
    if (SaveFile::writeSave(file, written, game, u"Lighthouse, evening") != SAVE_WRITE_OK) {
        state.SkipWithError("save failed");
        return;
    }
    // The header and state are new on each pass, so creating and freeing them is timed too.
    // Nothing rewinds the file here: the loop relies on readSave finding its own place in it.
    for (auto _ : state) {
        SaveHeader header;
        MemoryStream loaded;
        if (!SaveFile::readSave(file, header, loaded))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(loaded.data());
    }
    state.SetBytesProcessed(state.iterations() * STATE_SIZE);
}
BENCHMARK(loadGame)->Unit(benchmark::kMillisecond);

constexpr int32_t REPOSITORY_OBJECTS = 2000;

// Creates the object for a saved entry and puts it in the repository at the link it was saved
// with. Any other link counts as failure and returns null, since the freed links leave gaps that
// plain renumbering would close.
struct StandInFactory final : GameObjectFactory {
    GameObject* createForLoading(int32_t kind, const std::string& name, int32_t subtype, int32_t sceneIndex,
        int32_t link) override
    {
        std::unique_ptr<GameObject> object;
        if (kind == OBJECT_SCENE)
            object = std::make_unique<Scene>(name);
        else
            object = std::make_unique<StandInObject>(kind, name, subtype, sceneIndex);
        // The raw pointer is taken first because allocate receives the unique_ptr by reference and
        // can empty it.
        GameObject* placed = object.get();
        return into->allocate(object, link) == link ? placed : nullptr;
    }
    ObjectRepository* into = nullptr;
};

// A scene and 2,000 objects of six kinds in it, every tenth freed.
void fillRepository(ObjectRepository& objects)
{
    const int32_t kinds[] = {OBJECT_PARTICLE, OBJECT_MODEL, OBJECT_LIGHT, OBJECT_SPRITE, OBJECT_TRIGGER, OBJECT_SOUND};
    const int32_t scene = objects.createScene("lighthouse");
    for (int32_t i = 0; i < REPOSITORY_OBJECTS; ++i) {
        std::unique_ptr<GameObject> object = std::make_unique<StandInObject>(kinds[i % std::size(kinds)],
            "object_" + std::to_string(i), 0, scene);
        // The bone name is set before allocate, after which the local pointer may no longer hold
        // the object.
        object->parentLink.boneName = i % 3 == 0 ? "bip01 head" : "";
        (void)objects.allocate(object);
    }
    // Frees links 2, 12 and so on up to 1992, 200 in all, so the saved block comes from a
    // repository with gaps.
    for (int32_t link = 2; link < REPOSITORY_OBJECTS; link += 10)
        objects.destroy(link);
}

void saveRepository(benchmark::State& state)
{
    ObjectRepository objects;
    fillRepository(objects);
    MemoryStream block;
    for (auto _ : state) {
        block.release();
        if (objects.write(block) < 0)
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["block_bytes"] = block.size();
    objects.releaseAll();
}
BENCHMARK(saveRepository)->Unit(benchmark::kMicrosecond);

void loadRepository(benchmark::State& state)
{
    ObjectRepository objects;
    fillRepository(objects);
    MemoryStream block;
    if (objects.write(block) < 0) {
        state.SkipWithError("write failed");
        return;
    }
    // The source objects are released before timing; from here the block is the only copy of the
    // scene.
    objects.releaseAll();
    StandInFactory factory;
    for (auto _ : state) {
        // The previous read moved the position, and the previous repository is gone, so both the
        // stream and the factory's target are set again on each pass.
        block.setPosition(0);
        ObjectRepository loaded;
        factory.into = &loaded;
        if (loaded.read(block, factory) < 0)
            state.SkipWithError("read failed");
        loaded.releaseAll();
    }
}
BENCHMARK(loadRepository)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kv
