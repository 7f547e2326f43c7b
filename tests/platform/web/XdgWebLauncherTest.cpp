// The real launcher, run against a stand-in xdg-open found first in PATH that
// writes its arguments to a file: no browser starts.
#include "platform/process/DetachedProcess.h"
#include "platform/web/XdgWebLauncher.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Waits (without judging how long it takes) until `done` holds; false after
// a generous limit, so a broken launcher fails instead of hanging.
template <typename Condition>
bool eventually(Condition done)
{
    for (int i = 0; i < 3000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

struct StandInPath {
    test::TempDir dir;
    test::ScopedEnvironment environment;

    StandInPath()
    {
        dir.write("bin/xdg-open", "#!/bin/sh\n"
                                  "out=\"$(dirname \"$0\")/../argv.txt\"\n"
                                  "for word in \"$@\"; do printf '[%s]\\n' \"$word\"; done > \"$out.part\"\n"
                                  "mv \"$out.part\" \"$out\"\n");
        fs::permissions(dir.file("bin/xdg-open"), fs::perms::owner_all);
        // The stand-in comes first; the shell's own tools come after it.
        environment.set("PATH", (dir.file("bin") + ":/usr/bin:/bin").c_str());
    }
};

TEST(XdgWebLauncher, PassesTheAddressAsOneArgumentWithoutAShell)
{
    StandInPath path;
    const std::string address = "https://example.com/?q=a b;$(touch pwned)&x='1'`id`";
    platform::XdgWebLauncher launcher;
    ASSERT_TRUE(launcher.open(address));
    ASSERT_TRUE(eventually([&] { return fs::exists(path.dir.file("argv.txt")); }));
    EXPECT_EQ(path.dir.read("argv.txt"), "[" + address + "]\n");
    EXPECT_FALSE(fs::exists(path.dir.file("bin/pwned")));
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST(XdgWebLauncher, ReportsAMissingHandler)
{
    test::TempDir empty;
    test::ScopedEnvironment environment;
    environment.set("PATH", empty.path().c_str());
    platform::XdgWebLauncher launcher;
    EXPECT_FALSE(launcher.open("https://example.com"));
}

TEST(DetachedProcess, TheChildIsReapedWithoutWaitingForIt)
{
    StandInPath path;
    const int child = platform::startDetachedProgram("xdg-open", {"one", "two words"});
    ASSERT_GT(child, 0);
    ASSERT_TRUE(eventually([&] { return fs::exists(path.dir.file("argv.txt")); }));
    EXPECT_EQ(path.dir.read("argv.txt"), "[one]\n[two words]\n");
    // A zombie keeps its /proc entry until someone waits for it.
    EXPECT_TRUE(eventually([&] { return !fs::exists("/proc/" + std::to_string(child)); }));
}

} // namespace
} // namespace kv
