// Each thread that may fault inside a stage gets a signal stack of its own,
// so the report can be written even when the thread's stack is what broke.
#pragma once

#include <cstddef>

namespace kv::platform {

// Large enough for the report and for naming the frames, which parses debug
// information on it.
inline constexpr size_t ALT_SIGNAL_STACK_BYTES = 4u << 20;

// Gives the calling thread its signal stack once; it is given back (and the
// previous one restored) when the thread ends.
void ensureAltSignalStack() noexcept;

} // namespace kv::platform
