/*
 * Formats a fault record as stamped, labelled lines and writes them to the log or standard error.
 * The constructor settles the descriptor; writeRawPart then emits what needs no allocation, and
 * writeSymbolicStack goes over the same frames again to name them, which may allocate and so
 * belongs last. Lines are built in ReportLine buffers on the stack and pass through writeLine to
 * writeAll. The settings are held by reference and must outlive the writer.
 */
#include "platform/crash/ReportWriter.h"

#include "platform/crash/ExceptionNames.h"
#include "platform/crash/ReportLine.h"
#include "platform/crash/Symbolizer.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kv::platform {
namespace {

constexpr int DASH_LINE_LENGTH = 82;
constexpr int STACK_TOP_WORDS = 16;
constexpr int HIGHEST_DESCRIPTOR_SEARCHED = 4096;

// write() may take part of the buffer, so the loop advances by what was accepted. An interrupted
// call is repeated; on another error or a zero result the rest is dropped.
void writeAll(int descriptor, const char* bytes, size_t size) noexcept
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
}

// The process's own writable descriptor of `path`, or -1. Sharing it means
// sharing its file position, so the report lands after the last log record
// and later records land after the report.
int openDescriptorOf(const char* path) noexcept
{
    struct stat wanted {};
    if (::stat(path, &wanted) != 0)
        return -1;
    for (int descriptor = 0; descriptor < HIGHEST_DESCRIPTOR_SEARCHED; ++descriptor) {
        struct stat found {};
        // Device and inode identify the file, so a descriptor opened through another path or a
        // link matches too. Unused descriptor numbers fail fstat and are passed over.
        if (::fstat(descriptor, &found) != 0 || found.st_dev != wanted.st_dev || found.st_ino != wanted.st_ino)
            continue;
        const int flags = ::fcntl(descriptor, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY)
            return descriptor;
    }
    return -1;
}

// Local time "YYYY-MM-DD HH-MM-SS" without localtime(), which may lock.
void appendStamp(ReportLine& line, long utcOffsetSeconds) noexcept
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const long long local = static_cast<long long>(now.tv_sec) + utcOffsetSeconds;
    long long days = local / 86400;
    long long seconds = local % 86400;
    // Division truncates toward zero, so a time before 1970 needs a borrow: local -3600 gives day
    // 0 and -3600 seconds, corrected to day -1 and 82800, which is 23-00-00 on 1969-12-31.
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    const long long z = days + 719468;
    // Years are counted from 1 March, which puts the leap day last, in 400-year eras of 146097
    // days. Day 19782 gives z 739250, era 5, dayOfEra 8765, yearOfEra 23, dayOfYear 365 and
    // monthIndex 11: day 29, month 2. January and February belong to the next calendar year, hence
    // 2000 + 23 + 1 = 2024.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    line.decimal(static_cast<uint64_t>(year), 4).text("-").decimal(static_cast<uint64_t>(month), 2).text("-");
    line.decimal(static_cast<uint64_t>(day), 2).text(" ").decimal(static_cast<uint64_t>(seconds / 3600), 2);
    line.text("-").decimal(static_cast<uint64_t>(seconds / 60 % 60), 2).text("-");
    line.decimal(static_cast<uint64_t>(seconds % 60), 2);
}

} // namespace

