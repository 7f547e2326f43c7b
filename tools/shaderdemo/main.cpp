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
#include "demowindow/DemoArguments.h"
#include "demowindow/DemoWindow.h"
#include "platform/gfx/GfxBackends.h"
#include "render/texture/TextureSaver.h"

#include <cstdio>
#include <string>

namespace {

using namespace kv::platform;

// Draws one debug scene with the programs of a given shader package, either repeatedly in a window
// or once into a PNG file. The options are parsed first and settle the mode: a PNG path means
// headless. Both modes then share one setup, which opens a graphics system, creates a device with
// a back buffer of this size and builds the scene on it. After that the headless path draws, reads
// the back buffer and saves it, while the window path draws and presents in a loop. Engine log
// records are printed to stderr before main returns from either path or from a failed setup.
constexpr int32_t WIDTH = 640;
constexpr int32_t HEIGHT = 480;
constexpr int EXIT_USAGE = 2;

constexpr const char* USAGE =
    "Usage: shaderdemo --package <shaders.NNNN> [--frames N] [--png FILE]\n"
    "\n"
    "Draws the sample game's lit, textured cube and its 2D quad with the programs\n"
    "of a shader package made by kvshader: in a window until it is closed or N\n"
    "frames are drawn, or one frame without a window into a PNG file.\n"
    "\n"
    "Options:\n"
    "  --package FILE   the shader package (required)\n"
    "  --frames N       stop after N frames (N >= 1); required in a window that\n"
    "                   no screen shows (SDL_VIDEODRIVER=offscreen)\n"
    "  --png FILE       draw one frame headless and write it to FILE\n"
    "  --help           show this text\n"
    "\n"
    "Exit status: 0 done, 1 no device, no scene or the PNG not written, 2 wrong usage.\n";

struct Options {
    std::string package;
    std::string png;
    // Any negative value means no limit; a count given by the user is at least 1, so the two can't
    // be confused.
    long frames = -1; // until closed
};

using kv::demo::Parsed;

Parsed parse(int argc, char** argv, Options* options)
{
    // Stores one option's value; an empty result means it was accepted, other text says why not.
    // The last branch takes whatever isn't --package or --png as --frames, so a new option needs
    // its own branch before it as well as an entry in the list below.
    const auto take = [options](const std::string& option, const std::string& value) -> std::string {
        if (option == "--package")
            options->package = value;
        else if (option == "--png")
            options->png = value;
        else if (!kv::demo::parseFrames(value, options->frames))
            return "--frames takes a whole number of at least 1, not [" + value + "]";
        return {};
    };
    const Parsed parsed =
        kv::demo::parseOptionPairs(argc, argv, "shaderdemo", USAGE, {"--package", "--png", "--frames"}, take);
    // Help and wrong usage leave here, so the checks below see only complete option pairs.
    if (parsed != Parsed::RUN)
        return parsed;
    if (options->package.empty())
        return kv::demo::refuse("shaderdemo", USAGE, "--package is required");
    // Without a frame limit only closing the window ends a normal run, which nobody can do when it
    // isn't shown. Either --frames or --png lifts the refusal.
    if (options->png.empty() && options->frames < 0 && kv::demo::windowDrawsNowhere())
        return kv::demo::refuse("shaderdemo", USAGE,
            "no screen shows the window (SDL_VIDEODRIVER draws nowhere), so it would never be closed: "
            "give --frames N or --png FILE");
    return Parsed::RUN;
}

void printLog(const kv::Logger& log)
{
    // Prints records of every kind, not only errors.
    for (int32_t i = 0; i < log.recordCount(); ++i) {
        std::fprintf(stderr, "%s\n", log.record(i).text.c_str());
    }
}

bool writePng(GfxDevice& device, const std::string& path)
{
    // The picture is encoded in memory first, so a failed encoding leaves no file behind and
    // doesn't touch an existing one.
    kv::MemoryStream png;
    if (!kv::TextureSaver::saveSurfaceToPng(device, *device.backBuffer(), png)) {
        return false;
    }
    const auto file = kv::FileStream::create(path);
    // Success needs the full byte count and a good flush, not just an opened file.
    return file && file->write(png.data(), png.size()) == png.size() && file->flush();
}

} // namespace

int main(int argc, char** argv)
{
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
    // Created before the window, system and device, so that it is still there to be printed when
    // one of them fails.
    kv::ScopedLogger log;
    const bool headless = !options.png.empty();
    std::unique_ptr<kv::DemoWindow> window;
    std::unique_ptr<GfxSystem> system;
    if (headless) {
        system = openHeadlessGfx();
    } else {
        window = kv::DemoWindow::open("shaderdemo", WIDTH, HEIGHT);
        // A window that didn't open leaves the system null, and the setup check below reports both
        // cases.
        system = window ? openGfxOnWindow(window->window()) : nullptr;
    }
    GfxPresentParameters parameters;
    parameters.backBufferWidth = WIDTH;
    parameters.backBufferHeight = HEIGHT;
    parameters.backBufferFormat = GFX_FORMAT_A8R8G8B8;
    parameters.presentationInterval = GFX_PRESENT_INTERVAL_ONE;
    std::unique_ptr<GfxDevice> device;
    // Declared after the device, window and system, so it is destroyed before them.
    kv::DebugScenePicture scene;
    // The order matters: the system is tested before it is used, and the device is dereferenced
    // only once createDevice has succeeded.
    if (!system || system->createDevice(0, GFX_DEVICE_HAL, GFX_CREATE_HARDWARE_VERTEXPROCESSING, parameters, &device)
            != GFX_OK
        || !scene.create(*device, options.package)) {
        printLog(log.get());
        std::fprintf(stderr, "shaderdemo: no device or no scene\n");
        return 1;
    }
    if (headless) {
        // The same value as the window's frame 0, so the PNG shows the picture that a window run
        // starts with. Nothing is presented here; writePng reads the back buffer straight after
        // drawing.
        const bool drawn = scene.draw(0.6f);
        const bool written = drawn && writePng(*device, options.png);
        printLog(log.get());
        if (!written)
            std::fprintf(stderr, "shaderdemo: %s [%s]\n",
                         drawn ? "can't write the PNG file" : "the frame was not drawn", options.png.c_str());
        return written ? 0 : 1;
    }
    const GfxRect whole {0, 0, WIDTH, HEIGHT};
    // With --frames 3 the scene is drawn with 0.60, 0.61 and 0.62. The value follows the frame
    // number, not the clock, so a given frame gets the same value in every run.
    for (long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        // A close request is looked at before drawing, so no further frame is drawn after it; a
        // failed draw isn't presented.
        if (window->closeRequested() || !scene.draw(0.6f + static_cast<float>(frame) * 0.01f)
            || device->present(&whole) != GFX_OK) {
            break;
        }
    }
    printLog(log.get());
    return 0;
}
