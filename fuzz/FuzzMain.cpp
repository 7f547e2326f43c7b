// libFuzzer's entry point for one target of the table, chosen when the
// executable is built (KV_FUZZ_TARGET).
#include "targets/FuzzTargets.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const kv::fuzz::FuzzTarget* const target = kv::fuzz::findFuzzTarget(KV_FUZZ_TARGET);
    if (!target)
        std::abort();
    target->run({data, size});
    return 0;
}
