/*
 * Runs the window system against SDL's offscreen driver and checks windows, event pumping,
 * signals, waiting and the clipboard. Events are pushed into SDL's own queue and read back through
 * the window system, so the tests empty the queue first wherever they count what arrives. Two
 * further tests stand apart from the fixture: one opens the window system with no display to
 * reach, and the other checks the fake that records calls and replays scripted events.
 */
#include "platform/log/RecordingLogSink.h"
#include "platform/window/FakeWindowSystem.h"
#include "platform/window/SdlWindowHandle.h"
#include "platform/window/WindowSystem.h"
#include "support/ScopedEnvironment.h"
#include "support/WindowSystemFixture.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <csignal>

namespace kv::platform {
namespace {

// The real SDL backend on SDL's offscreen driver: real windows and a real
// event queue, no display needed.
class SdlWindowSystemOffscreen : public test::WindowSystemFixture {
protected:
    void SetUp() override { open("offscreen"); }

    // Hides the fixture's version, so the tests in this class get a window without OpenGL unless
    // they name the base class.
    std::unique_ptr<Window> makeWindow(const WindowRect& rect, bool fullScreen = false)
    {
        // Offscreen OpenGL goes through EGL, whose libraries leak when SDL
        // unloads them; the OpenGL window is tested on the X display.
        return WindowSystemFixture::makeWindow(rect, fullScreen, false);
    }
};

TEST_F(SdlWindowSystemOffscreen, WindowIsCreatedWhereAndAsAsked)
{
    const ScreenSize screen = system_->screenSize();
    EXPECT_GT(screen.width, 0);
    EXPECT_GT(screen.height, 0);

    // Centred: on a 1024 x 768 screen the corner would be at 192, 144.
    const WindowRect rect{(screen.width - 640) / 2, (screen.height - 480) / 2, 640, 480};
    auto window = makeWindow(rect);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title(), "Loading...");
    EXPECT_EQ(window->rect(), rect);
    EXPECT_FALSE(window->fullScreen());
    EXPECT_FALSE(window->visible()) << "the engine shows the window when it is ready";
    EXPECT_NE(nativeHandle(*window), nullptr);

    window->setTitle("Game \xC3\xA9");
    EXPECT_EQ(window->title(), "Game \xC3\xA9");
    window->show();
    EXPECT_TRUE(window->visible());
    window->hide();
    EXPECT_FALSE(window->visible());

    // The window covers the screen before it is switched to full screen. Each switch is checked
    // twice, by its return value and by the state read afterwards.
    const WindowRect whole{0, 0, screen.width, screen.height};
    window->place(whole);
    EXPECT_EQ(window->rect(), whole);
    EXPECT_TRUE(window->setFullScreen(true));
    EXPECT_TRUE(window->fullScreen());
    EXPECT_TRUE(window->setFullScreen(false));
    EXPECT_FALSE(window->fullScreen());
}

TEST_F(SdlWindowSystemOffscreen, FullScreenWindowStartsFullScreen)
{
    const ScreenSize screen = system_->screenSize();
    auto window = makeWindow({0, 0, screen.width, screen.height}, true);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->fullScreen());
}

TEST_F(SdlWindowSystemOffscreen, PumpTranslatesQueuedEventsInOrderAndSkipsOthers)
{
    auto window = makeWindow({0, 0, 320, 200});
    ASSERT_TRUE(window);
    drain(); // whatever creation itself queued

    const Uint32 windowId = SDL_GetWindowID(nativeHandle(*window));
    // Takes a copy, so the caller can reuse its event. SDL_PushEvent returns 1 when the event was
    // queued and 0 when a filter dropped it. A failed ASSERT leaves just this lambda, not the
    // test.
    auto push = [](SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); };
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowId;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(event);
    // SDL_Event is a union, so it is cleared between uses, or bytes of the last event would show
    // up as fields of the next.
    event = {};
    event.type = SDL_MOUSEMOTION;
    push(event);
    event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = SDL_SCANCODE_RETURN;
    event.key.keysym.mod = KMOD_LALT;
    push(event);
    event = {};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, "\xD0\x96", sizeof(event.text.text));
    push(event);
    event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = windowId;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    push(event);

    // Five events went in. The mouse motion and the Alt+Enter key press are skipped, and the other
    // three keep their order.
    const std::vector<WindowEvent> events = drain();
    ASSERT_EQ(events.size(), 3u) << "keys and the mouse are the input devices'";
    EXPECT_EQ(events[0].type, WindowEventType::DEACTIVATED);
    EXPECT_EQ(events[1].type, WindowEventType::TEXT_INPUT);
    EXPECT_EQ(events[1].textView(), u"\u0416");
    EXPECT_EQ(events[2].type, WindowEventType::CLOSE_REQUESTED);
    // The close button is a request for the scripts: SDL must not add a quit
    // of its own for the last window.
    WindowEvent none;
    EXPECT_FALSE(system_->pollEvent(none));
}

