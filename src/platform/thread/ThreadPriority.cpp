#include "platform/thread/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kv::platform {

bool raiseCurrentThreadPriority()
{
    // A thread's nice value is its own on Linux; a lower one is granted only
    // with CAP_SYS_NICE or a raised RLIMIT_NICE.
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    return setpriority(PRIO_PROCESS, thread, -5) == 0;
}

} // namespace kv::platform
