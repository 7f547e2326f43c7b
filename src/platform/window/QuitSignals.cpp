/*
 * Turns SIGINT and SIGTERM into a flag that the event pump polls. The handler only stores to a
 * lock-free atomic, which is allowed in signal context.
 */
#include "platform/window/QuitSignals.h"

#include <atomic>
#include <csignal>

namespace kv::platform {
namespace {

std::atomic<int> pendingQuit{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

void onQuitSignal(int) noexcept
{
    pendingQuit.store(1);
}

} // namespace

void installQuitSignalHandlers()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        action.sa_handler = onQuitSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

bool takeQuitSignal()
{
    // Reads and clears in one step, so a signal landing between the two is not lost.
    return pendingQuit.exchange(0) != 0;
}

} // namespace kv::platform
