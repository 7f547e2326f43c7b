/*
 * Reports a fatal error through SDL's modal box when the environment suggests a screen, and on
 * standard error otherwise. The box and the stream share one path, so the outcome returned tells
 * the caller which one carried the text.
 */
#include "platform/window/MessageBox.h"

#include "platform/env/Environment.h"

#include <SDL.h>

#include <cstdio>

namespace kv::platform {
namespace {

bool displayReachable()
{
    // Checked before the display variables, so offscreen gives false even with DISPLAY set.
    if (const auto driver = environmentVariable("SDL_VIDEODRIVER"); driver && (*driver == "offscreen" || *driver == "dummy"))
        return false;
    const auto x11 = environmentVariable("DISPLAY");
    const auto wayland = environmentVariable("WAYLAND_DISPLAY");
    return (x11 && !x11->empty()) || (wayland && !wayland->empty());
}

class SdlMessageBox final : public MessageBox {
public:
    MessageBoxOutcome showError(const std::string& caption, const std::string& text) override
    {
        if (displayReachable() &&
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr) == 0)
            return MessageBoxOutcome::SHOWN;
        // Also reached when SDL fails to show the box.
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
        return MessageBoxOutcome::WRITTEN_STDERR;
    }
};

} // namespace

MessageBox& systemMessageBox()
{
    static SdlMessageBox messageBox;
    return messageBox;
}

} // namespace kv::platform
