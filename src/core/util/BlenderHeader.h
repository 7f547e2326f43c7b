// A weight envelope in time: the weight rises from `low` to `high` over a
// fade-in that begins at `start`, holds, and falls back to `low` over a
// fade-out that begins at `finish`; each ramp is shaped by `curve`. Cameras,
// animations, physics blend sets and sounds advance one every update and use
// the weight as a blend or volume factor; they save it with themselves.
//
// The fade-out ramp keeps its from and to as 1 - weight.
#pragma once

#include "core/time/CurrentTime.h"
#include "core/util/BlenderFade.h"

#include <cstdint>

namespace kv {

class DataStream;

struct BlenderHeader {
    // The stream record: both ramps at 20 bytes each (no alignment gap), then
    // weight, running byte, start, finish, time, low, high, curve.
    static constexpr int32_t RECORD_SIZE = 2 * (8 + 3 * 4) + 4 + 1 + 3 * 8 + 3 * 4;
    static_assert(RECORD_SIZE == 81);

    float weight = 0.0f;
    bool running = false;
    BlenderFade fadeIn;
    BlenderFade fadeOut;
    // -1 while a fade-out is pending from a held weight.
    double start = 0.0;
    // -1 means no fade-out.
    double finish = -1.0;
    double time = 0.0;
    float low = 0.0f;
    float high = 1.0f;
    // 0 to 20; 0 is taken as 1 when a ramp is set up.
    float curve = 1.0f;

    // Fade in from the present weight (running) or low, to high, over blend
    // seconds from start; clears the finish. Negative start or blend is logged
    // and fails (start stays stored).
    bool setStart(double startTime, double blend);
    // Fade out from the present weight (running) or high, to low, over blend
    // seconds from end (relative to the envelope time while running). Negative
    // end or blend is logged and fails.
    bool setFinish(double end, double blend);
    // Time back to 0 and running; a running envelope with weight keeps it as
    // its new low.
    void restart();
    // Advances by the delta of the owner's clock (the world channel of the
    // frame's time) and recomputes the weight. Always true.
    bool update(const TimeChannel& clock);

    // The operations scripts reach by name.
    // Starts from weight 0 unless already running with weight; false then.
    bool run();
    void stop();
    bool enabled() const { return running && weight != 0.0f; }

    // The 81-byte record; bytes moved or the first negative result. A failed
    // read leaves the envelope as it was.
    [[nodiscard]] int32_t write(DataStream& stream) const;
    [[nodiscard]] int32_t read(DataStream& stream);
};

} // namespace kv
