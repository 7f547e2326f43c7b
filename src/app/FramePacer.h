// Keeps a game whose present does not wait for the display from drawing
// frames nobody sees. Where the swap blocks (a real display with vSync on)
// the present itself takes the refresh period and nothing is left to wait;
// offscreen, under Xvfb and behind many compositors it returns at once, and
// the main loop would otherwise spin a whole core on an idle picture.
#pragma once

#include <cstdint>

namespace kv::platform {
class Clock;
}

namespace kv {

class FramePacer {
public:
    explicit FramePacer(platform::Clock& clock) : clock_(clock) {}

    // Called once a present has returned: sleeps out what is left of
    // `period` seconds since the previous present returned. A period of 0
    // (vSync off) runs free; a frame that took the period or longer, or the
    // first one, goes on at once.
    void afterPresent(double period);

private:
    platform::Clock& clock_;
    // The counter when the previous present returned (after its wait).
    int64_t last_ = 0;
    bool started_ = false;
};

} // namespace kv
