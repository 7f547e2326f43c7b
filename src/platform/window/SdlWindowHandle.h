// The SDL window behind a platform Window, for the other SDL backends of the
// platform layer (the OpenGL device makes its context on it). Platform-only:
// the engine never sees SDL.
#pragma once

struct SDL_Window;

namespace kv::platform {

class Window;

// Null for windows of other backends (fakes).
SDL_Window* nativeHandle(Window& window);

} // namespace kv::platform
