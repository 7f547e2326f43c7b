// The frame's view of the clocks, handed to every update. A frame can be cut
// into fixed sub-steps: split() makes the first and nextStep() the others.
#pragma once

namespace kv {

class TimeCore;

struct TimeChannel {
    double time = 0.0;
    double delta = 0.0;
    double remaining = 0.0; // only while the frame is split into sub-steps
};

class CurrentTime {
public:
    CurrentTime() = default;
    // Reads the clocks; a deltaOverride of 0 or more replaces all three deltas.
    CurrentTime(const TimeCore& clocks, double deltaOverride);

    static CurrentTime copyWithDelta(const CurrentTime& source, double deltaOverride);
    // The game delta limited to end - start when start > 0, else to end.
    static CurrentTime copyLimited(const CurrentTime& source, double end, double start);

    // Cuts every channel to its first sub-step of step * scale; always true.
    bool split(double step, double scale);
    // Moves every channel with time left to its next sub-step; false when none had any.
    bool nextStep();

    TimeChannel game;
    TimeChannel world;
    TimeChannel real;
};

} // namespace kv
