// Waiting for another thread or process without racing the clock: a test
// waits until the state it needs holds, with a generous limit that only a
// broken run reaches (a loaded machine makes the wait longer, never red).
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace kv::test {

inline constexpr std::chrono::seconds GENEROUS_WAIT {180};

// Checks `holds` until it is true (true) or the limit has passed (false),
// looking again every `pollEvery`.
inline bool waitUntil(const std::function<bool()>& holds, std::chrono::seconds limit = GENEROUS_WAIT,
                      std::chrono::milliseconds pollEvery = std::chrono::milliseconds(1))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (holds())
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(pollEvery);
    }
}

} // namespace kv::test
