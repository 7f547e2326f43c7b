#include "platform/crash/CrashReports.h"

#include "platform/crash/AltSignalStack.h"
#include "platform/crash/ExceptionNames.h"
#include "platform/crash/ReportWriter.h"
#include "platform/crash/StageGuard.h"
#include "platform/env/Environment.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kv::platform {
namespace {

constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int MAX_FRAMES = 64;
// Naming the frames may hang when the fault left a lock of the allocator or
// loader held; after this long the process dies by its signal anyway.
constexpr unsigned SYMBOLIZE_SECONDS = 10;
// A thread that faults while another writes the report waits this long.
constexpr int LOSER_WAIT_MILLISECONDS = 30'000;
// A fault this close to the stack pointer ran into the stack's guard page.
constexpr uintptr_t STACK_OVERFLOW_REACH = 64 * 1024;

ReportSettings installedSettings;
std::atomic<int> reportClaimed{0};
std::atomic<int> reportFinished{0};
std::atomic<long> reporterThread{0};
volatile sig_atomic_t reportedSignal = 0;

long currentThreadId() noexcept
{
    return static_cast<long>(syscall(SYS_gettid));
}

void copyText(char* target, size_t capacity, const std::string& text)
{
    const size_t length = std::min(text.size(), capacity - 1);
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

long utcOffsetNow()
{
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

// Default action, then the signal again: it is blocked while its handler
// runs, so it arrives as the handler returns and ends the process as it would
// have ended without us.
void dieBySignal(int signal) noexcept
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

void onSymbolizeTimeout(int) noexcept
{
    const int signal = reportedSignal;
    if (signal == 0)
        _exit(127);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal);
    sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    raise(signal);
}

void armSymbolizeWatchdog(int signal) noexcept
{
    reportedSignal = signal;
    struct sigaction action {};
    action.sa_handler = onSymbolizeTimeout;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    alarm(SYMBOLIZE_SECONDS);
}

// Another thread (or this one, faulting inside its own report) owns the
// report: write nothing, let it finish, then die by our own signal.
void waitForReportThenDie(int signal) noexcept
{
    if (reporterThread.load() != currentThreadId()) {
        const timespec tick{0, 10'000'000};
        for (int waited = 0; waited < LOSER_WAIT_MILLISECONDS && reportFinished.load() == 0; waited += 10)
            nanosleep(&tick, nullptr);
    }
    dieBySignal(signal);
}

bool claimReport() noexcept
{
    if (reportClaimed.exchange(1) != 0)
        return false;
    reporterThread.store(currentThreadId());
    return true;
}

void onFatalSignal(int signal, siginfo_t* info, void* rawContext) noexcept
{
    const int savedErrno = errno;
    const char* stage = currentStage();
    if (reportClaimed.load() != 0 || (stage && !claimReport())) {
        waitForReportThenDie(signal);
        errno = savedErrno;
        return;
    }
    if (!stage) {
        // Outside every stage nothing is reported, as before.
        dieBySignal(signal);
        errno = savedErrno;
        return;
    }

    const auto* context = static_cast<const ucontext_t*>(rawContext);
    uintptr_t instruction = 0;
    uintptr_t stackPointer = 0;
#if defined(__x86_64__)
    instruction = static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
    stackPointer = static_cast<uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
#endif
    const auto faultAddress = reinterpret_cast<uintptr_t>(info->si_addr);
    const bool nearStack = signal == SIGSEGV && stackPointer != 0 &&
                           (faultAddress > stackPointer ? faultAddress - stackPointer : stackPointer - faultAddress) <
                               STACK_OVERFLOW_REACH;

    void* frames[MAX_FRAMES];
    const int frameCount = backtrace(frames, MAX_FRAMES);
    // The frames of this handler and of the signal trampoline come first.
    int firstFrame = 0;
    while (firstFrame < frameCount && reinterpret_cast<uintptr_t>(frames[firstFrame]) != instruction)
        ++firstFrame;
    const bool foundFault = firstFrame < frameCount;
    if (!foundFault)
        firstFrame = 0;

    FaultRecord fault;
    fault.stage = stage;
    fault.code = exceptionCodeForSignal(signal, info->si_code, nearStack);
    fault.address = instruction;
    fault.context = context;
    fault.frames = frames;
    fault.frameCount = frameCount;
    fault.firstFrame = firstFrame;
    fault.firstFrameExact = foundFault;

    ReportWriter writer(installedSettings);
    writer.writeRawPart(fault);
    armSymbolizeWatchdog(signal);
    writer.writeSymbolicStack(fault);
    alarm(0);
    reportFinished.store(1);
    dieBySignal(signal);
    errno = savedErrno;
}

void installHandlers()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // backtrace() loads its unwinder on first use; do that now, not in a
    // signal handler.
    void* frames[4];
    backtrace(frames, 4);
    if (pipe2(installedSettings.memoryProbe, O_CLOEXEC | O_NONBLOCK) != 0) {
        installedSettings.memoryProbe[0] = -1;
        installedSettings.memoryProbe[1] = -1;
    }
    for (const int signal : FATAL_SIGNALS) {
        struct sigaction action {};
        action.sa_sigaction = onFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

} // namespace

void installCrashReports(const CrashReportSetup& setup)
{
    copyText(installedSettings.executable, sizeof(installedSettings.executable),
             setup.executable.empty() ? executablePath() : setup.executable);
    copyText(installedSettings.buildStamp, sizeof(installedSettings.buildStamp), setup.buildStamp);
    copyText(installedSettings.reportFile, sizeof(installedSettings.reportFile), setup.reportFile);
    copyText(installedSettings.errorLabel, sizeof(installedSettings.errorLabel), setup.errorLabel);
    copyText(installedSettings.infoLabel, sizeof(installedSettings.infoLabel), setup.infoLabel);
    installedSettings.utcOffsetSeconds = utcOffsetNow();
    ensureAltSignalStack();
    installHandlers();
}

void setCrashReportFile(const std::string& path)
{
    copyText(installedSettings.reportFile, sizeof(installedSettings.reportFile), path);
}

bool crashReportClaimed() noexcept
{
    return reportClaimed.load() != 0;
}

__attribute__((noinline)) void reportEscapingException(const char* stage) noexcept
{
    // No C++ exception in flight: nothing to report. The unwinding of a
    // cancelled thread is no C++ exception either, and no fault.
    if (!std::current_exception())
        return;
    const char* message = nullptr;
    try {
        throw;
    } catch (const std::exception& exception) {
        message = exception.what();
    } catch (...) {
    }
    if (!claimReport())
        return;
    ucontext_t context{};
    const bool haveContext = getcontext(&context) == 0;

    void* frames[MAX_FRAMES];
    const int frameCount = backtrace(frames, MAX_FRAMES);

    FaultRecord fault;
    fault.stage = stage;
    fault.code = EXCEPTION_CODE_CPP;
    fault.address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
    fault.context = haveContext ? &context : nullptr;
    fault.message = message;
    fault.frames = frames;
    fault.frameCount = frameCount;
    // Leave out this function (and a sanitizer's interceptor of backtrace()).
    int firstFrame = 0;
    while (firstFrame < frameCount && frames[firstFrame] != __builtin_return_address(0))
        ++firstFrame;
    fault.firstFrame = firstFrame < frameCount ? firstFrame : (frameCount > 1 ? 1 : 0);
    try {
        ReportWriter writer(installedSettings);
        writer.writeRawPart(fault);
        writer.writeSymbolicStack(fault);
    } catch (...) {
        // The report is best effort; the exception itself goes on.
    }
    reportFinished.store(1);
}

} // namespace kv::platform
