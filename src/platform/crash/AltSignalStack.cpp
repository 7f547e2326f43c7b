#include "platform/crash/AltSignalStack.h"

#include <csignal>
#include <sys/mman.h>
#include <unistd.h>

namespace kv::platform {
namespace {

class ThreadSignalStack {
public:
    ThreadSignalStack() noexcept
    {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* memory = mmap(nullptr, ALT_SIGNAL_STACK_BYTES + page, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory == MAP_FAILED)
            return;
        // The lowest page stays inaccessible: running off the end of this
        // stack faults instead of writing over other memory.
        mprotect(memory, page, PROT_NONE);
        stack_t stack{};
        stack.ss_sp = static_cast<char*>(memory) + page;
        stack.ss_size = ALT_SIGNAL_STACK_BYTES;
        if (sigaltstack(&stack, &previous_) != 0) {
            munmap(memory, ALT_SIGNAL_STACK_BYTES + page);
            return;
        }
        memory_ = memory;
        mappedBytes_ = ALT_SIGNAL_STACK_BYTES + page;
    }
    ~ThreadSignalStack()
    {
        if (!memory_)
            return;
        // Give back whatever stack was there before (a sanitizer's, for one),
        // so its owner frees its own memory and never ours.
        if ((previous_.ss_flags & SS_DISABLE) != 0) {
            stack_t disable{};
            disable.ss_flags = SS_DISABLE;
            sigaltstack(&disable, nullptr);
        } else {
            sigaltstack(&previous_, nullptr);
        }
        munmap(memory_, mappedBytes_);
    }
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

private:
    void* memory_ = nullptr;
    size_t mappedBytes_ = 0;
    stack_t previous_{};
};

} // namespace

void ensureAltSignalStack() noexcept
{
    thread_local ThreadSignalStack stack;
    (void)stack;
}

} // namespace kv::platform
