/*
 * Runs the video core once against a real window and prints what it logged and found. The window,
 * the graphics system and the host facts are made first, then the core is started and initialized,
 * and the log is printed before the resolutions.
 */
#include "VideoReport.h"

#include "core/log/Logger.h"
#include "demowindow/DemoWindow.h"
#include "platform/env/Processors.h"
#include "platform/gfx/GfxBackends.h"
#include "render/device/VideoCore.h"

#include <cstdio>

namespace kv {
namespace {

// Indexed by the record's kind, so the order must match the log kinds from LOG_SYSERROR to
// LOG_INFO.
constexpr const char* KIND_LABELS[] = {"SysError |", "Error    |", "Warning  |", "Info     |"};

// The facts the game gives its video core: the processors from the
// platform, the desktop and the screen from the display the window is on.
VideoHostFacts hostFacts(const DemoWindow* window, const platform::GfxSystem* system)
{
    VideoHostFacts facts;
    const platform::ProcessorInfo processors = platform::processorInfo();
    facts.processorArchitecture = processors.architecture;
    facts.processorCount = processors.count;
    platform::GfxDisplayMode desktop;
    if (system && system->adapterCount() > 0 && system->adapterDisplayMode(0, &desktop) == platform::GFX_OK &&
        desktop.width > 0 && desktop.height > 0)
        facts.desktop = desktop;
    if (window) {
        const platform::ScreenSize screen = window->screenSize();
        facts.screenWidth = screen.width;
        facts.screenHeight = screen.height;
    }
    return facts;
}

void printLog(const Logger& log)
{
    for (int32_t i = 0; i < log.recordCount(); ++i) {
        const LogRecord record = log.record(i);
        // A kind outside the table is printed as Info, which keeps the index in range.
        const int32_t kind = record.kind >= LOG_SYSERROR && record.kind <= LOG_INFO ? record.kind : LOG_INFO;
        std::printf("%s %s\n", KIND_LABELS[kind], record.text.c_str());
    }
}

} // namespace

int runVideoReport()
{
    ScopedLogger log;
    int result = 1;
    {
        std::unique_ptr<DemoWindow> window = DemoWindow::open("gfxdemo --video", 640, 480);
        std::unique_ptr<platform::GfxSystem> system = window ? platform::openGfxOnWindow(window->window()) : nullptr;
        // Has to come before the start, whose callback moves the system out and leaves this
        // pointer null.
        const VideoHostFacts facts = hostFacts(window.get(), system.get());
        VideoCore video;
        video.start(facts, [&system] { return std::move(system); });
        if (video.initialize())
            result = 0;
        // Printed whether or not initialize succeeded, so a failed search still shows its log
        // lines.
        printLog(log.get());
        std::printf("Resolutions:\n");
        for (const ResolutionEntry& entry : video.device().resolutions())
            std::printf("  %s\n", entry.name.c_str());
    }
    return result;
}

} // namespace kv
