// The call stack of the calling thread written to the log, for faults that
// are not crashes (an object deleted while a pass still walks it): the log is
// flushed so the lines survive whatever follows, and a debugger, when one is
// attached, stops there.
#pragma once

namespace kv {

void dumpCallStack();

} // namespace kv
