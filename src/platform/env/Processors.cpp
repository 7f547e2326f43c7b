/*
 * Joins an architecture code fixed at compile time with a processor count asked at run time; a
 * build for another target keeps ProcessorInfo's UNKNOWN default.
 */
#include "platform/env/Processors.h"

#include <unistd.h>

namespace kv::platform {

ProcessorInfo processorInfo()
{
    ProcessorInfo info;
#if defined(__x86_64__)
    info.architecture = PROCESSOR_ARCHITECTURE_AMD64;
#elif defined(__i386__)
    info.architecture = PROCESSOR_ARCHITECTURE_INTEL;
#elif defined(__ia64__)
    info.architecture = PROCESSOR_ARCHITECTURE_IA64;
#endif
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf gives -1 on failure; the count is then 1, never zero.
    info.count = online > 0 ? static_cast<int32_t>(online) : 1;
    return info;
}

} // namespace kv::platform
