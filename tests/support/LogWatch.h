// Driving a running game from outside without racing the clock: before each
// step a test waits for the game to say, in its log, that it got to where the
// step needs it. The limit is generous (a loaded machine only makes the wait
// longer); the wait ends early when the game has ended.
#pragma once

#include "support/WaitUntil.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <utility>

namespace kv::test {

class LogWatch {
public:
    // `read` gives the whole log as it is now; `running` turns false once the
    // game's process has ended.
    LogWatch(std::function<std::string()> read, const std::atomic<bool>& running)
        : read_(std::move(read)), running_(running)
    {
    }

    static constexpr std::chrono::seconds GENEROUS_LIMIT = GENEROUS_WAIT;

    // Waits until `holds` is true of the log; false when the game ended or
    // the limit passed first.
    bool waitFor(const std::function<bool(const std::string&)>& holds,
                 std::chrono::seconds limit = GENEROUS_LIMIT) const
    {
        bool held = false;
        (void)waitUntil(
            [&] {
                // Read before testing whether the game still runs: its last
                // lines are written before it ends.
                const bool ended = !running_;
                held = holds(read_());
                return held || ended;
            },
            limit, std::chrono::milliseconds(50));
        return held;
    }

    // Waits until the log holds `text` at or after `from`; the position just
    // after it, or npos.
    size_t waitForText(const std::string& text, size_t from = 0, std::chrono::seconds limit = GENEROUS_LIMIT) const
    {
        size_t found = std::string::npos;
        (void)waitFor(
            [&](const std::string& log) {
                found = log.find(text, from);
                return found != std::string::npos;
            },
            limit);
        return found == std::string::npos ? found : found + text.size();
    }

    // How often `text` occurs in the log at or after `from`.
    size_t count(const std::string& text, size_t from = 0) const
    {
        const std::string log = read_();
        size_t n = 0;
        for (size_t at = log.find(text, from); at != std::string::npos; at = log.find(text, at + text.size()))
            ++n;
        return n;
    }

private:
    std::function<std::string()> read_;
    const std::atomic<bool>& running_;
};

} // namespace kv::test
