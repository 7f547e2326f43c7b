/*
 * Turns a code address into one line of text for the call stack, with as much detail as can be
 * found. With libdw, the constructor opens a session over the modules mapped into this process and
 * describe() asks it for function, file and line; without it, dladdr() gives the module and an
 * exported symbol. Missing pieces become fixed placeholder texts, so unknown addresses get a line
 * too. Strings are allocated along the way, which rules this code out for the async-signal-safe
 * part of a report.
 */
#include "platform/crash/Symbolizer.h"

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <unistd.h>

#ifdef KV_HAVE_LIBDW
#include <elfutils/libdwfl.h>
#endif

namespace kv::platform {
namespace {

constexpr const char* NO_FUNCTION = "(function-name not available)";
constexpr const char* NO_FILE = "(filename not available)";
constexpr const char* NO_MODULE = "(module-name not available)";

// A symbol that is not a mangled C++ name, such as main, fails to demangle and is returned as it
// stands.
std::string demangled(const char* symbol)
{
    if (!symbol || !*symbol)
        return NO_FUNCTION;
    int status = 0;
    char* readable = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
    if (status != 0 || !readable)
        return symbol;
    std::string name(readable);
    std::free(readable);
    return name;
}

std::string baseName(const char* path)
{
    if (!path || !*path)
        return NO_MODULE;
    const std::string text(path);
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string withoutLine(uintptr_t address, const std::string& module, const std::string& function)
{
    char line[64];
    std::snprintf(line, sizeof(line), "%p", reinterpret_cast<void*>(address));
    return std::string(line) + " (" + module + "): " + NO_FILE + ": " + function;
}

} // namespace

#ifdef KV_HAVE_LIBDW

// libdwfl keeps pointers to callbacks and debugInfoPath, so they live here beside the handle and
// must last until dwfl_end.
struct Symbolizer::Session {
    Dwfl* dwfl = nullptr;
    char* debugInfoPath = nullptr;
    Dwfl_Callbacks callbacks{};
};

Symbolizer::Symbolizer() : session_(std::make_unique<Session>())
{
    session_->callbacks.find_elf = dwfl_linux_proc_find_elf;
    session_->callbacks.find_debuginfo = dwfl_standard_find_debuginfo;
    session_->callbacks.debuginfo_path = &session_->debugInfoPath;
    session_->dwfl = dwfl_begin(&session_->callbacks);
    if (!session_->dwfl)
        return;
    dwfl_report_begin(session_->dwfl);
    const int reported = dwfl_linux_proc_report(session_->dwfl, getpid());
    dwfl_report_end(session_->dwfl, nullptr, nullptr);
    // Without a module list the session cannot resolve anything; the null handle makes describe()
    // fall back to placeholders.
    if (reported != 0) {
        dwfl_end(session_->dwfl);
        session_->dwfl = nullptr;
    }
}

Symbolizer::~Symbolizer()
{
    if (session_->dwfl)
        dwfl_end(session_->dwfl);
}

std::string Symbolizer::describe(uintptr_t address) const
{
    Dwfl_Module* module = session_->dwfl ? dwfl_addrmodule(session_->dwfl, address) : nullptr;
    if (!module)
        return withoutLine(address, NO_MODULE, NO_FUNCTION);
    const std::string function = demangled(dwfl_module_addrname(module, address));
    if (Dwfl_Line* sourceLine = dwfl_module_getsrc(module, address)) {
        int lineNumber = 0;
        const char* file = dwfl_lineinfo(sourceLine, nullptr, &lineNumber, nullptr, nullptr, nullptr);
        // File and line are used together or not at all; otherwise the address and module name
        // stand in for them.
        if (file && lineNumber > 0)
            return std::string(file) + " (" + std::to_string(lineNumber) + "): " + function;
    }
    const char* moduleName = dwfl_module_info(module, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return withoutLine(address, baseName(moduleName), function);
}

#else // no libdw: exported symbols only

struct Symbolizer::Session {};

Symbolizer::Symbolizer() = default;
Symbolizer::~Symbolizer() = default;

std::string Symbolizer::describe(uintptr_t address) const
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(address), &info) == 0)
        return withoutLine(address, NO_MODULE, NO_FUNCTION);
    // dli_sname is null when no exported symbol matches the address; demangled() turns that into
    // its placeholder.
    return withoutLine(address, baseName(info.dli_fname), demangled(info.dli_sname));
}

#endif

} // namespace kv::platform
