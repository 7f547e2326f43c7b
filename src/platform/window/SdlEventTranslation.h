// SDL events as window events: the table the SDL backend and its tests share.
// Platform-internal (it names SDL types).
#pragma once

#include "platform/window/WindowEvent.h"

#include <SDL.h>

#include <optional>
#include <string>

namespace kv::platform {

// Nothing for events the engine does not take from the window system (keys,
// the mouse and joysticks go to the input devices).
std::optional<WindowEvent> translateSdlEvent(const SDL_Event& event);

// UTF-8 as UTF-16 code units; each malformed sequence becomes U+FFFD.
std::u16string utf8ToUtf16(const char* utf8);

} // namespace kv::platform
