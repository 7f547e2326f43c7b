// The frame and the message pump. The pump drains the window's events and,
// whenever none is waiting and the game may run, runs one frame and then the
// queued script events. The frame advances every subsystem in a fixed order.
#pragma once

#include "app/FramePacer.h"

#include <cstdint>

namespace kv::platform {
class Clock;
}

namespace kv {

class CurrentTime;
class IniConfig;
class InputCore;
class PathTable;
class QuestLogic;
class RenderCore;
class SaveGame;
class ScriptEngine;
class SoundCore;
class StillFrameCore;
class ThisMainWindow;
class TimeCore;
class TimerCore;
class VideoCore;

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

// The process-wide state the pump and the frame follow.
class MainLoopHost {
public:
    // The pump runs until this is true.
    virtual bool exitRequested() const = 0;
    // A paused game runs no frame (the session pauses it while loading).
    virtual bool gamePaused() const = 0;
    // The camera mode the frame's steps depend on.
    virtual int32_t frameCameraMode() const = 0;
    // The rate of the fixed simulation steps, at least 1.
    virtual float minSimulationFps() const = 0;
    // The current scene's timers, before the sounds move on.
    virtual void updateCurrentSceneTimers(const CurrentTime& time) = 0;
    // The current scene's random characters chosen again, at most once a
    // period of world time, while the camera mode lets the world run.
    virtual void randomizeCurrentSceneNpcs(const CurrentTime& time) = 0;
    // The current scene's per-frame update.
    virtual void updateCurrentScene(const CurrentTime& time) = 0;
    // One fixed sub-step of the current scene: its simulate, then its update
    // (its camera among it).
    virtual void simulateCurrentScene(const CurrentTime& step) = 0;

protected:
    ~MainLoopHost() = default;
};

// The parts the pump and the frame drive, in the order the frame reaches them.
struct MainLoopParts {
    platform::Clock& clock;
    ThisMainWindow& window;
    IniConfig& settings;
    PathTable& paths;
    TimeCore& clocks;
    InputCore& input;
    TimerCore& timers;
    SoundCore& sound;
    StillFrameCore& stillFrames;
    RenderCore& render;
    VideoCore& video;
    SaveGame& session;
    QuestLogic& quests;
    ScriptEngine& scripts;
};

class ThisMainLoop final : public MainLoop {
public:
    // Sleeps of the pump while the window is inactive.
    static constexpr int32_t INACTIVE_SLEEP_FULL_SCREEN_MS = 500;
    static constexpr int32_t INACTIVE_SLEEP_WINDOWED_MS = 25;

    ThisMainLoop(MainLoopHost& host, const MainLoopParts& parts)
        : host_(host), parts_(parts), pacer_(parts.clock)
    {
    }

    bool isReady() override { return true; }
    void frame() override;
    void beforeFrame() override {}
    void releaseDevice() override;
    // There is no worker thread to stop; kept so callers read as they should.
    void stopThread() {}

    // Runs until the host asks the pump to end.
    void runMessagePump();
    // One pass of the pump: drains waiting events, then sleeps, redraws or
    // runs a frame with the script events. A pass that presented waits out
    // the rest of the present period when the present came back early.
    void pumpOnce();

private:
    // After a present: the rest of the frame the video settings aim at.
    void paceAfterPresent();
    // The frame drawn unless its picture is the one on screen; true when
    // it was left undrawn (and must not be presented).
    bool renderUnlessUnchanged();
    // The window's "draw again" handed to the renderer.
    void forwardRedrawRequest();

    MainLoopHost& host_;
    MainLoopParts parts_;
    FramePacer pacer_;
    // Whether the last frame reached the present (or was left unpresented
    // because the screen already showed it).
    bool presented_ = false;
    // Whether the last frame's present was left out.
    bool skippedPresent_ = false;
};

} // namespace kv
