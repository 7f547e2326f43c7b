/*
 * Turns a fatal signal into the exception code and name that a crash report prints.
 * exceptionCodeForSignal picks the code from the signal, its si_code and, for SIGSEGV, whether the
 * fault lay near the stack pointer; exceptionName then looks a code up in a constant table. Some
 * codes have no entry there, and the caller gets null for them. Both work on constants and
 * arguments alone, without allocating or locking, so a signal handler can call them.
 */
#include "platform/crash/ExceptionNames.h"

#include <csignal>

namespace kv::platform {
namespace {

struct NamedCode {
    uint32_t code;
    const char* name;
};

// Not all codes chosen below have an entry: SIGABRT gives 0x40000015, which is absent here, so the
// report shows Exception[40000015] instead of a name.
constexpr NamedCode NAMES[] = {
    {0x80000003u, "Breakpoint"},
    {0xC0000005u, "Access violation"},
    {0xC000001Du, "Illegal instruction"},
    {0xC000008Eu, "Flt divide by zero"},
    {0xC000008Fu, "Inexact result"},
    {0xC0000090u, "Invalid Operation"},
    {0xC0000091u, "Overflow"},
    {0xC0000092u, "Stack Check"},
    {0xC0000093u, "floating point"},
    {0xC0000094u, "Int divide by zero"},
    {0xC00000FDu, "Stack overflow"},
};

constexpr uint32_t CODE_ACCESS_VIOLATION = 0xC0000005u;
constexpr uint32_t CODE_IN_PAGE_ERROR = 0xC0000006u;
constexpr uint32_t CODE_DATATYPE_MISALIGNMENT = 0x80000002u;
constexpr uint32_t CODE_ILLEGAL_INSTRUCTION = 0xC000001Du;
constexpr uint32_t CODE_PRIVILEGED_INSTRUCTION = 0xC0000096u;
constexpr uint32_t CODE_ARRAY_BOUNDS_EXCEEDED = 0xC000008Cu;
constexpr uint32_t CODE_FLT_DIVIDE_BY_ZERO = 0xC000008Eu;
constexpr uint32_t CODE_FLT_INEXACT_RESULT = 0xC000008Fu;
constexpr uint32_t CODE_FLT_INVALID_OPERATION = 0xC0000090u;
constexpr uint32_t CODE_FLT_OVERFLOW = 0xC0000091u;
constexpr uint32_t CODE_FLT_UNDERFLOW = 0xC0000093u;
constexpr uint32_t CODE_INT_DIVIDE_BY_ZERO = 0xC0000094u;
constexpr uint32_t CODE_INT_OVERFLOW = 0xC0000095u;
constexpr uint32_t CODE_STACK_OVERFLOW = 0xC00000FDu;
constexpr uint32_t CODE_BREAKPOINT = 0x80000003u;
// abort() has no exception of its own; the fatal-application-exit status is
// the nearest.
constexpr uint32_t CODE_FATAL_APP_EXIT = 0x40000015u;

// SIGFPE also covers integer faults, so FPE_INTDIV becomes 0xC0000094, named "Int divide by zero".
// FPE_FLTINV and si_code values not listed fall to the default.
uint32_t floatingPointCode(int signalCode)
{
    switch (signalCode) {
    case FPE_INTDIV: return CODE_INT_DIVIDE_BY_ZERO;
    case FPE_INTOVF: return CODE_INT_OVERFLOW;
    case FPE_FLTDIV: return CODE_FLT_DIVIDE_BY_ZERO;
    case FPE_FLTOVF: return CODE_FLT_OVERFLOW;
    case FPE_FLTUND: return CODE_FLT_UNDERFLOW;
    case FPE_FLTRES: return CODE_FLT_INEXACT_RESULT;
    case FPE_FLTSUB: return CODE_ARRAY_BOUNDS_EXCEEDED;
    default: return CODE_FLT_INVALID_OPERATION;
    }
}

} // namespace

uint32_t exceptionCodeForSignal(int signal, int signalCode, bool nearStackPointer) noexcept
{
    switch (signal) {
    // A stack overflow and a bad pointer can both raise SIGSEGV; the caller's comparison with the
    // stack pointer is what tells them apart.
    case SIGSEGV: return nearStackPointer ? CODE_STACK_OVERFLOW : CODE_ACCESS_VIOLATION;
    case SIGBUS: return signalCode == BUS_ADRALN ? CODE_DATATYPE_MISALIGNMENT : CODE_IN_PAGE_ERROR;
    case SIGILL:
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? CODE_PRIVILEGED_INSTRUCTION
                                                                     : CODE_ILLEGAL_INSTRUCTION;
    case SIGFPE: return floatingPointCode(signalCode);
    case SIGTRAP: return CODE_BREAKPOINT;
    case SIGABRT: return CODE_FATAL_APP_EXIT;
    default: return CODE_ACCESS_VIOLATION;
    }
}

const char* exceptionName(uint32_t code) noexcept
{
    for (const NamedCode& named : NAMES) {
        if (named.code == code)
            return named.name;
    }
    return nullptr;
}

} // namespace kv::platform
