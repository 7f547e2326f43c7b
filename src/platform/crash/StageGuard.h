// The stages of the process (start-up, each frame, release, the sound
// thread's decoding pass...) run inside guards. A guard names its stage for
// the crash report: while it lives, a fault on its thread is reported under
// the innermost guard's name, once per process, and then the process dies as
// it would have without us. C++ exceptions that leave a guarded operation are
// reported the same way and passed on unchanged.
#pragma once

#include "platform/crash/CrashReports.h"

#include <utility>

namespace kv::platform {

class StageGuard {
public:
    // `stage` must live as long as the guard (a string literal in practice);
    // it is read from the signal handler.
    explicit StageGuard(const char* stage) noexcept;
    ~StageGuard();
    StageGuard(const StageGuard&) = delete;
    StageGuard& operator=(const StageGuard&) = delete;
};

// The name of the innermost guard of the calling thread, or null.
const char* currentStage() noexcept;

// Runs `operation` inside a guard named `stage` and returns its result. An
// escaping exception is reported (unless a report was already written) and
// rethrown.
template <class Operation>
decltype(auto) runGuardedStage(const char* stage, Operation&& operation)
{
    const StageGuard guard(stage);
    try {
        return std::forward<Operation>(operation)();
    } catch (...) {
        reportEscapingException(stage);
        throw;
    }
}

} // namespace kv::platform
