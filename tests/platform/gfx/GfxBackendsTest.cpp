// The backend choices: the recording null backend, OpenGL without a window,
// and OpenGL on a window of the window system, which only an SDL window can
// take.
#include "platform/gfx/GfxBackends.h"
#include "support/GlTestDevice.h"
#include "platform/gfx/gl/GlDevice.h"
#include "platform/gfx/gl/GlSystem.h"
#include "platform/gfx/null/NullSystem.h"
#include "platform/log/RecordingLogSink.h"
#include "platform/window/FakeWindowSystem.h"
#include "support/WindowSystemFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace kv::test {
namespace {

using namespace platform;

// A device on the system's first adapter clears and presents its back buffer.
void expectDrawable(GfxSystem& system)
{
    // A failed ASSERT in this helper returns from the helper only; the calling test goes on after
    // it.
    GfxPresentParameters parameters;
    parameters.backBufferWidth = 256;
    parameters.backBufferHeight = 128;
    std::unique_ptr<GfxDevice> device;
    // The device is declared inside the helper, so it is gone before the caller's system is.
    ASSERT_EQ(system.createDevice(0, GFX_DEVICE_HAL, 0, parameters, &device), GFX_OK);
    EXPECT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET, 0xFF102030, 1.0f, 0), GFX_OK);
    EXPECT_EQ(device->present(nullptr), GFX_OK);
}

// The null system needs no display and no GL, so this test sets no environment before opening it.
TEST(GfxBackends, TheNullChoiceIsTheRecordingNullSystem)
{
    const std::unique_ptr<GfxSystem> system = openNullGfx();
    ASSERT_NE(dynamic_cast<NullSystem*>(system.get()), nullptr);
    EXPECT_EQ(system->adapterCount(), 1);
    expectDrawable(*system);
}

// A missing EGL fails here as it fails every GL fixture: loudly.
TEST(GfxBackends, TheHeadlessChoiceIsOneGlAdapterWithoutAWindow)
{
    // The variables have to be set before the system is opened, because Mesa reads them while it
    // sets up its driver. The first asks for software rendering, the second limits the renderer to
    // two threads.
    ScopedEnvironment environment;
    environment.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
    // The sink is made before the system, so it is there for the lines logged during opening,
    // which the checks below read.
    RecordingLogSink log;
    const std::unique_ptr<GfxSystem> system = openHeadlessGfx();
    ASSERT_NE(system, nullptr) << log.lastText();
    EXPECT_NE(dynamic_cast<GlSystem*>(system.get()), nullptr);
    EXPECT_EQ(system->adapterCount(), 1);
    // The renderer's line, after a note of what it does not offer.
    ASSERT_GE(log.count(), 1);
    // Anything above or below INFO fails here, so a warning during a successful opening counts as
    // a failure.
    for (const auto& record : log.records()) {
        EXPECT_EQ(record.level, LogLevel::INFO) << record.text;
    }
    // rfind with position 0 can match only at the very start, which makes it a prefix test: 0
    // means the line begins with the text.
    EXPECT_EQ(log.lastText().rfind("GL renderer [", 0), 0u) << log.lastText();
    EXPECT_NE(log.lastText().find("on EGL surfaceless"), std::string::npos) << log.lastText();
    expectDrawable(*system);
}

// The refusal has two parts that belong together: a null system for the caller and exactly one
// ERROR line giving the reason.
TEST(GfxBackends, TheWindowChoiceRefusesAWindowWithoutAnSdlWindow)
{
    // The fake system does create a window, so the null result below comes from openGfxOnWindow
    // and not from a window that was never made.
    FakeWindowSystem windows;
    const std::unique_ptr<Window> window = windows.createWindow({});
    ASSERT_NE(window, nullptr);
    RecordingLogSink log;
    EXPECT_EQ(openGfxOnWindow(*window), nullptr);
    ASSERT_EQ(log.count(), 1);
    EXPECT_EQ(log.records()[0].level, LogLevel::ERROR);
    EXPECT_EQ(log.lastText(), "Can't create GL window context: the window has no SDL window");
}

using GfxBackendsWindowTest = WindowSystemFixture;

