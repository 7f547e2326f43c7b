// gfxdemo: opens a window as the game does, clears it to a colour through
// the graphics layer and presents every frame, until the window is closed or
// the frame count given with --frames is reached. A check that the GL device
// reaches a real window; the game itself presents the same way.
//
// With --video it instead runs the video core's start and adapter search on
// the machine's display and prints what they log and the resolutions found.
//
//   gfxdemo [--frames N] [--color RRGGBB] [--size WIDTHxHEIGHT]
//   gfxdemo --video
#include "VideoReport.h"
#include "demowindow/DemoArguments.h"
#include "demowindow/DemoWindow.h"
#include "platform/gfx/GfxBackends.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace kv::platform;

constexpr int EXIT_USAGE = 2;

constexpr const char* USAGE =
    "Usage: gfxdemo [--frames N] [--color RRGGBB] [--size WIDTHxHEIGHT]\n"
    "       gfxdemo --video\n"
    "\n"
    "Opens a window as the game does and clears it to a colour every frame,\n"
    "until the window is closed or N frames are drawn.\n"
    "\n"
    "Options:\n"
    "  --frames N              stop after N frames (N >= 1); required where no\n"
    "                          screen shows the window (SDL_VIDEODRIVER=offscreen)\n"
    "  --color RRGGBB          the clear colour, six hexadecimal digits (204080)\n"
    "  --size WIDTHxHEIGHT     the window's size, each 1..8192 (800x600)\n"
    "  --video                 instead run the adapter search on this display and\n"
    "                          print what it logs and the resolutions it finds\n"
    "  --help                  show this text\n"
    "\n"
    "Exit status: 0 done, 1 no window or GL device, 2 wrong usage.\n";

struct Options {
    long frames = -1; // until closed
    uint32_t color = 0x204080;
    int width = 800;
    int height = 600;
};

using kv::demo::Parsed;

Parsed parse(int argc, char** argv, Options* options)
{
    const Parsed parsed = kv::demo::parseOptionPairs(argc, argv, "gfxdemo", USAGE, {"--frames", "--color", "--size"},
        [options](const std::string& option, const std::string& value) -> std::string {
            if (option == "--frames" && !kv::demo::parseFrames(value, options->frames))
                return "--frames takes a whole number of at least 1, not [" + value + "]";
            if (option == "--color" && !kv::demo::parseColor(value, options->color))
                return "--color takes six hexadecimal digits (RRGGBB), not [" + value + "]";
            if (option == "--size" && !kv::demo::parseSize(value, options->width, options->height))
                return "--size takes WIDTHxHEIGHT, each 1..8192, not [" + value + "]";
            return {};
        });
    if (parsed == Parsed::RUN && options->frames < 0 && kv::demo::windowDrawsNowhere())
        return kv::demo::refuse("gfxdemo", USAGE,
            "no screen shows the window (SDL_VIDEODRIVER draws nowhere), so it would never be closed: give --frames N");
    return parsed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--video") == 0) {
        return kv::runVideoReport();
    }
    Options options;
    switch (parse(argc, argv, &options)) {
    case Parsed::HELP:
        std::fputs(USAGE, stdout);
        return 0;
    case Parsed::WRONG:
        return EXIT_USAGE;
    case Parsed::RUN:
        break;
    }
    std::unique_ptr<kv::DemoWindow> window = kv::DemoWindow::open("gfxdemo", options.width, options.height);
    std::unique_ptr<GfxSystem> system = window ? openGfxOnWindow(window->window()) : nullptr;
    GfxPresentParameters parameters;
    parameters.backBufferWidth = options.width;
    parameters.backBufferHeight = options.height;
    parameters.presentationInterval = GFX_PRESENT_INTERVAL_ONE;
    std::unique_ptr<GfxDevice> device;
    if (!system || system->createDevice(0, GFX_DEVICE_HAL, GFX_CREATE_HARDWARE_VERTEXPROCESSING, parameters, &device)
            != GFX_OK) {
        std::fprintf(stderr, "gfxdemo: no GL device\n");
        return 1;
    }
    const GfxRect whole {0, 0, options.width, options.height};
    for (long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (window->closeRequested()) {
            break;
        }
        const bool drawn = gfxAllSucceeded({device->beginScene(),
            device->clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF000000u | options.color, 1.0f, 0),
            device->endScene()});
        if (!drawn || device->present(&whole) != GFX_OK) {
            std::fprintf(stderr, "gfxdemo: drawing the frame failed\n");
            return 1;
        }
    }
    return 0;
}