// An empty path, or a file that can be neither found open nor opened, leaves descriptor_ at its
// initial 2, standard error.
ReportWriter::ReportWriter(const ReportSettings& settings) noexcept : settings_(settings)
{
    if (!settings_.reportFile[0])
        return;
    int descriptor = openDescriptorOf(settings_.reportFile);
    if (descriptor < 0) {
        descriptor = ::open(settings_.reportFile, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        ownsDescriptor_ = descriptor >= 0;
    }
    if (descriptor >= 0)
        descriptor_ = descriptor;
}

ReportWriter::~ReportWriter()
{
    // A descriptor borrowed from the process stays open, because its owner may go on using it.
    if (ownsDescriptor_)
        ::close(descriptor_);
}

void ReportWriter::writeLine(bool error, const char* text) noexcept
{
    ReportLine line;
    line.text(text);
    writeLine(error, line);
}

void ReportWriter::writeLine(bool error, const ReportLine& body) noexcept
{
    ReportLine line;
    appendStamp(line, settings_.utcOffsetSeconds);
    line.text(" ").text(error ? settings_.errorLabel : settings_.infoLabel).text(" ");
    // The body goes out from its own buffer, so a text that fills all 2048 bytes still gets its
    // full stamp, label and line ending.
    writeAll(descriptor_, line.data(), line.size());
    writeAll(descriptor_, body.data(), body.size());
    writeAll(descriptor_, "\r\n", 2);
}

bool ReportWriter::readWord(uintptr_t address, uint64_t& value) const noexcept
{
    // write() reports an unreadable source with EFAULT instead of faulting.
    // The system call itself, not the library function: sanitizers check what
    // the library function is given, and the top of a stack holds their
    // guard zones.
    const int* probe = settings_.memoryProbe;
    if (probe[0] < 0 ||
        syscall(SYS_write, probe[1], reinterpret_cast<const void*>(address), sizeof(value)) != sizeof(value))
        return false;
    // Takes the same eight bytes back out, which gives the value and leaves the pipe empty for the
    // next probe.
    return ::read(probe[0], &value, sizeof(value)) == sizeof(value);
}

void ReportWriter::writeRegisters(const ucontext_t& context) noexcept
{
#if defined(__x86_64__)
    struct Named {
        const char* label;
        int index;
    };
    static constexpr Named REGISTERS[] = {
        {"rdi: ", REG_RDI}, {"rsi: ", REG_RSI}, {"rbx: ", REG_RBX}, {"rdx: ", REG_RDX}, {"rcx: ", REG_RCX},
        {"rax: ", REG_RAX}, {"rbp: ", REG_RBP}, {"rsp: ", REG_RSP}, {"r8: ", REG_R8},   {"r9: ", REG_R9},
        {"r10: ", REG_R10}, {"r11: ", REG_R11}, {"r12: ", REG_R12}, {"r13: ", REG_R13}, {"r14: ", REG_R14},
        {"r15: ", REG_R15}, {"rip: ", REG_RIP},
    };
    const greg_t* registers = context.uc_mcontext.gregs;
    for (const Named& named : REGISTERS) {
        ReportLine line;
        line.text(named.label).hex(static_cast<uint64_t>(registers[named.index]), 16);
        writeLine(false, line);
    }
    ReportLine flags;
    flags.text("eflags: ").hex(static_cast<uint64_t>(registers[REG_EFL]) & 0xFFFFFFFFu, 8);
    writeLine(false, flags);
    writeStackTop(static_cast<uintptr_t>(registers[REG_RSP]));
#else
    (void)context;
    writeLine(false, "registers: not available on this processor");
#endif
}

void ReportWriter::writeStackTop(uintptr_t stackPointer) noexcept
{
    writeLine(false, "[rsp]:");
    for (int i = 0; i < STACK_TOP_WORDS; ++i) {
        // Words go upward from the stack pointer, 8 bytes apart: 16 of them cover offsets 0 to
        // 120. An unreadable one prints question marks and the loop goes on.
        const uintptr_t address = stackPointer + static_cast<uintptr_t>(i) * sizeof(uint64_t);
        uint64_t value = 0;
        ReportLine line;
        line.text("\t").hex(address, 16).text(":\t");
        if (readWord(address, value))
            line.hex(value, 16);
        else
            line.text("????????????????");
        writeLine(false, line);
    }
}

void ReportWriter::writeRawPart(const FaultRecord& fault) noexcept
{
    ReportLine dashes;
    dashes.text("\n\n\n").repeat('-', DASH_LINE_LENGTH);
    writeLine(false, dashes);
    writeLine(true, fault.stage);

    ReportLine executable;
    executable.text("Executable: [").text(settings_.executable).text("]");
    writeLine(true, executable);
    ReportLine build;
    build.text("Build from: [").text(settings_.buildStamp).text("]");
    writeLine(true, build);

    ReportLine exception;
    exception.text("Fatal exception: [");
    if (const char* name = exceptionName(fault.code))
        exception.text(name);
    else
        exception.text("Exception[").hex(fault.code, 8).text("]");
    exception.text("] at ").hex(fault.address, 1, false);
    writeLine(true, exception);
    if (fault.message) {
        ReportLine message;
        message.text("Exception message: [").text(fault.message).text("]");
        writeLine(true, message);
    }

    // Without a saved context there are no registers and no stack pointer, so both sections are
    // left out.
    if (fault.context)
        writeRegisters(*fault.context);

    writeLine(false, "Call stack addresses:");
    for (int i = fault.firstFrame; i < fault.frameCount; ++i) {
        ReportLine line;
        line.text("\t").hex(reinterpret_cast<uintptr_t>(fault.frames[i]), 16);
        writeLine(false, line);
    }
}

void ReportWriter::writeSymbolicStack(const FaultRecord& fault)
{
    writeLine(false, "Call stack:");
    const Symbolizer symbolizer;
    for (int i = fault.firstFrame; i < fault.frameCount; ++i) {
        // Return addresses point after the call; the call itself is one byte back.
        const bool exact = fault.firstFrameExact && i == fault.firstFrame;
        // A call that does not return can be the last instruction of its function, and its return
        // address then falls in whatever follows. Frame 0x401005 is therefore looked up as
        // 0x401004, while an exact faulting address is used unchanged.
        const uintptr_t address = reinterpret_cast<uintptr_t>(fault.frames[i]) - (exact ? 0 : 1);
        ReportLine line;
        line.text(symbolizer.describe(address).c_str());
        writeLine(false, line);
    }
}

} // namespace kv::platform
