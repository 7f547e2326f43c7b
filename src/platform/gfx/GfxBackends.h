// The one place a graphics backend is chosen: OpenGL on a window of the
// window system, OpenGL with no window or display at all (headless), or the
// recording null backend. Callers see only GfxSystem; the GL context made
// here lives as long as the system and every device made on it.
#pragma once

#include "platform/gfx/GfxSystem.h"

#include <memory>

namespace kv::platform {

class Window;

// Chooses the pixel format of windows made from now on; call it before the
// window that will be drawn into is created. False (with the reason logged)
// when the video system cannot start.
[[nodiscard]] bool prepareGfxWindows();

// OpenGL on `window` (made with its openGL flag after prepareGfxWindows), one
// adapter per display. Null (with the reason logged) when the window is not
// one GL can draw into or the driver offers no OpenGL 4.5 compatibility
// context. The window must outlive the system and its devices.
std::unique_ptr<GfxSystem> openGfxOnWindow(Window& window);

// OpenGL on a hidden window of its own over the desktop's displays, one
// adapter per display: what the displays and the driver offer, asked before
// the game's window exists. Its window is never shown and no device made on
// it presents. Null (with the reason logged) when no display or no OpenGL 4.5
// compatibility context can be had.
std::unique_ptr<GfxSystem> openProbeGfx();

// OpenGL without a window or display (EGL surfaceless), one adapter of the
// usual desktop modes: for tests, benchmarks and headless runs. Null (with
// the reason logged) when no such context can be made.
std::unique_ptr<GfxSystem> openHeadlessGfx();

// The null backend: one shader-model-2 adapter, devices that record their
// calls and draw nothing.
std::unique_ptr<GfxSystem> openNullGfx();

} // namespace kv::platform
