/*
 * Checks that the thread holding a SpinLock may take it again, and that another thread sleeps
 * between its tries until the lock is released. The second test gives the lock a clock that counts
 * sleeps instead of really waiting.
 */
#include "core/thread/SpinLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kv {
namespace {

TEST(SpinLock, TheOwnerMayTakeItAgain)
{
    SpinLock lock(1);
    std::lock_guard outer(lock);
    std::lock_guard inner(lock);
    SUCCEED();
}

TEST(SpinLock, AWaiterSleepsBetweenTriesUntilTheOwnerLetsGo)
{
    // The waiter's clock counts its sleeps; the owner lets go after the
    // waiter has slept a few times.
    struct CountingClock final : platform::Clock {
        int64_t counter() const override { return 0; }
        int64_t frequency() const override { return 1; }
        void sleepMilliseconds(int milliseconds) override
        {
            lastSleep = milliseconds;
            sleeps.fetch_add(1);
            std::this_thread::yield();
        }
        void sleepUntil(int64_t) override {}
        std::atomic<int> sleeps{0};
        int lastSleep = 0;
    } clock;
    SpinLock lock(5, clock);
    lock.lock();
    std::atomic<bool> entered{false};
    std::thread waiter([&] {
        std::lock_guard guard(lock);
        entered = true;
    });
    // Three sleeps show that the waiter has tried and failed repeatedly while the lock was held.
    while (clock.sleeps.load() < 3)
        std::this_thread::yield();
    EXPECT_FALSE(entered.load());
    lock.unlock();
    waiter.join();
    EXPECT_TRUE(entered.load());
    // lastSleep is a plain int written by the waiter, so it may be read only after the join.
    EXPECT_EQ(clock.lastSleep, 5);
}

} // namespace
} // namespace kv
