// Raising the calling thread above the others of the process, for threads
// that feed a device in time (the sound thread). Best effort: without the
// right to raise it, the thread runs at its normal priority.
#pragma once

namespace kv::platform {

// True when the priority was raised.
bool raiseCurrentThreadPriority();

} // namespace kv::platform
