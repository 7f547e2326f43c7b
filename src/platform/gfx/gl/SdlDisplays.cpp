#include "platform/gfx/gl/SdlDisplays.h"

#include "platform/log/LogSink.h"

#include <SDL.h>

namespace kv::platform {

namespace {

GfxDisplayMode modeOf(const SDL_DisplayMode& mode)
{
    // Every desktop of 24 bits or more is offered as X8R8G8B8, the one
    // format the renderer looks for.
    const GfxFormat format = SDL_BITSPERPIXEL(mode.format) >= 24 ? GFX_FORMAT_X8R8G8B8 : GFX_FORMAT_R5G6B5;
    return {mode.w, mode.h, mode.refresh_rate, format};
}

} // namespace

std::vector<GfxDisplayInfo> sdlDisplays()
{
    std::vector<GfxDisplayInfo> displays;
    if ((SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        logError("Can't list displays: %s", SDL_GetError());
        return displays;
    }
    const int count = SDL_GetNumVideoDisplays();
    for (int display = 0; display < count; ++display) {
        GfxDisplayInfo info;
        SDL_DisplayMode mode {};
        if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
            info.desktop = modeOf(mode);
        }
        // Some drivers (offscreen) list an empty mode of no format instead
        // of their one real mode, the desktop's.
        const int modes = SDL_GetNumDisplayModes(display);
        for (int i = 0; i < modes; ++i) {
            if (SDL_GetDisplayMode(display, i, &mode) == 0 && mode.w > 0 && mode.h > 0) {
                info.modes.push_back(modeOf(mode));
            }
        }
        if (info.modes.empty() && info.desktop.width > 0) {
            info.modes.push_back(info.desktop);
        }
        displays.push_back(info);
    }
    return displays;
}

} // namespace kv::platform
