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
#include "demowindow/DemoWindow.h"
#include "platform/gfx/GfxBackends.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using namespace kv::platform;

struct Options {
    long frames = -1; // until closed
    uint32_t color = 0x204080;
    int width = 800;
    int height = 600;
};

bool parse(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) {
            return false;
        }
        if (std::strcmp(argv[i], "--frames") == 0) {
            options->frames = std::strtol(value, nullptr, 10);
        } else if (std::strcmp(argv[i], "--color") == 0) {
            options->color = static_cast<uint32_t>(std::strtoul(value, nullptr, 16)) & 0xFFFFFF;
        } else if (std::strcmp(argv[i], "--size") != 0
            || std::sscanf(value, "%dx%d", &options->width, &options->height) != 2 || options->width <= 0
            || options->height <= 0 || options->width > 8192 || options->height > 8192) {
            return false;
        }
        ++i;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--video") == 0) {
        return kv::runVideoReport();
    }
    Options options;
    if (!parse(argc, argv, &options)) {
        std::fprintf(stderr, "usage: gfxdemo [--frames N] [--color RRGGBB] [--size WIDTHxHEIGHT]\n"
                             "       gfxdemo --video\n");
        return 2;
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
