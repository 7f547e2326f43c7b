// The call stack of the calling thread as text, for diagnostics that are not
// crashes (an object used after it was deleted, for one), and a way to stop in
// the debugger.
#pragma once

#include <string>
#include <vector>

namespace kv::platform {

// One line per frame, innermost first, starting with the caller of this
// function, in the frame formats of the crash report.
std::vector<std::string> describeCallStack();

// A debugger is tracing this process.
bool debuggerAttached();
// Stops in the debugger when one is attached; without one it does nothing,
// since the trap would otherwise end the process.
void breakIntoDebugger();

} // namespace kv::platform
