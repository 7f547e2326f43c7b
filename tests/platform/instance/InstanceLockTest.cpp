/*
 * Checks a named lock that keeps one instance of a program at a time, backed by a file in a
 * folder. The tests tell three results apart: the lock was acquired, another holder has it, or the
 * folder or file can't be used. They also pin down how the lock file's path is built from the lock
 * name and the environment. The last test needs a second process, because it shows what becomes of
 * the lock when its holder is killed.
 */
#include "platform/instance/InstanceLock.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::platform {
namespace {

constexpr const char* LOCK_NAME = "zp6 game instance";

TEST(InstanceLock, SecondLockOfTheSameNameFailsUntilTheFirstIsReleased)
{
    test::TempDir dir;
    // Held through a pointer so that reset() below can release it in the middle of the test, while
    // the folder still exists.
    auto first = std::make_unique<InstanceLock>(LOCK_NAME, dir.path());
    ASSERT_EQ(first->status(), InstanceLockStatus::ACQUIRED);
    {
        const InstanceLock second(LOCK_NAME, dir.path());
        EXPECT_EQ(second.status(), InstanceLockStatus::HELD_ELSEWHERE);
        EXPECT_FALSE(second.acquired());
        // The first lock is still held here, so this success shows that the name decides the
        // conflict, not the folder.
        const InstanceLock otherName("another game", dir.path());
        EXPECT_TRUE(otherName.acquired());
    }
    first.reset();
    const InstanceLock third(LOCK_NAME, dir.path());
    EXPECT_TRUE(third.acquired());
}

TEST(InstanceLock, UnusableFolderIsReportedAsUnavailable)
{
    const InstanceLock lock(LOCK_NAME, "/nonexistent-folder-for-kv-tests");
    EXPECT_EQ(lock.status(), InstanceLockStatus::UNAVAILABLE);
}

TEST(InstanceLock, SymbolicLinkInPlaceOfTheLockFileIsNotFollowed)
{
    test::TempDir dir;
    // The content is compared at the end: opening the link's target for truncation or writing to
    // it would change "keep".
    dir.write("target", "keep");
    const std::string path = InstanceLock::lockPath(LOCK_NAME, dir.path());
    ASSERT_EQ(symlink(dir.file("target").c_str(), path.c_str()), 0);
    const InstanceLock lock(LOCK_NAME, dir.path());
    EXPECT_EQ(lock.status(), InstanceLockStatus::UNAVAILABLE);
    EXPECT_EQ(dir.read("target"), "keep");
}

TEST(InstanceLock, LockNameBecomesTheFileNameInTheChosenFolder)
{
    struct Case {
        const char* runtimeDir; // null: unset
        bool expectRuntime;
        const char* what;
    };
    test::TempDir dir;
    const std::string runtime = dir.path();
    const Case cases[] = {
        {runtime.c_str(), true, "an existing absolute runtime folder is used"},
        {nullptr, false, "unset: the temp folder"},
        {"relative/dir", false, "a relative runtime folder is ignored"},
        {"/nonexistent-runtime-dir", false, "a missing runtime folder is ignored"},
    };
    for (const Case& c : cases) {
        test::ScopedEnvironment environment;
        environment.set("XDG_RUNTIME_DIR", c.runtimeDir);
        // Asked after the variable is set, since the answer depends on the environment at the time
        // of the call.
        const std::string directory = InstanceLock::defaultDirectory();
        if (c.expectRuntime) {
            EXPECT_EQ(directory, runtime) << c.what;
            // The slash becomes an underscore, so a name can't point into a subfolder. In the
            // runtime folder the name carries no user id.
            EXPECT_EQ(InstanceLock::lockPath("a/b", directory), runtime + "/a_b.lock") << c.what;
        } else {
            EXPECT_NE(directory, c.runtimeDir ? c.runtimeDir : "") << c.what;
            EXPECT_EQ(directory[0], '/') << c.what;
            // A shared folder gets the user id in the name.
            EXPECT_EQ(InstanceLock::lockPath(LOCK_NAME, directory),
                      directory + "/" + LOCK_NAME + "." + std::to_string(getuid()) + ".lock")
                << c.what;
        }
    }
}

// A lock held by another process blocks us; once that process is killed the
// system frees the lock without anyone cleaning up.
TEST(InstanceLock, LockOfAnotherProcessBlocksUntilThatProcessDies)
{
    test::TempDir dir;
    // The child reports through this pipe once it has tried the lock. Without it the parent could
    // try first and win.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        const InstanceLock held(LOCK_NAME, dir.path());
        const char answer = held.acquired() ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1)
            _exit(2);
        // pause() returns after a handled signal, hence the loop. The child never leaves this
        // block, so its copies of held and dir are never destroyed.
        for (;;)
            pause();
    }
    // With the parent's own write end left open, the read below would wait forever if the child
    // died before writing.
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, 'y');

    EXPECT_EQ(InstanceLock(LOCK_NAME, dir.path()).status(), InstanceLockStatus::HELD_ELSEWHERE);

    // SIGKILL can't be caught, so no destructor in the child gets to release the lock.
    kill(child, SIGKILL);
    int status = 0;
    // Waiting first makes sure the child is gone before the lock is tried again.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(InstanceLock(LOCK_NAME, dir.path()).acquired());
}

} // namespace
} // namespace kv::platform
