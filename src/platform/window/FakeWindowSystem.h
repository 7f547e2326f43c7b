// A window system for engine tests: events come from a script the test
// queues, and every call the engine makes is recorded as a line of text
// ("create [Loading...] 0,0 1024x768 windowed", "title [Game]", "show", "warp 10,20", ...).
#pragma once

#include "platform/window/WindowSystem.h"

#include <deque>
#include <string>
#include <vector>

namespace kv::platform {

class FakeWindowSystem final : public WindowSystem {
public:
    ScreenSize screenSize() const override { return screen; }
    std::unique_ptr<Window> createWindow(const WindowSpec& request) override;
    bool pollEvent(WindowEvent& event) override;
    // Never sleeps: answers the next queued event or false at once.
    bool waitEvent(WindowEvent& event, int32_t timeoutMilliseconds) override;
    void setCursorVisible(bool visible) override;
    Clipboard& clipboard() override { return fakeClipboard; }

    void queueEvent(const WindowEvent& event) { events_.push_back(event); }
    size_t queuedEvents() const { return events_.size(); }

    ScreenSize screen{1920, 1080};
    // The system cursor relative to the client area of the windows made here.
    CursorPoint cursor;
    bool failCreation = false;
    std::vector<std::string> calls;
    FakeClipboard fakeClipboard;

private:
    std::deque<WindowEvent> events_;
};

} // namespace kv::platform
