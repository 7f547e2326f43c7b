// The game's one top-level window: created, titled and placed from the
// current video settings, it turns the desktop's events into game pauses,
// script calls and script events, hands typed characters to the text input
// box, and routes the input devices' keys: the text box, Alt+Enter, the 2D
// layer.
#pragma once

#include "platform/window/WindowEvent.h"
#include "platform/window/WindowSystem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kv {

class InputCore;
class ScriptEngine;
class ScriptEvent;
class StillFrameCore;
class VariablesCore;
class VideoCore;

// What the window's events do to the game as a whole.
class MainWindowHost {
public:
    // The window lost or regained activation, or was minimized or restored.
    virtual void pauseForWindow(bool paused) = 0;
    // The close button: the game runs on, unpaused, while its scripts decide.
    virtual void resumeFromCloseButton() = 0;
    // Ends the pump (the session asked to quit); the first reason given is
    // the one the process reports.
    virtual void requestExit(int32_t exitCode) = 0;
    // Queues a script event, logged with where it came from.
    virtual bool addScriptEvent(ScriptEvent& event, const char* source) = 0;

protected:
    ~MainWindowHost() = default;
};

// The parts the window routes its events to, and where its window comes from.
struct MainWindowParts {
    // Opens the desktop's window system; null when no display can be opened.
    std::function<std::unique_ptr<platform::WindowSystem>()> openWindowSystem;
    VideoCore& video;
    VariablesCore& variables;
    InputCore& input;
    StillFrameCore& stillFrames;
    ScriptEngine& scripts;
};

class ThisMainWindow {
public:
    static constexpr const char* CREATION_TITLE = "Loading...";

    ThisMainWindow(MainWindowHost& host, MainWindowParts parts);
    ~ThisMainWindow();
    ThisMainWindow(const ThisMainWindow&) = delete;
    ThisMainWindow& operator=(const ThisMainWindow&) = delete;

    [[nodiscard]] bool create();
    // Takes the full-screen form from the video settings, the Close text and
    // the title from the script variables; always true.
    bool open();
    bool destroy();
    // Windowed: keeps the window on top and shown where it is.
    void reposition();
    platform::WindowRect computeRect();
    void setTitle(const std::string& title);
    void setCloseText(const std::string& text) { closeText_ = text; }

    // Answers every waiting event; true when there was at least one.
    bool pumpEvents();
    void handle(const platform::WindowEvent& event);
    // The engine's key routing: the text input box, Alt+Enter, the 2D layer.
    bool dispatchKey(int32_t key, bool pressed);
    // The window's say over the device's cursor: shown while the game draws
    // no cursor of its own (settings/custom_cursor 0) or the window is
    // inactive, hidden otherwise. Nothing without a device.
    void updateDeviceCursor();

    bool exists() const { return window_ != nullptr; }
    bool active() const { return active_; }
    bool fullScreen() const { return fullScreen_; }
    void setFullScreen(bool fullScreen) { fullScreen_ = fullScreen; }
    bool minimized() const { return minimized_; }
    // True once after an event that may have spoiled the window's picture
    // (exposed, resized, shown, restored, activated, moved to another
    // screen): the next frame must be drawn whether it changed or not.
    bool takeRedrawRequest();
    const std::string& title() const { return title_; }
    const std::string& closeText() const { return closeText_; }
    platform::Window* window() { return window_.get(); }
    platform::WindowSystem* windowSystem() { return system_.get(); }

private:
    void activate(bool active);
    void closeButton();
    void quitRequested();
    void minimize();
    void restore();
    void callWindowScript(const char* function, const char* argument);

    MainWindowHost& host_;
    MainWindowParts parts_;
    std::unique_ptr<platform::WindowSystem> system_;
    std::unique_ptr<platform::Window> window_;
    bool active_ = true;
    bool fullScreen_ = false;
    bool minimized_ = false;
    bool redrawRequested_ = false;
    std::string title_;
    std::string closeText_;
};

} // namespace kv
