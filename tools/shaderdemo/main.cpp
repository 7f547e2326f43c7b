// shaderdemo: draws the sample game's lit, textured cube and its 2D quad
// through the shader paths of the graphics layer, with the sample's own
// shader package (made by kvshader). In a window until it is closed or the
// frames given with --frames are drawn, or headless into a PNG file.
//
//   shaderdemo --package <shaders.NNNN> [--frames N] [--png FILE]
//   (--png draws one frame without a window and writes it to FILE)
#include "render/DebugScenePicture.h"

#include "core/log/Logger.h"
#include "core/stream/FileStream.h"
#include "demowindow/DemoWindow.h"
#include "platform/gfx/GfxBackends.h"
#include "render/texture/TextureSaver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace kv::platform;

constexpr int32_t WIDTH = 640;
constexpr int32_t HEIGHT = 480;

struct Options {
    std::string package;
    std::string png;
    long frames = -1; // until closed
};

bool parse(int argc, char** argv, Options* options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--package") == 0) {
            options->package = argv[i + 1];
        } else if (std::strcmp(argv[i], "--png") == 0) {
            options->png = argv[i + 1];
        } else if (std::strcmp(argv[i], "--frames") == 0) {
            options->frames = std::strtol(argv[i + 1], nullptr, 10);
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && !options->package.empty();
}

void printLog(const kv::Logger& log)
{
    for (int32_t i = 0; i < log.recordCount(); ++i) {
        std::fprintf(stderr, "%s\n", log.record(i).text.c_str());
    }
}

bool writePng(GfxDevice& device, const std::string& path)
{
    kv::MemoryStream png;
    if (!kv::TextureSaver::saveSurfaceToPng(device, *device.backBuffer(), png)) {
        return false;
    }
    const auto file = kv::FileStream::create(path);
    return file && file->write(png.data(), png.size()) == png.size() && file->flush();
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, &options)) {
        std::fprintf(stderr, "usage: shaderdemo --package <shaders.NNNN> [--frames N] [--png FILE]\n");
        return 2;
    }
    kv::ScopedLogger log;
    const bool headless = !options.png.empty();
    std::unique_ptr<kv::DemoWindow> window;
    std::unique_ptr<GfxSystem> system;
    if (headless) {
        system = openHeadlessGfx();
    } else {
        window = kv::DemoWindow::open("shaderdemo", WIDTH, HEIGHT);
        system = window ? openGfxOnWindow(window->window()) : nullptr;
    }
    GfxPresentParameters parameters;
    parameters.backBufferWidth = WIDTH;
    parameters.backBufferHeight = HEIGHT;
    parameters.backBufferFormat = GFX_FORMAT_A8R8G8B8;
    parameters.presentationInterval = GFX_PRESENT_INTERVAL_ONE;
    std::unique_ptr<GfxDevice> device;
    kv::DebugScenePicture scene;
    if (!system || system->createDevice(0, GFX_DEVICE_HAL, GFX_CREATE_HARDWARE_VERTEXPROCESSING, parameters, &device)
            != GFX_OK
        || !scene.create(*device, options.package)) {
        printLog(log.get());
        std::fprintf(stderr, "shaderdemo: no device or no scene\n");
        return 1;
    }
    if (headless) {
        const bool written = scene.draw(0.6f) && writePng(*device, options.png);
        printLog(log.get());
        return written ? 0 : 1;
    }
    const GfxRect whole {0, 0, WIDTH, HEIGHT};
    for (long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (window->closeRequested() || !scene.draw(0.6f + static_cast<float>(frame) * 0.01f)
            || device->present(&whole) != GFX_OK) {
            break;
        }
    }
    printLog(log.get());
    return 0;
}
