// A lock taken by trying and sleeping a little between tries, so a thread
// that waits (the sound thread, the progress redraw) yields the processor
// instead of spinning hot. Recursive: the owner may take it again.
#pragma once

#include "platform/time/Clock.h"

#include <mutex>

namespace kv {

class SpinLock {
public:
    explicit SpinLock(int sleepMilliseconds, platform::Clock& clock = platform::systemClock())
        : sleepMilliseconds_(sleepMilliseconds), clock_(&clock)
    {
    }
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void lock()
    {
        while (!mutex_.try_lock())
            clock_->sleepMilliseconds(sleepMilliseconds_);
    }
    bool try_lock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
    int sleepMilliseconds_;
    platform::Clock* clock_;
};

} // namespace kv