TEST_F(SdlWindowSystemOffscreen, TerminationSignalsBecomeOneQuitRequestEach)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        // Events left from before would spoil the count of one.
        drain();
        // raise() returns after the signal's handler has run. If SDL had not installed one, the
        // signal would end the test process here.
        ASSERT_EQ(raise(signal), 0);
        const std::vector<WindowEvent> events = drain();
        ASSERT_EQ(events.size(), 1u) << signal;
        EXPECT_EQ(events[0].type, WindowEventType::QUIT_REQUESTED);
    }
    // A quit event queued directly, without a signal, must give the same single request.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    const std::vector<WindowEvent> events = drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, WindowEventType::QUIT_REQUESTED);
}

TEST_F(SdlWindowSystemOffscreen, WaitingEndsWithTheFirstEventOrTheTimeout)
{
    drain();
    WindowEvent event;
    EXPECT_FALSE(system_->waitEvent(event, 20));
    EXPECT_FALSE(system_->waitEvent(event, 0));

    SDL_Event shown{};
    shown.type = SDL_WINDOWEVENT;
    shown.window.event = SDL_WINDOWEVENT_SHOWN;
    SDL_PushEvent(&shown);
    // The event is already queued, so the large limit is a ceiling and is not waited out.
    ASSERT_TRUE(system_->waitEvent(event, 10'000));
    EXPECT_EQ(event.type, WindowEventType::SHOWN);
}

TEST_F(SdlWindowSystemOffscreen, ClipboardKeepsUtf8TextAndCutsIt)
{
    auto window = makeWindow({0, 0, 320, 200});
    Clipboard& clipboard = system_->clipboard();
    clipboard.setText("caf\xC3\xA9 au lait");
    EXPECT_EQ(clipboard.text(1000), "caf\xC3\xA9 au lait");
    // Four bytes reach into the two-byte character after "caf", so the cut moves back to three.
    EXPECT_EQ(clipboard.text(4), "caf");
    // An empty text reads back as no value, not as an empty string.
    clipboard.setText("");
    EXPECT_FALSE(clipboard.text(1000));
}

TEST(SdlWindowSystem, WithoutADisplayNoWindowSystemOpensAndTheLogSaysWhichWasTried)
{
    const struct {
        const char* display;
        const char* expected;
    } cases[] = {
        {nullptr, "DISPLAY and WAYLAND_DISPLAY name none"},
        {":987", "DISPLAY=:987"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "no display");
        test::ScopedEnvironment environment;
        // SDL_VIDEODRIVER is cleared because a driver chosen there, such as offscreen, could open
        // without a display.
        environment.set("SDL_VIDEODRIVER", nullptr).set("DISPLAY", c.display).set("WAYLAND_DISPLAY", nullptr);
        RecordingLogSink log;
        EXPECT_EQ(openWindowSystem(), nullptr);
        const auto records = log.records();
        // back() on an empty vector is undefined, so the test stops here if nothing was logged.
        ASSERT_FALSE(records.empty());
        // Searches the last record, so earlier ones may hold other messages.
        EXPECT_NE(records.back().text.find(c.expected), std::string::npos) << records.back().text;
    }
}

TEST(FakeWindowSystem, RecordsCallsAndAnswersScriptedEvents)
{
    FakeWindowSystem system;
    system.queueEvent(WindowEvent::of(WindowEventType::DEACTIVATED));
    system.queueEvent(WindowEvent::of(WindowEventType::CLOSE_REQUESTED));
    {
        // The inner scope destroys the window before the events are read, which puts "destroy"
        // ahead of "wait 25" in the expected calls.
        auto window = system.createWindow({"Loading...", {0, 0, 1024, 768}, false, true});
        ASSERT_TRUE(window);
        EXPECT_EQ(nativeHandle(*window), nullptr);
        window->setTitle("Game");
        window->show();
        window->warpCursor({10, 20});
        EXPECT_EQ(window->cursorPosition(), (CursorPoint{10, 20}));
    }
    WindowEvent event;
    ASSERT_TRUE(system.pollEvent(event));
    EXPECT_EQ(event.type, WindowEventType::DEACTIVATED);
    ASSERT_TRUE(system.waitEvent(event, 25));
    EXPECT_EQ(event.type, WindowEventType::CLOSE_REQUESTED);
    EXPECT_FALSE(system.pollEvent(event));
    // A creation that fails is still recorded, with "failed" at the end.
    system.failCreation = true;
    EXPECT_EQ(system.createWindow({"Loading...", {0, 0, 1024, 768}, true, true}), nullptr);

    // Polling, the native handle and reading the cursor leave no entry, while waiting is recorded
    // with its timeout.
    const std::vector<std::string> expected = {
        "create [Loading...] 0,0 1024x768 windowed", "title [Game]", "show", "warp 10,20", "destroy", "wait 25",
        "create [Loading...] 0,0 1024x768 full-screen failed"};
    EXPECT_EQ(system.calls, expected);
}

} // namespace
} // namespace kv::platform