TEST_F(GfxBackendsWindowTest, TheWindowChoiceDrawsIntoTheGameWindow)
{
    // Set before open() and before any GL context exists, as the driver would not see later
    // changes.
    environment_.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2");
    RecordingLogSink log;
    open("offscreen");
    // The calls build on each other: the window system is opened, prepared for GL windows, and
    // only then asked for the window the GL system is opened on.
    ASSERT_TRUE(prepareGfxWindows()) << log.lastText();
    const std::unique_ptr<Window> window = makeWindow({0, 0, 256, 128}, false, true);
    ASSERT_NE(window, nullptr);
    // Declared after the window, so it is destroyed before it; a GL context must not outlive the
    // window it draws on.
    const std::unique_ptr<GfxSystem> system = openGfxOnWindow(*window);
    ASSERT_NE(system, nullptr) << log.lastText();
    EXPECT_NE(log.lastText().find("on SDL window"), std::string::npos) << log.lastText();

    // Frames are presented on the window, and what was drawn reads back.
    GfxPresentParameters parameters;
    parameters.backBufferWidth = 256;
    parameters.backBufferHeight = 128;
    // Immediate presentation does not wait for the display's refresh, so the three frames below
    // don't depend on its timing.
    parameters.presentationInterval = GFX_PRESENT_INTERVAL_IMMEDIATE;
    std::unique_ptr<GfxDevice> device;
    ASSERT_EQ(system->createDevice(0, GFX_DEVICE_HAL, 0, parameters, &device), GFX_OK);
    const GfxRect whole{0, 0, 256, 128};
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(device->beginScene(), GFX_OK);
        ASSERT_EQ(device->clear(0, nullptr, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF204080, 1.0f, 0), GFX_OK);
        ASSERT_EQ(device->endScene(), GFX_OK);
        ASSERT_EQ(device->present(&whole), GFX_OK);
    }
    // presentCount is reached through GlDevice, hence the cast; it must equal the three loop
    // passes, so no present was dropped or doubled.
    EXPECT_EQ(static_cast<GlDevice*>(device.get())->presentCount(), 3);
    std::unique_ptr<GfxSurface> copy;
    // The back buffer is copied into a system memory surface of the same size and format layout,
    // which can then be locked and read by the CPU.
    ASSERT_EQ(device->createOffscreenPlainSurface(256, 128, GFX_FORMAT_X8R8G8B8, GFX_POOL_SYSTEMMEM, &copy), GFX_OK);
    ASSERT_EQ(device->getRenderTargetData(device->backBuffer(), copy.get()), GFX_OK);
    GfxLockedRect locked;
    ASSERT_EQ(copy->lockRect(&locked, nullptr, GFX_LOCK_READONLY), GFX_OK);
    uint32_t value = 0;
    // Reads the pixel at column 100 of row 64, at four bytes a pixel. Rows are stepped by the
    // pitch the lock returned, not by width times four, because a surface may pad its rows. memcpy
    // avoids reading the bytes through a pointer of another type.
    std::memcpy(&value, locked.bits + 64 * locked.pitch + 100 * 4, 4);
    // The comparison allows a small difference, since the colour has been through the renderer and
    // back.
    EXPECT_PRED_FORMAT2(colorNear, value, 0xFF204080u);
    EXPECT_EQ(GFX_OK, copy->unlockRect());
    // The window takes a cursor image.
    std::unique_ptr<GfxSurface> cursor;
    ASSERT_EQ(device->createOffscreenPlainSurface(16, 16, GFX_FORMAT_A8R8G8B8, GFX_POOL_SCRATCH, &cursor), GFX_OK);
    EXPECT_EQ(device->setCursorProperties(0, 0, cursor.get()), GFX_OK);
    EXPECT_FALSE(device->showCursor(true));
    // The game sets its cursor every frame: a driver without cursors (the
    // offscreen one) says so once, not once a frame.
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(device->setCursorProperties(0, 0, cursor.get()), GFX_OK);
    // One copy supplies both begin and end below, so the two iterators belong to the same vector.
    const std::vector<RecordingLogSink::Record> records = log.records();
    // At most one, not exactly one: a driver that does take cursors logs nothing.
    EXPECT_LE(std::count_if(records.begin(), records.end(),
                  [](const RecordingLogSink::Record& record) { return record.text.rfind("Can't make cursor", 0) == 0; }),
        1);
    // Looks through the whole log, so a GL error raised anywhere from opening to the cursor calls
    // fails the test.
    for (const RecordingLogSink::Record& record : log.records())
        EXPECT_NE(record.text.rfind("GL error", 0), 0u) << record.text;
}

TEST_F(GfxBackendsWindowTest, TheProbeAsksTheDisplaysBeforeTheGameWindowWhichDrawsBesideIt)
{
    // The video driver is named in the environment because openProbeGfx takes no argument and runs
    // before open("offscreen") below.
    environment_.set("LIBGL_ALWAYS_SOFTWARE", "1").set("LP_NUM_THREADS", "2").set("SDL_VIDEODRIVER", "offscreen");
    RecordingLogSink log;
    const std::unique_ptr<GfxSystem> probe = openProbeGfx();
    ASSERT_NE(probe, nullptr) << log.lastText();
    EXPECT_NE(log.lastText().find("on SDL window"), std::string::npos) << log.lastText();
    ASSERT_GE(probe->adapterCount(), 1);
    GfxDisplayMode desktop;
    ASSERT_EQ(probe->adapterDisplayMode(0, &desktop), GFX_OK);
    // Sizes and mode counts depend on the display of the machine, so they are only required to be
    // above zero.
    EXPECT_GT(desktop.width, 0);
    EXPECT_GT(probe->adapterModeCount(0, GFX_FORMAT_X8R8G8B8), 0);

    // The game's window comes after the probe, and its own context draws
    // while the probe still lives.
    open("offscreen");
    ASSERT_TRUE(prepareGfxWindows()) << log.lastText();
    const std::unique_ptr<Window> window = makeWindow({0, 0, 256, 128}, false, true);
    ASSERT_NE(window, nullptr);
    // The probe is still in scope here and lives to the end of the test, so two GL systems exist
    // side by side while the second one draws.
    const std::unique_ptr<GfxSystem> onWindow = openGfxOnWindow(*window);
    ASSERT_NE(onWindow, nullptr) << log.lastText();
    expectDrawable(*onWindow);
    for (const RecordingLogSink::Record& record : log.records())
        EXPECT_NE(record.text.rfind("GL error", 0), 0u) << record.text;
}

} // namespace
} // namespace kv::test
