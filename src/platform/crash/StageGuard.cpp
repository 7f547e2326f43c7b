#include "platform/crash/StageGuard.h"

#include "platform/crash/AltSignalStack.h"

namespace kv::platform {
namespace {

// Plain data, constant-initialized: the signal handler reads it on the
// faulting thread without any lazy set-up.
struct StageStack {
    static constexpr int CAPACITY = 32;
    const char* names[CAPACITY];
    int depth;
};

thread_local StageStack stages = {};

} // namespace

StageGuard::StageGuard(const char* stage) noexcept
{
    ensureAltSignalStack();
    if (stages.depth < StageStack::CAPACITY)
        stages.names[stages.depth] = stage;
    ++stages.depth;
}

StageGuard::~StageGuard()
{
    --stages.depth;
}

const char* currentStage() noexcept
{
    const int depth = stages.depth;
    if (depth <= 0)
        return nullptr;
    // Guards nested deeper than the capacity report the deepest one kept.
    return stages.names[(depth < StageStack::CAPACITY ? depth : StageStack::CAPACITY) - 1];
}

} // namespace kv::platform
