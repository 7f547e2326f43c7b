// Writes the body of a crash report. The raw part (stage, executable, build,
// exception, registers, top of the stack, raw frame addresses) uses only
// async-signal-safe calls; the symbolic stack after it allocates and is best
// effort.
#pragma once

#include "platform/crash/ReportLine.h"

#include <cstdint>
#include <ucontext.h>

namespace kv::platform {

// What the report says about the process, copied at installation into fixed
// buffers that the signal handler can read.
struct ReportSettings {
    char executable[4096] = {};
    char buildStamp[512] = {};
    char reportFile[4096] = {};
    char errorLabel[32] = {};
    char infoLabel[32] = {};
    long utcOffsetSeconds = 0; // local time = UTC + offset, fixed at installation
    int memoryProbe[2] = {-1, -1}; // a pipe: writing from an address tests that it is readable
};

struct FaultRecord {
    const char* stage = nullptr;
    uint32_t code = 0;
    uintptr_t address = 0;
    const ucontext_t* context = nullptr;
    const char* message = nullptr; // what() of an escaping C++ exception
    void* const* frames = nullptr;
    int frameCount = 0;
    int firstFrame = 0; // frames before it belong to the reporting machinery
    bool firstFrameExact = false; // the first frame is the faulting instruction itself
};

class ReportWriter {
public:
    explicit ReportWriter(const ReportSettings& settings) noexcept;
    ~ReportWriter();
    ReportWriter(const ReportWriter&) = delete;
    ReportWriter& operator=(const ReportWriter&) = delete;

    void writeRawPart(const FaultRecord& fault) noexcept;
    void writeSymbolicStack(const FaultRecord& fault);

private:
    void writeLine(bool error, const char* text) noexcept;
    void writeLine(bool error, const ReportLine& line) noexcept;
    void writeRegisters(const ucontext_t& context) noexcept;
    void writeStackTop(uintptr_t stackPointer) noexcept;
    bool readWord(uintptr_t address, uint64_t& value) const noexcept;

    const ReportSettings& settings_;
    int descriptor_ = 2;
    bool ownsDescriptor_ = false;
};

} // namespace kv::platform
