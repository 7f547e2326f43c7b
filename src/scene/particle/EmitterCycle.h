// A particle layer's emitter between two resets: where it stands in the
// current emission cycle, the points it still owes, and the cycle's random
// choices (its length and the weight between the two emission curves). A
// saved layer keeps it as the 72 bytes laid out below, little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv {

class DataStream;
class ParticleLayerData;

struct EmitterCycle {
    static constexpr int32_t STORED_SIZE = 72;

    // The emitter still emits.
    uint8_t running = 0;
    std::array<uint8_t, 7> reserved1 {};
    // Position in the current cycle, 0 to 1.
    double phase = 0.0;
    // 1 / period; 0: a new cycle starts at the next step.
    double rate = 0.0;
    // Points owed and not yet emitted (fractional).
    double accumulator = 0.0;
    // The cumulative emission value at the last step.
    double previous = 0.0;
    // Weight between the two emission curves, fixed for the cycle.
    float mix = 0.0f;
    std::array<uint8_t, 4> reserved44 {};
    // Length of the cycle in seconds.
    double period = 0.0;
    // The sampled position of the phase on the curves.
    int32_t i0 = 0;
    int32_t i1 = 0;
    double f = 0.0;

    // Starts a cycle when none runs (rate 0): a new mix, the period drawn
    // about the layer's period base, phase 0. The cycle's period.
    double start(const ParticleLayerData& data);

    // Bytes moved, or the first negative result.
    [[nodiscard]] int32_t read(DataStream& stream);
    [[nodiscard]] int32_t write(DataStream& stream) const;
};

static_assert(sizeof(EmitterCycle) == EmitterCycle::STORED_SIZE);
static_assert(offsetof(EmitterCycle, phase) == 8);
static_assert(offsetof(EmitterCycle, rate) == 16);
static_assert(offsetof(EmitterCycle, accumulator) == 24);
static_assert(offsetof(EmitterCycle, previous) == 32);
static_assert(offsetof(EmitterCycle, mix) == 40);
static_assert(offsetof(EmitterCycle, period) == 48);
static_assert(offsetof(EmitterCycle, i0) == 56);
static_assert(offsetof(EmitterCycle, i1) == 60);
static_assert(offsetof(EmitterCycle, f) == 64);

} // namespace kv
