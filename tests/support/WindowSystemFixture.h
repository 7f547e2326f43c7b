// A test with the real SDL window system on a chosen video driver, and
// helpers to make a window and to read its events. Header-only: the suites
// that use it link the window library.
#pragma once

#include "platform/window/WindowSystem.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kv::test {

class WindowSystemFixture : public ::testing::Test {
protected:
    // Opens the window system on SDL's `driver`; fails the test when it cannot.
    void open(const char* driver)
    {
        environment_.set("SDL_VIDEODRIVER", driver);
        system_ = platform::openWindowSystem();
        ASSERT_TRUE(system_) << driver;
    }

    std::unique_ptr<platform::Window> makeWindow(const platform::WindowRect& rect, bool fullScreen, bool openGL)
    {
        platform::WindowSpec request;
        request.title = "Loading...";
        request.rect = rect;
        request.fullScreen = fullScreen;
        request.openGL = openGL;
        return system_->createWindow(request);
    }

    // Every event waiting now.
    std::vector<platform::WindowEvent> drain()
    {
        std::vector<platform::WindowEvent> events;
        platform::WindowEvent event;
        while (system_->pollEvent(event))
            events.push_back(event);
        return events;
    }

    // Waits up to five seconds for an event of `type`, letting others pass.
    bool waitFor(platform::WindowEventType type)
    {
        platform::WindowEvent event;
        for (int slice = 0; slice < 50; ++slice) {
            while (system_->waitEvent(event, 100)) {
                if (event.type == type)
                    return true;
            }
        }
        return false;
    }

    ScopedEnvironment environment_;
    std::unique_ptr<platform::WindowSystem> system_;
};

} // namespace kv::test
