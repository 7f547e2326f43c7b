// The machine's processors as the start-up log reports them: an architecture
// code in the numbering game logs have always used, and how many there are.
#pragma once

#include <cstdint>

namespace kv::platform {

enum ProcessorArchitecture : int32_t {
    PROCESSOR_ARCHITECTURE_INTEL = 0,
    PROCESSOR_ARCHITECTURE_ALPHA = 2,
    PROCESSOR_ARCHITECTURE_IA64 = 6,
    PROCESSOR_ARCHITECTURE_AMD64 = 9,
    PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF,
};

struct ProcessorInfo {
    ProcessorArchitecture architecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
    int32_t count = 1;
};

// The architecture this program was built for and the processors online.
ProcessorInfo processorInfo();

} // namespace kv::platform
