// The gate every GL entry point passes: calls the device queued (uniform
// uploads and draws) reach GL before any other call, so GL sees every call
// in the order the device made it. GlApi.h puts the gate in front of each
// entry point; code that switches or presents a context without a GL call
// (make-current, swap) settles the queue itself.
#pragma once

namespace kv::platform {

class GlCallQueue;

// This thread's queue while it holds calls, else null.
extern constinit thread_local GlCallQueue* glPendingCalls;

void glSettlePendingCalls();

inline void glSettleQueuedCalls()
{
    if (glPendingCalls != nullptr) {
        glSettlePendingCalls();
    }
}

} // namespace kv::platform
