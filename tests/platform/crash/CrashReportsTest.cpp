/*
 * Lets a child process die of a real fault, then checks from the parent how it ended and what it
 * left behind. The statement inside EXPECT_EXIT runs in the child, which installs the reports and
 * enters a guarded stage before makeFault or a throw. Changes to memory there never reach the
 * parent, so the evidence comes back through the log file in dir_, standard error or the exit
 * status. Together the tests pin down which stage a report names, that a process writes at most
 * one, and when the log must stay untouched.
 */
#include "platform/crash/CrashReports.h"
#include "platform/crash/StageGuard.h"
#include "platform/file/FileHandle.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <pthread.h>
#include <regex>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#ifdef KV_FAULT_INJECTION
#include "platform/crash/FaultInjection.h"
#endif

namespace kv::platform {
namespace {

constexpr const char* BUILD_STAMP = "Mon Dec 14 09:00:00 2026";
// Serves as the marker of a report: countOf finds it once in a line of 82 dashes, but twice in one
// of 164.
const std::string DASH_LINE(82, '-');

enum class Fault { ACCESS_VIOLATION, INT_DIVIDE_BY_ZERO, ILLEGAL_INSTRUCTION, ABORT, STACK_OVERFLOW };

// The faults are made here rather than through the debug-only injection, so
// the release build tests the reports too. The sanitizers would stop them as
// errors of their own first.
__attribute__((noinline, no_sanitize("address", "undefined"))) void writeThroughBadPointer()
{
    // Volatile hides the constant from the optimizer, which could otherwise see an invalid store
    // and drop or replace it. Address 8 lies in the first page, which is normally unmapped.
    volatile uintptr_t address = 8;
    *reinterpret_cast<volatile int*>(address) = 1;
}

__attribute__((noinline, no_sanitize("address", "undefined"))) void divideByZero()
{
    // Every operand volatile: 1 / x alone compiles to a comparison, and an
    // unused quotient to nothing.
    volatile int one = 1;
    volatile int zero = 0;
    volatile int quotient = one / zero;
    (void)quotient;
}

__attribute__((noinline, no_sanitize("address", "undefined"))) int recurseDeeply(int depth)
{
    // Makes each call use at least 256 bytes of stack, so 8 MiB is gone within 32,768 calls, far
    // below the depth limit.
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    // Deeper than any thread stack, so the stack runs out first.
    if (depth > 100'000'000)
        return frame[0];
    // Reading the frame after the inner call keeps it alive, so the recursion cannot be turned
    // into a loop that uses no stack.
    return recurseDeeply(depth + 1) + frame[0];
}

__attribute__((noinline)) void makeFault(Fault fault)
{
    switch (fault) {
    case Fault::ACCESS_VIOLATION: writeThroughBadPointer(); break;
    case Fault::INT_DIVIDE_BY_ZERO: divideByZero(); break;
    // Neither the trap nor the abort below returns, so these two cases need no break.
    case Fault::ILLEGAL_INSTRUCTION: __builtin_trap();
    case Fault::ABORT: std::abort();
    case Fault::STACK_OVERFLOW: (void)recurseDeeply(0); break;
    }
}

// Counts matches that do not overlap, since each search resumes after the whole piece. The piece
// must not be empty, or the search would never advance.
int countOf(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

class CrashReports : public ::testing::Test {
protected:
    // Runs in the dying child: the log file is open the way the engine's log
    // keeps it, with a record already written.
    std::unique_ptr<FileHandle> installWithLog() const
    {
        // The loop over fault cases reuses this path, so the log has to start afresh here for its
        // count of one report per case to hold.
        auto log = FileHandle::open(logPath(), FileAccess::WRITE, FileCreation::CREATE_ALWAYS);
        // 12 characters plus CR and LF make the 14 bytes.
        log->write("first record\r\n", 14);
        CrashReportSetup setup;
        setup.executable = "/games/demo/game";
        setup.buildStamp = BUILD_STAMP;
        setup.reportFile = logPath();
        installCrashReports(setup);
        // The caller holds the handle in a local, so the log is still open when the fault strikes.
        return log;
    }

    std::string logPath() const { return dir_.file("game.log"); }
    std::string log() const { return dir_.read("game.log"); }

    test::TempDir dir_;
};

TEST_F(CrashReports, FaultInAStageWritesOneReportAndDiesByItsSignal)
{
    struct Case {
        Fault fault;
        int signal;
        const char* name;
    };
    // An access violation and a stack overflow both end in SIGSEGV, so only the name in the report
    // tells them apart.
    const Case cases[] = {
        {Fault::ACCESS_VIOLATION, SIGSEGV, "Access violation"},
        {Fault::INT_DIVIDE_BY_ZERO, SIGFPE, "Int divide by zero"},
        {Fault::ILLEGAL_INSTRUCTION, SIGILL, "Illegal instruction"},
        {Fault::ABORT, SIGABRT, "Exception[40000015]"},
        {Fault::STACK_OVERFLOW, SIGSEGV, "Stack overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // KilledBySignal rejects a child that exits by itself, so reporting must still let the
        // original signal end the process.
        EXPECT_EXIT(
            {
                const auto file = installWithLog();
                runGuardedStage("Exception at main loop", [&] { makeFault(c.fault); });
            },
            ::testing::KilledBySignal(c.signal), "");
        const std::string text = log();
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(text.rfind("first record\r\n", 0), 0u) << "the report follows the log";
        EXPECT_EQ(countOf(text, DASH_LINE), 1) << text;
        EXPECT_EQ(countOf(text, "Exception at main loop"), 1);
        EXPECT_NE(text.find("Executable: [/games/demo/game]"), std::string::npos);
        EXPECT_NE(text.find(std::string("Build from: [") + BUILD_STAMP + "]"), std::string::npos);
        // The inner replace puts a backslash before each bracket, so Exception[40000015] is
        // matched literally and not as a character class.
        EXPECT_TRUE(std::regex_search(text, std::regex(std::string("Fatal exception: \\[") +
                                                       std::regex_replace(c.name, std::regex("[\\[\\]]"), "\\$&") +
                                                       "\\] at [0-9a-f]+\r\n")))
            << text;
        // These are x86-64 register names, which ties the test to that processor.
        for (const char* piece : {"rdi: ", "rsp: ", "rip: ", "eflags: ", "[rsp]:", "Call stack:"})
            EXPECT_NE(text.find(piece), std::string::npos) << piece;
        EXPECT_EQ(countOf(text, "\t\r\n"), 0);
    }
}

TEST_F(CrashReports, ReportLinesHaveTheLogLayoutAndNameTheFaultingFunction)
{
    EXPECT_EXIT(
        {
            const auto file = installWithLog();
            runGuardedStage("Exception at main loop", [] { makeFault(Fault::ACCESS_VIOLATION); });
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string text = log();
    const std::regex stamp("\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2} ");
    EXPECT_TRUE(std::regex_search(text, std::regex("\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}  SysError \\| "
                                                   "Exception at main loop\r\n")))
        << text;
    EXPECT_TRUE(std::regex_search(text, std::regex("  Info     \\| \t[0-9A-F]{16}:\t[0-9A-F]{16}\r\n"))) << text;
    // The innermost frame is the faulting function, named, with its source
    // line when debug information is there.
    const size_t stack = text.find("Call stack:");
    ASSERT_NE(stack, std::string::npos);
    // The inner search finds the end of the heading line and the +2 steps over its CR LF, so the
    // outer one stops at the end of the first frame's line.
    const size_t firstFrameEnd = text.find("\r\n", text.find("\r\n", stack) + 2);
    const std::string firstFrame = text.substr(stack, firstFrameEnd - stack);
    // The text cut out holds just the heading and one frame, so this fails if the reporting code's
    // own frames are listed first.
    EXPECT_NE(firstFrame.find("writeThroughBadPointer"), std::string::npos) << text;
}

TEST_F(CrashReports, InnermostGuardNamesTheStage)
{
    EXPECT_EXIT(
        {
            const auto file = installWithLog();
            runGuardedStage("Exception at game loop", [] {
                // This stage ends normally before the fault, so its name must no longer be
                // current, while the outer game loop stage is still open but gives way to the
                // inner one.
                runGuardedStage("Exception at main loop", [] {});
                runGuardedStage("Exception at game state processing", [] { makeFault(Fault::ACCESS_VIOLATION); });
            });
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string text = log();
    EXPECT_NE(text.find("Exception at game state processing"), std::string::npos);
    EXPECT_EQ(text.find("Exception at game loop"), std::string::npos);
    EXPECT_EQ(text.find("Exception at main loop"), std::string::npos);
}

// The guard in the inner block is destroyed before the fault, so the signal still kills the child
// but no stage is active to report it.
TEST_F(CrashReports, FaultOutsideEveryStageWritesNothing)
{
    EXPECT_EXIT(
        {
            const auto file = installWithLog();
            { const StageGuard finished("Exception at main loop"); }
            makeFault(Fault::ACCESS_VIOLATION);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    EXPECT_EQ(log(), "first record\r\n");
}

// The exception uses up the process's one report. The later fault still kills the child, but adds
// nothing to the log.
TEST_F(CrashReports, EscapingExceptionIsReportedRethrownAndLaterFaultsWriteNothingMore)
{
    EXPECT_EXIT(
        {
            const auto file = installWithLog();
            try {
                runGuardedStage("Exception at game initialize",
                                []() -> int { throw std::runtime_error("no sky settings"); });
            } catch (const std::runtime_error&) {
                // The guard passes the exception on unchanged; the log goes
                // on after the report.
                file->write("after report\r\n", 14);
            }
            std::thread other([] {
                // Faulting on another thread shows that the limit of one report covers the
                // process, not each thread.
                runGuardedStage("decoding sound buffers", [] { makeFault(Fault::ACCESS_VIOLATION); });
            });
            other.join();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string text = log();
    EXPECT_EQ(countOf(text, DASH_LINE), 1) << text;
    EXPECT_NE(text.find("Exception at game initialize"), std::string::npos);
    EXPECT_NE(text.find("Fatal exception: [Exception[E06D7363]] at "), std::string::npos);
    EXPECT_NE(text.find("Exception message: [no sky settings]"), std::string::npos);
    EXPECT_EQ(text.find("decoding sound buffers"), std::string::npos);
    const size_t after = text.find("after report\r\n");
    ASSERT_NE(after, std::string::npos) << "later log records must not overwrite the report";
    // The record is 14 bytes long, so it must be the last thing in the file.
    EXPECT_EQ(after + 14, text.size());
}

TEST_F(CrashReports, SimultaneousFaultsOnTwoThreadsWriteOneReport)
{
    EXPECT_EXIT(
        {
            const auto file = installWithLog();
            std::atomic<int> ready{0};
            auto faulting = [&ready](const char* stage) {
                runGuardedStage(stage, [&ready] {
                    // Each thread spins until both have arrived inside their stages, which brings
                    // the faults close together. Without this, one thread could kill the process
                    // before the other had started.
                    ready.fetch_add(1);
                    while (ready.load() < 2) {
                    }
                    makeFault(Fault::ACCESS_VIOLATION);
                });
            };
            std::thread first(faulting, "Exception at main loop");
            std::thread second(faulting, "decoding sound buffers");
            first.join();
            second.join();
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    const std::string text = log();
    // Either thread may win, so the checks count the parts of a report and leave the stage name
    // open.
    EXPECT_EQ(countOf(text, DASH_LINE), 1) << text;
    EXPECT_EQ(countOf(text, "Fatal exception:"), 1);
    EXPECT_EQ(countOf(text, "Call stack:"), 1);
}

TEST_F(CrashReports, WithoutAReportFileTheReportGoesToStandardError)
{
    // The last argument is matched against the child's standard error. Its middle group spans line
    // ends, as the stage and the fault name stand on different lines.
    EXPECT_EXIT(
        {
            CrashReportSetup setup;
            setup.buildStamp = BUILD_STAMP;
            installCrashReports(setup);
            runGuardedStage("Exception at game release", [] { makeFault(Fault::ACCESS_VIOLATION); });
        },
        ::testing::KilledBySignal(SIGSEGV), "Exception at game release(.|\n|\r)*Fatal exception: \\[Access violation\\]");
}

// Cancellation can unwind the stack much as an exception does, so the guard has to tell the two
// apart. The child exits with 0 only if the join saw the cancellation and no report was claimed.
TEST_F(CrashReports, CancelledThreadUnwindingThroughAGuardIsNoFault)
{
    EXPECT_EXIT(
        {
            const auto file = installWithLog();
            pthread_t thread;
            pthread_create(
                &thread, nullptr,
                [](void*) -> void* {
                    runGuardedStage("decoding sound buffers", [] {
                        // Cancellation is deferred by default, so the request stays pending until
                        // a cancellation point. This call provides one inside the guard.
                        for (;;)
                            pthread_testcancel();
                    });
                    return nullptr;
                },
                nullptr);
            pthread_cancel(thread);
            void* result = nullptr;
            pthread_join(thread, &result);
            std::_Exit(result == PTHREAD_CANCELED && !crashReportClaimed() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(log(), "first record\r\n");
}

#ifdef KV_FAULT_INJECTION
// A forced fault must be reported under the same name as the real division in divideByZero.
TEST_F(CrashReports, DebugBuildsCanForceAFault)
{
    EXPECT_EXIT(
        {
            const auto file = installWithLog();
            runGuardedStage("Exception at main loop", [] { forceFault(ForcedFault::INT_DIVIDE_BY_ZERO); });
        },
        ::testing::KilledBySignal(SIGFPE), "");
    EXPECT_NE(log().find("Fatal exception: [Int divide by zero]"), std::string::npos);
}
#endif

} // namespace
} // namespace kv::platform
