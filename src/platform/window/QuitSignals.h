// SIGINT and SIGTERM as a request to quit, taken by the event pump like any
// other window event instead of ending the process on the spot.
#pragma once

namespace kv::platform {

// Installs the handlers once; later calls do nothing.
void installQuitSignalHandlers();
// True once for each arrival of either signal since the last call.
bool takeQuitSignal();

} // namespace kv::platform
