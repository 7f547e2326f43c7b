// Faults on purpose, for tests of the crash reports. Exists only in debug
// builds (KV_FAULT_INJECTION); release builds have no way to crash on demand.
#pragma once

#ifdef KV_FAULT_INJECTION

namespace kv::platform {

enum class ForcedFault {
    ACCESS_VIOLATION,    // SIGSEGV: a write through a bad pointer
    INT_DIVIDE_BY_ZERO,  // SIGFPE
    ILLEGAL_INSTRUCTION, // SIGILL
    ABORT,               // SIGABRT
    CPP_EXCEPTION,       // std::runtime_error("forced fault")
};

// Does not return normally.
[[noreturn]] void forceFault(ForcedFault fault);

} // namespace kv::platform

#endif
