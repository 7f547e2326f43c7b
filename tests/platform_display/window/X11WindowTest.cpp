// The SDL backend on a real X display (Xvfb in CI, run by scripts/test-all.sh
// under xvfb-run). Skipped when no display is there.
#include "platform/window/SdlWindowHandle.h"
#include "platform/window/WindowSystem.h"
#include "support/WindowSystemFixture.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <dlfcn.h>

namespace kv::platform {
namespace {

// Opens the window system on its x11 backend and checks windows against what SDL and the X server
// report. Each test makes a window through the fixture, shows it and waits for the SHOWN event
// before it relies on geometry or focus, since X handles these requests asynchronously. The
// clipboard test alone never shows its window.
class X11Window : public test::WindowSystemFixture {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        // An empty DISPLAY counts as no display. GTEST_SKIP returns from SetUp, so open is not
        // reached and the test body does not run.
        if (!display || !*display)
            GTEST_SKIP() << "no X display; scripts/test-all.sh runs these under xvfb-run";
        open("x11");
    }

    std::unique_ptr<Window> makeWindow(const WindowRect& rect)
    {
        return WindowSystemFixture::makeWindow(rect, false, true);
    }
};

TEST_F(X11Window, OpenGLWindowHasTheGameClassAndItsPlace)
{
    const ScreenSize screen = system_->screenSize();
    ASSERT_GT(screen.width, 640);
    ASSERT_GT(screen.height, 480);
    // Centred: a 1280 by 1024 screen gives the origin (320, 272). The strict size checks above
    // keep both offsets from going negative.
    const WindowRect rect{(screen.width - 640) / 2, (screen.height - 480) / 2, 640, 480};
    auto window = makeWindow(rect);
    ASSERT_TRUE(window) << SDL_GetError();
    window->show();
    ASSERT_TRUE(waitFor(WindowEventType::SHOWN));
    EXPECT_EQ(window->rect(), rect);
    EXPECT_NE(SDL_GetWindowFlags(nativeHandle(*window)) & SDL_WINDOW_OPENGL, 0u);

    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads the version to learn which layout the caller was built with, so it
    // must be filled in first.
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(nativeHandle(*window), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(xlib);
    using GetClassHint = int (*)(::Display*, ::Window, XClassHint*);
    using Free = int (*)(void*);
    const auto getClassHint = reinterpret_cast<GetClassHint>(dlsym(xlib, "XGetClassHint"));
    const auto xFree = reinterpret_cast<Free>(dlsym(xlib, "XFree"));
    ASSERT_TRUE(getClassHint && xFree);
    XClassHint hint{};
    // Zero means failure. On success Xlib allocates both strings, and the caller must release each
    // with XFree.
    ASSERT_NE(getClassHint(info.info.x11.display, info.info.x11.window, &hint), 0);
    EXPECT_STREQ(hint.res_class, WINDOW_CLASS_NAME);
    xFree(hint.res_name);
    xFree(hint.res_class);
    dlclose(xlib);
}

TEST_F(X11Window, ScreenSizedWindowOpensAtTheOrigin)
{
    const ScreenSize screen = system_->screenSize();
    const WindowRect whole{0, 0, screen.width, screen.height};
    auto window = makeWindow(whole);
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(waitFor(WindowEventType::SHOWN));
    EXPECT_EQ(window->rect(), whole);
}

TEST_F(X11Window, FocusAndVisibilityChangesArriveAsWindowEvents)
{
    auto window = makeWindow({100, 100, 320, 240});
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(waitFor(WindowEventType::SHOWN));
    window->raise();
    // X refuses input focus for a window that is not viewable, so this has to follow the wait for
    // SHOWN.
    SDL_SetWindowInputFocus(nativeHandle(*window));
    EXPECT_TRUE(waitFor(WindowEventType::ACTIVATED));
    window->hide();
    EXPECT_TRUE(waitFor(WindowEventType::HIDDEN));
}

TEST_F(X11Window, ClipboardRoundTripsThroughTheXSelection)
{
    auto window = makeWindow({0, 0, 320, 240});
    ASSERT_TRUE(window);
    system_->clipboard().setText("na\xC3\xAFve");
    EXPECT_EQ(system_->clipboard().text(1000), "na\xC3\xAFve");
    // The text is six bytes, with the third letter taking bytes three and four. A limit of 3 falls
    // inside that letter, which is dropped whole rather than cut into invalid UTF-8.
    EXPECT_EQ(system_->clipboard().text(3), "na");
}

} // namespace
} // namespace kv::platform
