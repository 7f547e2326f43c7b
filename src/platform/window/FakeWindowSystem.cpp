/*
 * Simulates windows in memory for tests. Each window keeps its own state, and its changes are
 * added as lines of text to the system's shared `calls` list, so a test can check both what
 * happened and in which order. Plain getters and pollEvent() leave no line. The cursor position
 * belongs to the system, so its windows share it.
 */
#include "platform/window/FakeWindowSystem.h"

namespace kv::platform {
namespace {

// A 640 by 480 rectangle at 10, 20 reads "10,20 640x480".
std::string describe(const WindowRect& rect)
{
    return std::to_string(rect.x) + "," + std::to_string(rect.y) + " " + std::to_string(rect.width) + "x" +
           std::to_string(rect.height);
}

class FakeWindow final : public Window {
public:
    // Holds references into `system`, which must outlive the window because even the destructor
    // writes to `calls`. Nothing is recorded here, as createWindow() has already written the line.
    FakeWindow(FakeWindowSystem& system, const WindowSpec& request)
        : system_(system), calls_(system.calls), title_(request.title), rect_(request.rect), fullScreen_(request.fullScreen)
    {
    }
    ~FakeWindow() override { calls_.push_back("destroy"); }
    FakeWindow(const FakeWindow&) = delete;
    FakeWindow& operator=(const FakeWindow&) = delete;

    void setTitle(const std::string& utf8) override
    {
        title_ = utf8;
        calls_.push_back("title [" + utf8 + "]");
    }
    std::string title() const override { return title_; }
    WindowRect rect() const override { return rect_; }
    void place(const WindowRect& rect) override
    {
        rect_ = rect;
        calls_.push_back("place " + describe(rect));
    }
    // Never refuses. The rectangle stays as it was, so clientSize() gives the same size in full
    // screen.
    bool setFullScreen(bool fullScreen) override
    {
        fullScreen_ = fullScreen;
        calls_.push_back(fullScreen ? "full-screen" : "windowed");
        return true;
    }
    bool fullScreen() const override { return fullScreen_; }
    void show() override
    {
        visible_ = true;
        calls_.push_back("show");
    }
    void hide() override
    {
        visible_ = false;
        calls_.push_back("hide");
    }
    bool visible() const override { return visible_; }
    // Only recorded: visible() keeps its value through minimize and restore.
    void minimize() override { calls_.push_back("minimize"); }
    void restore() override { calls_.push_back("restore"); }
    void setTopmost(bool topmost) override { calls_.push_back(topmost ? "topmost" : "not topmost"); }
    void raise() override { calls_.push_back("raise"); }
    ScreenSize clientSize() const override { return {rect_.width, rect_.height}; }
    CursorPoint cursorPosition() const override { return system_.cursor; }
    void warpCursor(const CursorPoint& point) override
    {
        system_.cursor = point;
        calls_.push_back("warp " + std::to_string(point.x) + "," + std::to_string(point.y));
    }

private:
    FakeWindowSystem& system_;
    std::vector<std::string>& calls_;
    std::string title_;
    WindowRect rect_;
    bool fullScreen_;
    // A new window is hidden until show() is called.
    bool visible_ = false;
};

} // namespace

std::unique_ptr<Window> FakeWindowSystem::createWindow(const WindowSpec& request)
{
    // Recorded before the failure check, so a refused attempt also leaves a line, ending in "
    // failed".
    calls.push_back("create [" + request.title + "] " + describe(request.rect) +
                    (request.fullScreen ? " full-screen" : " windowed") + (failCreation ? " failed" : ""));
    if (failCreation)
        return nullptr;
    return std::make_unique<FakeWindow>(*this, request);
}

// Events come out in queue order; `event` is left untouched when there is none.
bool FakeWindowSystem::pollEvent(WindowEvent& event)
{
    if (events_.empty())
        return false;
    event = events_.front();
    events_.pop_front();
    return true;
}

bool FakeWindowSystem::waitEvent(WindowEvent& event, int32_t timeoutMilliseconds)
{
    // Does not sleep: the timeout is only recorded, and an empty queue returns false at once, as
    // if the time had run out.
    calls.push_back("wait " + std::to_string(timeoutMilliseconds));
    return pollEvent(event);
}

void FakeWindowSystem::setCursorVisible(bool visible)
{
    calls.push_back(visible ? "cursor shown" : "cursor hidden");
}

} // namespace kv::platform
