// The on-screen console: the newest log lines over a background picture at
// the bottom of the virtual screen. Nothing shows it yet, so its display
// step and its clearing have nothing to do.
#pragma once

namespace kv {

class ScreenConsole {
public:
    // The display step, once a frame after the log view.
    void update() {}
    // Lets go of its lines and background when the device data goes.
    void clear() {}
};

} // namespace kv
