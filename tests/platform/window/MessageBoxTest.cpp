#include "platform/window/MessageBox.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace kv::platform {
namespace {

// Standard error goes to a file for the life of the object.
class CapturedStderr {
public:
    explicit CapturedStderr(const std::string& path)
    {
        std::fflush(stderr);
        saved_ = dup(2);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        dup2(file, 2);
        close(file);
    }
    ~CapturedStderr()
    {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
    }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

private:
    int saved_;
};

TEST(MessageBox, WithoutADisplayTheMessageGoesToStandardError)
{
    test::TempDir dir;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const std::string savedDriver = driver ? driver : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    MessageBoxOutcome outcome;
    {
        const CapturedStderr capture(dir.file("stderr.txt"));
        outcome = systemMessageBox().showError("Error", "Other application instance already run");
    }
    if (driver)
        setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(outcome, MessageBoxOutcome::WRITTEN_STDERR);
    EXPECT_EQ(dir.read("stderr.txt"), "Error: Other application instance already run\n");
}

TEST(MessageBox, FakeRecordsCaptionAndText)
{
    FakeMessageBox box;
    EXPECT_EQ(box.showError("Error", "text"), MessageBoxOutcome::SHOWN);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].caption, "Error");
    EXPECT_EQ(box.shown[0].text, "text");
}

} // namespace
} // namespace kv::platform
