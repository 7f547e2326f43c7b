// Stand-in until the renderer is built: the video core of an engine that has
// found no drawing device. It answers the start-up, frame and release calls of
// the engine core with "nothing there" and keeps a windowed 1024 x 768 mode.
#pragma once

#include <cstdint>

namespace kv {

struct VideoMode {
    int32_t width = 1024;
    int32_t height = 768;
    // 1 windowed, 0 full screen.
    int32_t windowMode = 1;
};

class VideoCore {
public:
    bool initialize() { return true; }
    VideoMode& currentMode() { return mode_; }
    const VideoMode& currentMode() const { return mode_; }
    // No device: the frame neither renders the scene nor restores anything.
    bool hasDevice() const { return false; }
    bool postProcessing() const { return false; }
    // The pump's picture of a paused windowed game.
    void renderFrame() {}
    void presentFrame() {}
    // Presents the frame (the device's end of scene).
    void endScene();
    // Releases the device and clears its lost state.
    void releaseDevice() {}

private:
    VideoMode mode_;
};

} // namespace kv
