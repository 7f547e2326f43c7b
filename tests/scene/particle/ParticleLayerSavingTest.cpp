// The saved form of a particle layer and the particle settings: a saved
// layer reads back to the same bytes; a cut or hostile record is refused
// and leaves the layer as it was.
#include "scene/particle/ParticleLayerFixture.h"

#include "core/settings/IniConfig.h"
#include "core/stream/MemoryStream.h"
#include "scene/SceneSettings.h"
#include "support/StreamBytes.h"

#include <cstring>

namespace kv {
namespace {

// Where the emitter cycle's record starts in a layer's record (after the
// live count, the flags and the 112-byte box), its fields' places and its size.
constexpr size_t CYCLE_AT = 4 + 4 + 112;
constexpr size_t CYCLE_SIZE = 72;
constexpr size_t CYCLE_PHASE_AT = CYCLE_AT + 8;
constexpr size_t CYCLE_RATE_AT = CYCLE_AT + 16;
constexpr size_t CYCLE_PERIOD_AT = CYCLE_AT + 48;

class ParticleLayerSavingTest : public test::ParticleLayerFixture {
protected:
    // A layer with points, a running cycle and a scale of its own.
    void loadBusyLayer()
    {
        loadEffect("type system\nlayer busy\n  loop\n  period 1\n  emission-a 0 0 1 50\n  emission-b 0 0 1 50\n"
                   "  life-a 10\n  life-b 10\n  max-points 100\n  velocity-y 1\n  size 0.5\n");
        (void)layer.setScale({1.0f, 2.0f, 3.0f});
        run(0.3, 0.05);
        layer.updateBounds();
        layer.spare = {1.5, -2.5};
        ASSERT_FALSE(layer.points.empty());
    }
    std::string saved(const ParticleLayerState& state)
    {
        MemoryStream stream;
        EXPECT_GE(state.write(stream), 0);
        return test::contentsOf(stream);
    }
};

TEST_F(ParticleLayerSavingTest, ASavedLayerReadsBackToTheSameBytes)
{
    loadBusyLayer();
    const std::string bytes = saved(layer);
    const size_t expected = CYCLE_AT + CYCLE_SIZE + 4 + layer.points.size() * 272 + 4 + 16 + 12 + 12;
    EXPECT_EQ(bytes.size(), expected);

    ParticleLayerState again;
    again.init(owner, 0);
    MemoryStream stream = test::memoryStreamOf(bytes);
    EXPECT_EQ(again.read(stream), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(saved(again), bytes);
    EXPECT_EQ(again.liveCount, static_cast<int32_t>(layer.points.size()));
    EXPECT_EQ(again.maxHalfExtents, layer.bounds.box.halfExtents);
    EXPECT_EQ(again.scale, layer.scale);
    EXPECT_EQ(again.baseScale, (Vector3 {1.0f, 2.0f, 3.0f}));
}

TEST_F(ParticleLayerSavingTest, ACutOrHostileRecordIsRefused)
{
    loadBusyLayer();
    const std::string bytes = saved(layer);
    const size_t countAt = CYCLE_AT + CYCLE_SIZE;
    const auto withCount = [&](uint32_t count) {
        std::string changed = bytes;
        std::memcpy(changed.data() + countAt, &count, 4);
        return changed;
    };
    const auto withPhase = [&](double phase) {
        std::string changed = bytes;
        std::memcpy(changed.data() + CYCLE_PHASE_AT, &phase, 8);
        return changed;
    };
    // A cycle under way with a period the emission cannot step in.
    const auto withRunningPeriod = [&](double period) {
        std::string changed = bytes;
        const double rate = 1.0;
        std::memcpy(changed.data() + CYCLE_RATE_AT, &rate, 8);
        std::memcpy(changed.data() + CYCLE_PERIOD_AT, &period, 8);
        return changed;
    };
    const auto withLayerIndex = [&](int32_t index) {
        std::string changed = bytes;
        std::memcpy(changed.data() + countAt + 4 + layer.points.size() * ParticlePoint::STORED_SIZE, &index, 4);
        return changed;
    };
    struct Case {
        std::string record;
        const char* what;
    };
    const Case cases[] = {
        {"", "empty"},
        {bytes.substr(0, 100), "cut in the box"},
        {bytes.substr(0, countAt + 2), "cut in the count"},
        {bytes.substr(0, countAt + 4 + 272 + 10), "cut in the points"},
        {bytes.substr(0, bytes.size() - 1), "cut in the scale"},
        {withCount(0x7FFFFFFFu), "a count far beyond the record"},
        {withCount(0xFFFFFFFFu), "a count that reads negative"},
        {withCount(static_cast<uint32_t>(layer.points.size()) + 1), "one point more than there are"},
        {withPhase(5.0), "a cycle phase outside 0 to 1"},
        {withRunningPeriod(0.0), "a running cycle of period 0"},
        {withLayerIndex(1), "a record of another layer"},
        {withRunningPeriod(-2.0), "a running cycle of negative period"},
        {withRunningPeriod(1.0e-300), "a running cycle of a period far below the shortest"},
    };
    for (const Case& c : cases) {
        ParticleLayerState target;
        target.init(owner, 0);
        target.points.resize(2);
        target.liveCount = 2;
        const std::string before = saved(target);
        MemoryStream stream = test::memoryStreamOf(c.record);
        EXPECT_LT(target.read(stream), 0) << c.what;
        EXPECT_EQ(saved(target), before) << c.what;
    }
}

// A looping cycle that ends inside a frame's last step waits, rate 0, for
// the next step to start the new one: a game saved right then must load.
TEST_F(ParticleLayerSavingTest, ALoopingCycleSavedJustAfterItEndedReadsBack)
{
    loadBusyLayer();
    // Frames that do not divide the period, so the ending step overshoots.
    int32_t frames = 0;
    while (layer.cycle.rate != 0.0 && frames < 100) {
        (void)layer.update(*owner.effect, test::frameOf(0.037), true);
        ++frames;
    }
    ASSERT_EQ(layer.cycle.rate, 0.0) << "the cycle never ended";
    ASSERT_EQ(layer.cycle.running, 1);
    const std::string bytes = saved(layer);

    ParticleLayerState again;
    again.init(owner, 0);
    MemoryStream stream = test::memoryStreamOf(bytes);
    ASSERT_EQ(again.read(stream), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(saved(again), bytes);
    // Both go on alike: the next step starts the new cycle in each.
    (void)layer.update(*owner.effect, test::frameOf(0.037), true);
    (void)again.update(*owner.effect, test::frameOf(0.037), true);
    EXPECT_GT(again.cycle.rate, 0.0);
    EXPECT_EQ(again.cycle.phase, layer.cycle.phase);
    EXPECT_EQ(again.cycle.accumulator, layer.cycle.accumulator);

    // A save written while the ended cycle kept the step's overshoot reads
    // as the cycle's end.
    std::string overshot = bytes;
    const double phase = 1.00477;
    std::memcpy(overshot.data() + CYCLE_PHASE_AT, &phase, 8);
    ParticleLayerState older;
    older.init(owner, 0);
    MemoryStream olderStream = test::memoryStreamOf(overshot);
    ASSERT_EQ(older.read(olderStream), static_cast<int32_t>(overshot.size()));
    EXPECT_EQ(older.cycle.phase, 1.0);
}

// Whatever frame lengths the game runs at, each state the layer passes
// through reads back from its save.
TEST_F(ParticleLayerSavingTest, EveryStateOfARunningLayerReadsBackFromItsSave)
{
    const char* effects[] = {
        "type system\nlayer busy\n  loop\n  period 1\n  emission-a 0 0 1 50\n  emission-b 0 0 1 50\n"
        "  life-a 2\n  life-b 2\n  max-points 40\n  velocity-y 1\n  size 0.5\n",
        "type system\nlayer once\n  period 0.7 0.3\n  emission-a 0 0 1 30\n"
        "  emission-b 0 0 1 60\n  life-a 1\n  life-b 1.5\n  max-points 20\n  size 0.2\n",
        "type system\nlayer long\n  loop\n  period 3.3\n  emission-a 0 0 1 10\n  emission-b 0 0 1 10\n"
        "  life-a 4\n  life-b 4\n  max-points 30\n  size 0.3\n",
    };
    const double deltas[] = {0.016, 0.037, 0.25, 0.003, 0.5, 0.1, 0.07, 1.3};
    for (const char* effect : effects) {
        loadEffect(effect);
        for (int32_t frame = 0; frame < 160; ++frame) {
            (void)layer.update(*owner.effect, test::frameOf(deltas[frame % std::size(deltas)]), true);
            const std::string bytes = saved(layer);
            ParticleLayerState again;
            again.init(owner, 0);
            MemoryStream stream = test::memoryStreamOf(bytes);
            ASSERT_EQ(again.read(stream), static_cast<int32_t>(bytes.size())) << effect << "frame " << frame;
            ASSERT_EQ(saved(again), bytes) << effect << "frame " << frame;
        }
    }
}

TEST_F(ParticleLayerSavingTest, SettingsAreReadFromTheParticleSection)
{
    struct Case {
        std::string text;
        float minAabb;
        int32_t maxPoints;
        double prewarmStep;
    };
    const Case cases[] = {
        {"", 0.05f, 3000, 1.0 / 20.0},
        {"[particle]\nmin_particle_aabb_size=0.2\nmax_particle_layer_points_count=500\n"
         "bg_particle_simulation_fps=40\n",
            0.2f, 500, 1.0 / 40.0},
        {"[particle]\nbg_particle_simulation_fps=0.25\n", 0.05f, 3000, 1.0},
        {"[particle]\nbg_particle_simulation_fps=0\nmax_particle_layer_points_count=-4\n", 0.05f, 0, 1.0},
    };
    for (const Case& c : cases) {
        IniConfig settings;
        MemoryStream stream = test::memoryStreamOf(c.text);
        ASSERT_GE(settings.parse(stream, false), 0);
        readParticleSettings(settings);
        EXPECT_FLOAT_EQ(particleSettings().minAabbSize, c.minAabb) << c.text;
        EXPECT_EQ(particleSettings().maxLayerPoints, c.maxPoints) << c.text;
        EXPECT_DOUBLE_EQ(particleSettings().prewarmStep, c.prewarmStep) << c.text;
    }
    IniConfig debug;
    MemoryStream stream = test::memoryStreamOf("[debug]\ndebug_particle_name=smoke\ndisable_particle_render=yes\n");
    ASSERT_GE(debug.parse(stream, false), 0);
    readParticleSettings(debug);
    EXPECT_EQ(particleSettings().debugParticleName, "smoke");
    EXPECT_TRUE(particleSettings().disableRender);
    EXPECT_FALSE(particleSettings().disableUpdate);
}

TEST_F(ParticleLayerSavingTest, PrewarmRunsOnePeriodInItsOwnSteps)
{
    loadEffect("type system\nlayer warm\n  period 1\n  emission-a 0 0 1 10\n  emission-b 0 0 1 10\n"
               "  life-a 100\n  life-b 100\n  max-points 100\n");
    layer.prewarm(*owner.effect);
    EXPECT_EQ(layer.points.size(), 10u);
    EXPECT_EQ(layer.cycle.running, 0);
    ASSERT_FALSE(layer.points.empty());
    EXPECT_NEAR(layer.points.back().absoluteAge, 0.0, 0.06) << "the last point is born in the last step";
    EXPECT_NEAR(layer.points.front().absoluteAge, 1.0, 0.11);
}

TEST_F(ParticleLayerSavingTest, APrewarmOfAVeryLongPeriodRunsItsFirstMinute)
{
    // A period of a million seconds would take twenty million steps.
    loadEffect("type system\nlayer slow\n  period 1000000\n  emission-a 0 0 1 1000000\n"
               "  emission-b 0 0 1 1000000\n  life-a 1000000\n  life-b 1000000\n  max-points 3000\n");
    layer.prewarm(*owner.effect);
    EXPECT_EQ(layer.cycle.running, 1) << "the cycle is still under way";
    ASSERT_FALSE(layer.points.empty());
    EXPECT_NEAR(layer.points.front().absoluteAge, ParticleLayerState::PREWARM_MAX_SECONDS, 0.11);
}

} // namespace
} // namespace kv
