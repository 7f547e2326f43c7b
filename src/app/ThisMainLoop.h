// The frame and the message pump. The pump drains the window's events and,
// whenever none is waiting and the game may run, runs one frame and then the
// queued script events. The frame advances every subsystem in a fixed order.
#pragma once

#include <cstdint>

namespace kv {

class GameCore;

class MainLoop {
public:
    virtual ~MainLoop() = default;
    virtual bool isReady() = 0;
    virtual void frame() = 0;
    virtual void beforeFrame() = 0;
    virtual void releaseDevice() = 0;

protected:
    MainLoop() = default;
    MainLoop(const MainLoop&) = default;
    MainLoop& operator=(const MainLoop&) = default;
};

class ThisMainLoop final : public MainLoop {
public:
    // Sleeps of the pump while the window is inactive.
    static constexpr int32_t INACTIVE_SLEEP_FULL_SCREEN_MS = 500;
    static constexpr int32_t INACTIVE_SLEEP_WINDOWED_MS = 25;

    explicit ThisMainLoop(GameCore& core) : core_(core) {}

    bool isReady() override { return true; }
    void frame() override;
    void beforeFrame() override {}
    void releaseDevice() override;
    // There is no worker thread to stop; kept so callers read as they should.
    void stopThread() {}

    // Runs until the game core's exit code is set.
    void runMessagePump();
    // One pass of the pump: drains waiting events, then sleeps, redraws or
    // runs a frame with the script events.
    void pumpOnce();

private:
    // The camera mode the frame's tables are indexed by.
    int32_t effectiveCameraMode() const;

    GameCore& core_;
};

} // namespace kv
