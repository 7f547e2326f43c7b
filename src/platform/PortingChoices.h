// Every choice in which this engine's Linux build differs from the platform its
// games were first made for, each with the reason, so none hides in a backend.
#pragma once

namespace kv::platform {

// Paths use '/' internally; readers of game data accept '\' too, because data
// files and scripts were written with it.
inline constexpr char PATH_SEPARATOR = '/';

// The monotonic clock ticks in nanoseconds, so its frequency is fixed.
inline constexpr long long CLOCK_FREQUENCY = 1'000'000'000LL;

// The graphics adapter describes itself with a neutral text: the renderer
// estimates an adapter's class from vendor names and model numbers in its
// description, which a GL renderer string would feed wrongly.
inline constexpr const char* GFX_ADAPTER_DESCRIPTION = "OpenGL display adapter";

// Drawing runs on OpenGL 4.5 in the compatibility profile, the version that
// has clip control (depth 0..1) and direct state access on every Mesa driver.
inline constexpr int GFX_GL_MAJOR_VERSION = 4;
inline constexpr int GFX_GL_MINOR_VERSION = 5;

} // namespace kv::platform
