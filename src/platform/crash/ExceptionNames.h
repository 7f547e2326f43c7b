// Fatal signals described as the exceptions the games' crash reports have
// always named: a signal and its si_code become an exception code, and the
// code a name ("Access violation", "Int divide by zero", ...).
#pragma once

#include <cstdint>

namespace kv::platform {

// The code of the exception that C++ `throw` stands for in reports.
inline constexpr uint32_t EXCEPTION_CODE_CPP = 0xE06D7363u;

// `nearStackPointer`: the faulting address lies next to the stack pointer,
// i.e. the stack ran into its guard page.
uint32_t exceptionCodeForSignal(int signal, int signalCode, bool nearStackPointer) noexcept;

// The name of a known code, or null (the report then writes
// "Exception[XXXXXXXX]"). Async-signal-safe.
const char* exceptionName(uint32_t code) noexcept;

} // namespace kv::platform
