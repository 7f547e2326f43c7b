#include "platform/crash/FaultInjection.h"

#ifdef KV_FAULT_INJECTION

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace kv::platform {

// The sanitizers would stop these faults as errors of their own before the
// processor raises them.
__attribute__((noinline, no_sanitize("address", "undefined"))) void forceFault(ForcedFault fault)
{
    switch (fault) {
    case ForcedFault::ACCESS_VIOLATION: {
        volatile uintptr_t address = 8;
        *reinterpret_cast<volatile int*>(address) = 1;
        break;
    }
    case ForcedFault::INT_DIVIDE_BY_ZERO: {
        // Both operands volatile: 1 / x alone compiles to a comparison.
        volatile int one = 1;
        volatile int zero = 0;
        volatile int quotient = one / zero;
        (void)quotient;
        break;
    }
    case ForcedFault::ILLEGAL_INSTRUCTION: __builtin_trap();
    case ForcedFault::ABORT: std::abort();
    case ForcedFault::CPP_EXCEPTION: throw std::runtime_error("forced fault");
    }
    std::abort();
}

} // namespace kv::platform

#endif
