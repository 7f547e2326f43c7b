// Keeps the GL driver loaded once a GL window or context has been made: SDL
// unloads its GL library with its last window, and a driver loaded and unloaded over and
// over costs time and leaves allocations behind that no tool can name.
#pragma once

namespace kv::platform {

// Marks every GL driver library in the process as never to be unloaded.
void glKeepDriverLoaded();

} // namespace kv::platform
