/*
 * Checks that a POSIX signal, its signal code and a near-the-stack flag turn into the expected
 * 32-bit exception code, and that this code turns into the expected display name. Each table row
 * goes through both functions in turn, so the second lookup works on what the first returned.
 */
#include "platform/crash/ExceptionNames.h"

#include <gtest/gtest.h>

#include <csignal>

namespace kv::platform {
namespace {

TEST(ExceptionNames, SignalsMapToTheNamesOfTheirExceptions)
{
    struct Case {
        int signal;
        int signalCode;
        // Set in one row only: there SIGSEGV is expected to become a stack overflow instead of an
        // access violation.
        bool nearStack;
        uint32_t code;
        const char* name; // null: reported as Exception[code]
    };
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, 0xC0000005u, "Access violation"},
        {SIGSEGV, SEGV_ACCERR, true, 0xC00000FDu, "Stack overflow"},
        {SIGFPE, FPE_INTDIV, false, 0xC0000094u, "Int divide by zero"},
        {SIGFPE, FPE_INTOVF, false, 0xC0000095u, nullptr},
        {SIGFPE, FPE_FLTDIV, false, 0xC000008Eu, "Flt divide by zero"},
        {SIGFPE, FPE_FLTRES, false, 0xC000008Fu, "Inexact result"},
        {SIGFPE, FPE_FLTINV, false, 0xC0000090u, "Invalid Operation"},
        {SIGFPE, FPE_FLTOVF, false, 0xC0000091u, "Overflow"},
        {SIGFPE, FPE_FLTUND, false, 0xC0000093u, "floating point"},
        {SIGILL, ILL_ILLOPN, false, 0xC000001Du, "Illegal instruction"},
        {SIGILL, ILL_PRVOPC, false, 0xC0000096u, nullptr},
        {SIGBUS, BUS_ADRALN, false, 0x80000002u, nullptr},
        {SIGBUS, BUS_ADRERR, false, 0xC0000006u, nullptr},
        {SIGTRAP, 0, false, 0x80000003u, "Breakpoint"},
        {SIGABRT, 0, false, 0x40000015u, nullptr},
    };
    for (const Case& c : cases) {
        const uint32_t code = exceptionCodeForSignal(c.signal, c.signalCode, c.nearStack);
        EXPECT_EQ(code, c.code) << c.signal << "/" << c.signalCode;
        const char* name = exceptionName(code);
        // EXPECT_STREQ takes two null pointers as equal and null against text as a mismatch, so
        // the rows without a name need no branch.
        EXPECT_STREQ(name, c.name) << c.signal << "/" << c.signalCode;
    }
    // These codes come from no row above, so the name lookup is asked directly.
    EXPECT_EQ(exceptionName(EXCEPTION_CODE_CPP), nullptr);
    EXPECT_STREQ(exceptionName(0xC0000092u), "Stack Check");
}

} // namespace
} // namespace kv::platform
