// libFuzzer's entry point for every target of the table: one executable,
// reached through a link per target named fuzz_<target> (the build makes
// them), so that the sanitized build links it once instead of once per
// target. The target is the one the name it was started by says.
#include "FuzzTargetChoice.h"

#include "targets/FuzzTargets.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    const char* started = argc && *argc > 0 && argv && *argv ? (*argv)[0] : nullptr;
    const std::string_view name = kv::fuzz::targetNameOfProgram(started ? started : "");
    const kv::fuzz::FuzzTarget* target = kv::fuzz::findFuzzTarget(name);
    if (!target) {
        std::fprintf(stderr, "no fuzz target named by the program name %s (start it as fuzz_<target>)\n",
            started ? started : "(none)");
        std::exit(2);
    }
    kv::fuzz::chooseTarget(*target);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kv::fuzz::FuzzTarget* target = kv::fuzz::chosenTarget();
    if (!target)
        std::abort();
    target->run({data, size});
    return 0;
}
