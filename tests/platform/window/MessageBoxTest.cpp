/*
 * Checks that an error message falls back to standard error when no screen can show it. Each case
 * sets the display variables, redirects descriptor 2 to a file while the message is shown, and
 * then compares the outcome and the file.
 */
#include "platform/window/MessageBox.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace kv::platform {
namespace {

// Standard error goes to a file for the life of the object.
class CapturedStderr {
public:
    explicit CapturedStderr(const std::string& path)
    {
        // Text buffered earlier must still go to the old target.
        std::fflush(stderr);
        saved_ = dup(2);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        dup2(file, 2);
        close(file);
    }
    ~CapturedStderr()
    {
        // Flushed before descriptor 2 is put back, or buffered text would miss the file.
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
    }
    // A copy would restore and close the same saved descriptor a second time.
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

private:
    int saved_;
};

TEST(MessageBox, WithoutADisplayTheMessageGoesToStandardError)
{
    struct Case {
        const char* driver;
        const char* display;
        const char* what;
    };
    const Case cases[] = {
        {"offscreen", ":0", "a driver without a screen was chosen"},
        {"dummy", ":0", "a driver without a screen was chosen"},
        {nullptr, nullptr, "no display to open"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        test::ScopedEnvironment environment;
        environment.set("SDL_VIDEODRIVER", c.driver).set("DISPLAY", c.display).set("WAYLAND_DISPLAY", nullptr);
        MessageBoxOutcome outcome;
        {
            // The inner scope ends the capture before the file is read.
            const CapturedStderr capture(dir.file("stderr.txt"));
            outcome = systemMessageBox().showError("Error", "Other application instance already run");
        }
        EXPECT_EQ(outcome, MessageBoxOutcome::WRITTEN_STDERR) << c.what;
        EXPECT_EQ(dir.read("stderr.txt"), "Error: Other application instance already run\n") << c.what;
    }
}

} // namespace
} // namespace kv::platform
