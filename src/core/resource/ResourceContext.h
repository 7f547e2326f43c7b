// What the resource managers need from the application: the package files,
// the session's loading lock (held around device allocations, so that they
// never overlap a redraw of the loading screen), the clocks (the sweep runs on
// real time; every load restarts the world clock so loading never counts as
// game time), the loading-progress report and the application's state word.
// The application builds one context and hands it to every manager.
#pragma once

#include <cstdint>
#include <functional>

namespace kv {

class ResourceDB;
class SpinLock;
class TimeCore;

struct ResourceContext {
    // While this bit of the state word is set the release checks stay silent.
    static constexpr uint32_t STATE_QUIET_RELEASE = 0x80000000u;

    using ProgressReport = std::function<void(int32_t stage, float fraction)>;

    ResourceDB& database;
    SpinLock& loadingLock;
    TimeCore& clocks;
    // The session's progress display; none while nothing is shown.
    ProgressReport reportProgress = {};
    // The application's state word; none counts as 0.
    const uint32_t* stateFlags = nullptr;

    void setProgress(int32_t stage, float fraction) const
    {
        if (reportProgress)
            reportProgress(stage, fraction);
    }
    bool quietRelease() const { return stateFlags && (*stateFlags & STATE_QUIET_RELEASE) != 0; }
};

} // namespace kv
