// Crash reports: one report per process, written to the log when a stage
// guard's thread faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) or lets a
// C++ exception escape. The report says where it happened (stage, executable,
// build), what happened (exception name and address, registers, top of the
// stack) and how we got there (call stack, named by symbol when possible).
//
// The first part of a report is written with async-signal-safe calls only, so
// it reaches the file even when the process is badly broken; naming the stack
// frames comes last and is best effort. After a signal's report the default
// action is restored and the signal raised again, so the process dies as it
// would have without us (core dump, exit status).
#pragma once

#include <string>

namespace kv::platform {

struct CrashReportSetup {
    // "Executable: [...]"; empty: the running executable.
    std::string executable;
    // "Build from: [...]".
    std::string buildStamp;
    // Where reports go. The process's own open descriptor of that file is
    // used when it has one (so the report continues the log exactly where its
    // last record ended), else the file is opened for appending. Empty:
    // standard error.
    std::string reportFile;
    // Each report line is "<local time> <label> <text>\r\n" like the log's
    // records; these are the labels of error and information lines.
    std::string errorLabel = " SysError |";
    std::string infoLabel = " Info     |";
};

// Installs the fatal-signal handlers and gives the calling thread its
// alternate signal stack (other threads get theirs with their first guard).
// Call again to change the setup; the handlers stay.
void installCrashReports(const CrashReportSetup& setup);
// Changes only where reports go (see CrashReportSetup::reportFile).
void setCrashReportFile(const std::string& path);

// True once a report has been written or begun by this process.
bool crashReportClaimed() noexcept;

// Reports the exception being handled as escaping from `stage`; called from
// inside a catch block. Writes nothing when a report exists already.
void reportEscapingException(const char* stage) noexcept;

} // namespace kv::platform
