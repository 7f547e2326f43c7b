// Particle effect data: the .effect file read as outside input and written
// back with every field, reserved ones included; the defaults a new layer
// starts from; damaged and cut files refused with their reasons; the
// emitter cycle's saved record. Files come from kvscene's plain effect
// description, or from the effect's own writer.
#include "core/log/Logger.h"
#include "core/stream/MemoryStream.h"
#include "kvscene/PlainEffectSource.h"
#include "scene/particle/EmitterCycle.h"
#include "scene/particle/KvParticleData.h"
#include "support/StreamBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace kv {
namespace {

// Effects are built in memory or compiled from plain text, written to bytes, and read back through
// the loader. Most tests then change something between writing and reading: a field, a length, a
// count or the size of the file. A load either gives a complete effect and the number of bytes
// read, or no effect, a negative result and a logged reason. The emitter cycle at the end is a
// separate fixed-size record, checked in the same way for its layout and its limits. The small
// helpers carry bytes between the steps, so most checks see only what a file can hold.
constexpr const char* TWO_LAYER_EFFECT =
    "effect harbour_fire\n"
    "type system\n"
    "sound fire_crackle\n"
    "layer flames\n"
    "  material diffuse fire\n"
    "layer smoke\n"
    "  material diffuse smoke\n"
    "  material lightmap soot\n";

std::string effectFileOf(const char* plain)
{
    SceneSourceResult compiled = compilePlainEffect(plain);
    EXPECT_TRUE(compiled.written);
    // Compared with an empty list instead of asking empty(), so a failure prints the problems
    // themselves.
    EXPECT_EQ(compiled.problems, std::vector<std::string>{});
    return test::contentsOf(compiled.bytes);
}

std::unique_ptr<KvParticleData> readEffect(const std::string& bytes, int32_t* result = nullptr)
{
    MemoryStream stream = test::memoryStreamOf(bytes);
    std::unique_ptr<KvParticleData> effect;
    const int32_t read = KvParticleData::load(stream, effect);
    // The result is handed out even when the load fails and the effect is null, which is how the
    // refusal tests see the negative value.
    if (result)
        *result = read;
    return effect;
}

std::string writtenEffect(const KvParticleData& effect)
{
    MemoryStream stream;
    // Writing does not judge the values, so tests can put an effect with refused values into a
    // file and leave the refusal to the reader.
    EXPECT_GE(effect.write(stream), 0);
    return test::contentsOf(stream);
}

// Every byte of a fixed block set to a pattern of its own, so that a field
// moved to the wrong place or left out shows.
template <typename Block>
void fillLayerBlock(Block& block, uint8_t seed)
{
    auto* const bytes = reinterpret_cast<unsigned char*>(&block);
    // Steps of 13 visit all 256 byte values before repeating, because 13 and 256 share no factor.
    // Seed 3 gives 3, 16, 29 and so on, so a field shifted by a few bytes cannot match by chance.
    for (size_t i = 0; i < sizeof(Block); ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 13u);
}

template <typename Block>
bool sameLayerBlock(const Block& a, const Block& b)
{
    // Compared as bytes because the pattern may form NaN in a float field, which is not equal to
    // itself, and because bytes after a name's end count too.
    return std::memcmp(&a, &b, sizeof(Block)) == 0;
}

// A layer whose every field, reserved ones included, holds a value of its
// own; the names end inside their buffers with bytes kept after the end.
void fillWholeLayer(ParticleLayerData& layer, uint8_t seed)
{
    fillLayerBlock(layer.parameters, seed);
    // The pattern goes on behind this terminator, so a writer that stopped at the end of the name
    // would lose bytes and fail the comparison. The reserved name ends at the last place, the
    // longest it can be.
    layer.parameters.name[40] = '\0';
    layer.parameters.reservedName[127] = '\0';
    // Each block gets the next seed, so two blocks exchanged with each other would not look alike.
    fillLayerBlock(layer.frames, static_cast<uint8_t>(seed + 1));
    // The pattern could leave a count below one here, which the reader raises to one, and the
    // blocks would then differ after the round trip.
    layer.frames.frameCount = 4;
    layer.frames.columns = 3;
    fillLayerBlock(layer.limits, static_cast<uint8_t>(seed + 2));
    // The values the simulation steps by stay ones it can step.
    layer.parameters.periodBase = 2.5f;
    layer.parameters.periodVariance = 0.5f;
    layer.parameters.frameRateMin = 0.5f;
    layer.parameters.frameRateMax = 12.0f;
    layer.limits.timeScale = 1.5f;
    layer.limits.sizeMultiplier = 0.75f;
    // Never negative, as a negative limit is refused: seed 3 gives 303 and seed 200 gives 500.
    layer.limits.maxPoints = 300 + seed;
    // The longest text the reader accepts. The letter depends on the seed: 3 gives 'd', and 200
    // gives 's' because 200 % 26 is 18.
    layer.reservedText = std::string(127, static_cast<char>('a' + seed % 26));
    layer.material.block.type = 34;
    layer.material.block.opacity = 0.25f;
    layer.material.block.unused84 = {7, 8, 9};
    // Written with capitals on purpose; the name is expected back in lower case. The three numbers
    // differ so that exchanged settings show.
    layer.material.sources[MATERIAL_SOURCE_DIFFUSE].setup("Smoke_Puff", TextureRef::KIND_2D, 1, 2, 3);
    layer.material.sources[MATERIAL_SOURCE_TERRAIN].setup("ash", TextureRef::KIND_CUBE, 0, 0, 0);
    layer.colour = {0.5f, 0.25f, -1.0f, 2.0f};
    layer.modeWord0 = 11;
    layer.modeWord1 = -12;
    layer.modeWord2 = 5;
}

TEST(KvParticleData, EveryFieldOfAnEffectAndItsLayersSurvivesTheRoundTrip)
{
    ScopedLogger log;
    KvParticleData effect;
    // 127 characters is the longest name allowed, one below the length refused in the test of
    // changed files.
    effect.name = std::string(127, 'n');
    effect.sound = "fire_crackle";
    effect.reserved = 0xA5A5F00Du;
    effect.type = 7;
    // Different seeds give the two layers different contents, so reading one layer twice or in the
    // wrong order would be noticed.
    fillWholeLayer(effect.addLayer(), 3);
    fillWholeLayer(effect.addLayer(), 200);
    const std::string written = writtenEffect(effect);

    int32_t result = 0;
    const std::unique_ptr<KvParticleData> read = readEffect(written, &result);
    ASSERT_NE(read, nullptr) << log->lastText();
    // The whole file must be used up, with nothing left behind the last layer.
    EXPECT_EQ(result, static_cast<int32_t>(written.size()));
    EXPECT_EQ(read->name, effect.name);
    EXPECT_EQ(read->sound, "fire_crackle");
    EXPECT_EQ(read->reserved, 0xA5A5F00Du);
    EXPECT_EQ(read->type, 7u);
    ASSERT_EQ(read->layerCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ParticleLayerData& stored = effect.layer(i);
        const ParticleLayerData& back = read->layer(i);
        EXPECT_TRUE(sameLayerBlock(back.parameters, stored.parameters));
        EXPECT_TRUE(sameLayerBlock(back.frames, stored.frames));
        EXPECT_TRUE(sameLayerBlock(back.limits, stored.limits));
        EXPECT_EQ(back.reservedText, stored.reservedText);
        EXPECT_EQ(back.material.block.type, 34);
        EXPECT_EQ(back.material.block.unused84, (std::array<int32_t, 3>{7, 8, 9}));
        EXPECT_EQ(back.material.sources[MATERIAL_SOURCE_DIFFUSE].name(), "smoke_puff");
        EXPECT_EQ(back.material.sources[MATERIAL_SOURCE_DIFFUSE].addressV(), 2);
        // This source was never set up. It must come back as absent and not take over the settings
        // of its neighbours.
        EXPECT_FALSE(back.material.sources[MATERIAL_SOURCE_LIGHTMAP].present());
        EXPECT_EQ(back.material.sources[MATERIAL_SOURCE_TERRAIN].kind(), TextureRef::KIND_CUBE);
        EXPECT_EQ(back.colour, stored.colour);
        EXPECT_EQ(back.modeWord0, 11);
        EXPECT_EQ(back.modeWord1, -12);
        EXPECT_EQ(back.modeWord2, 5);
    }
    // What was read writes the same bytes again.
    EXPECT_EQ(writtenEffect(*read), written);
}

TEST(KvParticleData, ANewLayerStartsWithOneFrameRowAndOneColumnAndNothingElse)
{
    ScopedLogger log;
    KvParticleData effect;
    ParticleLayerData& fresh = effect.addLayer();
    const std::unique_ptr<KvParticleData> read = readEffect(writtenEffect(effect));
    ASSERT_NE(read, nullptr) << log->lastText();
    // The same defaults are checked on the layer as made and on the layer after a round trip, so
    // reading neither adds to them nor changes them.
    for (const ParticleLayerData* layer : {&fresh, &read->layer(0)}) {
        EXPECT_EQ(layer->frames.frameCount, 1);
        EXPECT_EQ(layer->frames.columns, 1);
        // These reserved words start at one like the two counts, while the one at 28372 starts at
        // zero; the difference has to be kept.
        EXPECT_EQ(layer->frames.reserved28340, 1);
        EXPECT_EQ(layer->frames.reserved28348, 1);
        EXPECT_EQ(layer->frames.reserved28360, 1);
        EXPECT_EQ(layer->frames.reserved28372, 0);
        EXPECT_EQ(layer->frames.cameraOffset, 0.0f);
        EXPECT_STREQ(layer->parameters.name, "");
        EXPECT_EQ(layer->colour, (std::array<float, 4>{}));
        EXPECT_EQ(layer->material.block.type, 0);
        EXPECT_EQ(layer->material.block.opacity, 0.0f);
        EXPECT_FALSE(layer->material.sources[MATERIAL_SOURCE_DIFFUSE].present());
        EXPECT_EQ(layer->limits.maxPoints, 0);
        // The last of the 100 points, which shows that the clearing reaches the end of the curve.
        EXPECT_EQ(layer->parameters.lifeA[99], 0.0);
    }
}

TEST(KvParticleData, AnEffectWithoutLayersOrSoundLoads)
{
    ScopedLogger log;
    const std::string bytes = effectFileOf("effect quiet\ntype billboard\n");
    int32_t result = 0;
    const std::unique_ptr<KvParticleData> effect = readEffect(bytes, &result);
    ASSERT_NE(effect, nullptr) << log->lastText();
    // The name's length and its 5 letters, the length of an empty sound, then three four-byte
    // words of which the last is the layer count: 21 bytes. An effect without layers ends right
    // there.
    EXPECT_EQ(result, 2 + 5 + 2 + 4 + 4 + 4);
    EXPECT_EQ(effect->layerCount(), 0);
    EXPECT_EQ(effect->sound, "");
    EXPECT_EQ(effect->type, PARTICLE_EFFECT_BILLBOARD);
}

TEST(KvParticleData, FrameAndColumnCountsBelowOneAreReadAsOne)
{
    ScopedLogger log;
    // Each count is raised on its own: -5 frames with 2 columns reads as 1 and 2. Counts of one or
    // more are left alone.
    const struct {
        int32_t frames;
        int32_t columns;
        int32_t framesRead;
        int32_t columnsRead;
    } cases[] = {
        {0, 0, 1, 1},
        {-5, 2, 1, 2},
        {6, -1, 6, 1},
        {1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        KvParticleData effect;
        ParticleLayerData& layer = effect.addLayer();
        layer.frames.frameCount = c.frames;
        layer.frames.columns = c.columns;
        // Set away from its default of one, so that a reader that also raised this word would be
        // caught below.
        layer.frames.reserved28348 = 0;
        const std::unique_ptr<KvParticleData> read = readEffect(writtenEffect(effect));
        ASSERT_NE(read, nullptr) << log->lastText();
        EXPECT_EQ(read->layer(0).frames.frameCount, c.framesRead) << c.frames;
        EXPECT_EQ(read->layer(0).frames.columns, c.columnsRead) << c.columns;
        // The reserved word beside them stays as stored.
        EXPECT_EQ(read->layer(0).frames.reserved28348, 0);
    }
}

TEST(KvParticleData, LayersTheSimulationCouldNeverStepAreRefused)
{
    // Each row spoils one field of an otherwise fresh layer, whose untouched values load without
    // trouble in the tests above. The refusal is therefore due to that field alone.
    const struct {
        void (*damage)(ParticleLayerData&);
        const char* what;
    } cases[] = {
        {[](ParticleLayerData& l) { l.parameters.frameRateMax = 1.0e30f; }, "frames that would never wrap"},
        {[](ParticleLayerData& l) { l.parameters.periodBase = std::nanf(""); }, "a period that is no number"},
        {[](ParticleLayerData& l) { l.limits.timeScale = std::numeric_limits<float>::infinity(); }, "an endless clock"},
        {[](ParticleLayerData& l) { l.limits.timeScale = -1.0f; }, "a clock running backwards"},
        {[](ParticleLayerData& l) { l.parameters.periodVariance = 1.0e30f; }, "a period that varies beyond any"},
        {[](ParticleLayerData& l) { l.limits.maxPoints = -1; }, "a negative point limit"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        KvParticleData effect;
        ParticleLayerData& layer = effect.addLayer();
        // The layer's name appears in the message, so it is set to let the check below recognise
        // the right layer.
        std::strcpy(layer.parameters.name, "spark");
        c.damage(layer);
        int32_t result = 0;
        EXPECT_EQ(readEffect(writtenEffect(effect), &result), nullptr) << c.what;
        EXPECT_EQ(result, -1) << c.what;
        // Only the start of the message is looked for, because the text after the name is not
        // fixed by this test.
        EXPECT_NE(log->lastText().find("Can't read ParticleLayerData [spark]"), std::string::npos) << log->lastText();
    }
}

void putEffectUint16(std::string& bytes, size_t at, uint16_t value)
{
    // Copied byte by byte because the offset in the file need not be aligned for the type. The
    // offset must lie inside the string, which is overwritten in place and does not grow.
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

void putEffectUint32(std::string& bytes, size_t at, uint32_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

TEST(KvParticleData, DamagedFilesAreRefusedWithTheirReasonAndNoEffect)
{
    const std::string good = effectFileOf(TWO_LAYER_EFFECT);
    // The offsets follow the file's layout: a two-byte length and 12 letters put the sound's
    // length at 14. Another length and 12 letters and two four-byte words put the layer count at
    // 36, and the first layer begins at 40.
    const size_t soundLength = 2 + std::strlen("harbour_fire");
    const size_t layerCount = soundLength + 2 + std::strlen("fire_crackle") + 4 + 4;
    const size_t firstLayer = layerCount + 4;
    const size_t reservedName = firstLayer + offsetof(ParticleLayerParameters, reservedName);
    // The reserved text comes straight behind the parameter block and starts with its own two-byte
    // length.
    const size_t reservedText = firstLayer + sizeof(ParticleLayerParameters);
    // A width of 2 or 4 overwrites a length or a count. A width of 0 fills a whole name field with
    // 'x' instead, so that no terminator is left in it.
    const struct {
        size_t at;
        int32_t width;
        uint32_t value;
        const char* message;
    } cases[] = {
        {0, 2, 128, "Can't read KvParticleData: name of 128 characters is longer than 127"},
        {0, 2, 0xFFFF, "Can't read KvParticleData: name of 65535 characters is longer than 127"},
        {soundLength, 2, 128, "Can't read KvParticleData: name of 128 characters is longer than 127"},
        {layerCount, 4, 3, "Can't read KvParticleData: invalid element count 3"},
        {layerCount, 4, 0xFFFFFFFFu, "Can't read KvParticleData: invalid element count -1"},
        {layerCount, 4, 0x7FFFFFFFu, "Can't read KvParticleData: invalid element count 2147483647"},
        {reservedText, 2, 128, "Can't read ParticleLayerData: name of 128 characters is longer than 127"},
        {firstLayer, 0, 0, "Can't read ParticleLayerData: a name of more than 127 characters"},
        {reservedName, 0, 0, "Can't read ParticleLayerData: a name of more than 127 characters"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        // A fresh copy for each row, so only one place in the file is wrong at a time. The count
        // of 3 is refused as a count, although the file really does hold two layers.
        std::string bytes = good;
        if (c.width == 2)
            putEffectUint16(bytes, c.at, static_cast<uint16_t>(c.value));
        else if (c.width == 4)
            putEffectUint32(bytes, c.at, c.value);
        else
            std::memset(bytes.data() + c.at, 'x', ParticleLayerParameters::NAME_CAPACITY);
        int32_t result = 0;
        EXPECT_EQ(readEffect(bytes, &result), nullptr) << c.message;
        EXPECT_EQ(result, -1) << c.message;
        // The whole last message is compared, so the innermost reason has to be the last thing
        // logged.
        EXPECT_EQ(log->lastText(), c.message);
    }
}

TEST(KvParticleData, CutFilesAreRefused)
{
    const std::string good = effectFileOf(TWO_LAYER_EFFECT);
    // Trying every size would repeat the same long blocks again and again, so the middle of the
    // file is sampled in steps of 97 and both ends are cut at every byte.
    std::vector<size_t> sizes;
    // Every cut through the header and the first layer's first fields, then
    // cuts through the rest of the layers, and every cut near the end.
    for (size_t size = 0; size < 400; ++size)
        sizes.push_back(size);
    // Written as an addition because the sizes are unsigned: subtracting 300 from a smaller size
    // would wrap round to a huge number.
    for (size_t size = 400; size + 300 < good.size(); size += 97)
        sizes.push_back(size);
    for (size_t size = good.size() - 300; size < good.size(); ++size)
        sizes.push_back(size);
    for (const size_t size : sizes) {
        ScopedLogger log;
        int32_t result = 0;
        // Size 0 is among the cuts, so an empty file must be refused as well. No cut may return
        // the layers read up to that point.
        EXPECT_EQ(readEffect(good.substr(0, size), &result), nullptr) << size;
        EXPECT_LT(result, 0) << size;
        EXPECT_GE(log->errorCount(), 1) << size;
    }
}

TEST(KvParticleData, ReadingAgainReplacesTheLayers)
{
    ScopedLogger log;
    const std::unique_ptr<KvParticleData> effect = readEffect(effectFileOf(TWO_LAYER_EFFECT));
    ASSERT_NE(effect, nullptr) << log->lastText();
    ASSERT_EQ(effect->layerCount(), 2);
    MemoryStream one = test::memoryStreamOf(effectFileOf("effect ember\nlayer spark\n"));
    // Read into an effect that already holds two layers and a sound. The new file has one layer
    // and no sound, so leftovers from the first read would show in the checks below.
    EXPECT_GT(effect->read(one), 0);
    ASSERT_EQ(effect->layerCount(), 1);
    EXPECT_STREQ(effect->layer(0).parameters.name, "spark");
    EXPECT_EQ(effect->sound, "");
    effect->release();
    EXPECT_EQ(effect->layerCount(), 0);
}

TEST(EmitterCycle, TheSavedRecordHoldsEveryFieldAtItsPlace)
{
    ScopedLogger log;
    // Each field gets a value of its own. The samples 24 and 25 and the fraction 0.75 fit a phase
    // of 0.25 on a curve numbered 0 to 99, since 0.25 x 99 = 24.75; a record that did not hold
    // together could be refused on reading.
    EmitterCycle cycle;
    cycle.running = 1;
    cycle.reserved1 = {1, 2, 3, 4, 5, 6, 7};
    cycle.phase = 0.25;
    cycle.rate = 0.5;
    cycle.accumulator = 999.5;
    cycle.previous = 10.0;
    cycle.mix = 0.75f;
    cycle.reserved44 = {9, 8, 7, 6};
    cycle.period = 2.0;
    cycle.i0 = 24;
    cycle.i1 = 25;
    cycle.f = 0.75;
    MemoryStream stream;
    ASSERT_EQ(cycle.write(stream), EmitterCycle::STORED_SIZE);
    const std::string bytes = test::contentsOf(stream);
    // The bytes are the record as it lies.
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(&cycle), sizeof cycle));

    MemoryStream in = test::memoryStreamOf(bytes);
    EmitterCycle back;
    ASSERT_EQ(back.read(in), EmitterCycle::STORED_SIZE);
    EXPECT_EQ(std::memcmp(&back, &cycle, sizeof cycle), 0);

    // A cut record changes nothing.
    MemoryStream cut = test::memoryStreamOf(bytes.substr(0, 71));
    EmitterCycle untouched;
    EXPECT_LT(untouched.read(cut), 0);
    // The period and the running flag keep their starting zeros, so the values are taken over only
    // once the whole record has been read.
    EXPECT_EQ(untouched.period, 0.0);
    EXPECT_EQ(untouched.running, 0);
}

TEST(EmitterCycle, ASavedCycleOutsideItsCurvesIsRefused)
{
    // The emission samples its 100-point curves at i0 and i1 and steps by
    // the phase: anything outside would read past them.
    const struct {
        void (*damage)(EmitterCycle&);
        const char* what;
    } cases[] = {
        {[](EmitterCycle& c) { c.phase = -5.0; }, "a negative phase"},
        {[](EmitterCycle& c) { c.phase = std::nan(""); }, "a phase that is no number"},
        {[](EmitterCycle& c) { c.i0 = 1000000; }, "a first sample beyond the curve"},
        {[](EmitterCycle& c) { c.i1 = -1; }, "a second sample before it"},
        {[](EmitterCycle& c) { c.rate = -1.0; }, "a negative rate"},
        {[](EmitterCycle& c) { c.period = std::numeric_limits<double>::infinity(); }, "an endless period"},
    };
    for (const auto& c : cases) {
        ScopedLogger log;
        // Starts from a cycle the reader accepts, halfway along the curve: 0.5 x 99 = 49.5 lies
        // between samples 49 and 50. Each row then spoils one field, so the refusal can be traced
        // to it.
        EmitterCycle damaged;
        damaged.phase = 0.5;
        damaged.i0 = 49;
        damaged.i1 = 50;
        c.damage(damaged);
        MemoryStream stream;
        // The writer stores the spoiled cycle as it is; the limits are checked on reading.
        ASSERT_EQ(damaged.write(stream), EmitterCycle::STORED_SIZE);
        stream.setPosition(0);
        EmitterCycle read;
        EXPECT_LT(read.read(stream), 0) << c.what;
        // The file holds 49 here in most rows, so the zero shows that a refused record is not
        // copied into the cycle.
        EXPECT_EQ(read.i0, 0) << c.what;
        // One report per refusal, with no second message from the steps that follow it.
        EXPECT_EQ(log->errorCount(), 1) << c.what;
    }
}

} // namespace
} // namespace kv
