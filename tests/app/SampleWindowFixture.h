// The sample game, built by the project's own script, run in this process on
// SDL's offscreen driver with OpenGL on Mesa's software rasterizer and a game
// clock the test moves: its log, its Lua state, the frames drawn, and SDL
// events for the pointer, its buttons and typed text. Every wait is on the
// game's own state, counted in frames.
#pragma once

#include "app/GameCore.h"
#include "app/GameCoreFixture.h"
#include "app/GameEnvironment.h"
#include "core/log/Logger.h"
#include "core/script/LuaTestState.h"
#include "core/script/ScriptEngine.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/input/FakeMouseButtonSwap.h"
#include "platform/process/Process.h"
#include "platform/window/SdlWindowHandle.h"
#include "render/device/VideoCore.h"
#include "support/GameLog.h"
#include "support/GlTestDevice.h"
#include "support/SampleBuild.h"
#include "support/SampleRun.h"
#include "support/SampleStart.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {

// One 8-bit channel of a 0xAARRGGBB pixel: 16 red, 8 green, 0 blue.
inline int32_t channel(uint32_t colour, int32_t shift)
{
    return static_cast<int32_t>((colour >> shift) & 0xFF);
}

class SampleWindowFixture : public testing::Test {
protected:
    // A frame's step of the game clock: a twentieth of a second, the game's
    // own simulation step (game/min_simulation_fps), as on a machine that
    // draws 20 frames a second. A longer frame would run several steps of
    // the simulation between two pictures; a shorter one draws more
    // pictures of the software rasterizer for the same story.
    static constexpr double FRAME_SECONDS = 1.0 / 20.0;
    // Frames a wait may take before it counts as never coming.
    static constexpr int32_t FRAMES_AT_MOST = 3000;

    void SetUp() override
    {
        const char* source = test::SampleRun::sourceDir();
        if (!source)
            GTEST_SKIP() << "KV_TEST_SOURCE_DIR is not set";
        const std::string driver = videoDriver();
        if (driver == "x11" && !std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display for SDL's x11 driver";
        const FilePath built(test::builtGame());
        ASSERT_EQ(buildSampleFolder(source, built.join(built.count() - 2), sample(), dir.file("build.txt")), 0)
            << dir.read("build.txt");
        chooseSampleStart(dir, "sample/game.ini", start());
        ASSERT_NO_FATAL_FAILURE(adjustSettings());
        ASSERT_NO_FATAL_FAILURE(prepareSample());
        environment.set("SDL_VIDEODRIVER", driver.c_str())
            .set("LIBGL_ALWAYS_SOFTWARE", "1")
            .set("XDG_DATA_HOME", dir.file("share").c_str())
            .set("XDG_RUNTIME_DIR", dir.path().c_str());
        ASSERT_NO_FATAL_FAILURE(startGame());
    }

    void TearDown() override
    {
        if (game)
            game->release();
    }

    // SDL's video driver: offscreen, unless KV_TEST_VIDEO_DRIVER names
    // another (x11, when ctest runs the test again under a virtual X server).
    static std::string videoDriver()
    {
        const char* chosen = std::getenv("KV_TEST_VIDEO_DRIVER");
        return chosen && *chosen ? chosen : "offscreen";
    }

    // Makes the game over the built sample and its user folder and starts
    // it, as the game's entry point does.
    void startGame()
    {
        GameEnvironment chosen = GameEnvironment::system();
        chosen.clock = &clock;
        chosen.registry = &registry;
        chosen.messageBox = &messageBox;
        chosen.webLauncher = nullptr;
        chosen.mouseButtons = &buttons;
        // A sound output without a sound card, which plays only what a
        // frame pulls from it (see soundInGameTime).
        audioOutput = nullptr;
        chosen.openAudioDevice = [this](std::unique_ptr<platform::AudioDevice>& device) {
            auto output = std::make_unique<platform::NullAudioOutput>();
            audioOutput = output.get();
            device = std::make_unique<platform::AudioDevice>(std::move(output));
            return platform::DS_OK;
        };
        chosen.paths.executablePath = sample() + "/game";
        chosen.paths.applicationData = dir.file("share");
        chosen.instanceLockFolder = dir.path();
        chosen.tellUser = [](const std::string&) {};
        game = std::make_unique<test::TestGame>(std::move(chosen));
        ASSERT_TRUE(game->initSystem()) << lastLines();
        ASSERT_TRUE(game->initEngine()) << lastLines();
        // The window takes frames once it has the focus.
        SDL_Event focus {};
        focus.type = SDL_WINDOWEVENT;
        focus.window.windowID = windowId();
        focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        ASSERT_EQ(SDL_PushEvent(&focus), 1);
        ASSERT_EQ(game->scriptEngine().runChecked("game_start"), SCRIPT_RUN_CALLED) << lastLines();
    }

    // Ends the game and starts it again over the same user folder, as a
    // player who quits and comes back: what it finds there (saves,
    // settings) is what the first run wrote to disk.
    void restartGame()
    {
        if (game)
            game->release();
        game.reset();
        audioOutput = nullptr;
        ASSERT_NO_FATAL_FAILURE(startGame());
    }

    // Which of the sample's starts the game runs (SAMPLE_TOUR or
    // SAMPLE_ADVENTURE): the tour unless a test chooses otherwise.
    virtual std::string start() const { return SAMPLE_TOUR; }

    // Changes the built sample (its game.ini, say) before the game starts,
    // after the start was chosen: a [script] start it adds wins.
    virtual void prepareSample() {}

    // Changes the built sample's settings after the start was chosen and
    // before prepareSample.
    virtual void adjustSettings() {}

    // Replaces a whole line of the built sample's game.ini; the line must be
    // there, so that a changed game.ini is noticed here.
    void replaceSettingLine(const std::string& line, const std::string& replacement)
    {
        std::string settings = dir.read("sample/game.ini");
        const size_t at = settings.find("\n" + line + "\n");
        ASSERT_NE(at, std::string::npos) << "no line \"" << line << "\" in the sample's game.ini";
        settings.replace(at + 1, line.size(), replacement);
        dir.write("sample/game.ini", settings);
    }

    std::string sample() const { return dir.file("sample"); }

    uint32_t windowId() { return SDL_GetWindowID(platform::nativeHandle(*game->mainWindow().window())); }

    // Every log record's text holding `text`.
    int32_t countLogged(const std::string& text) const
    {
        int32_t count = 0;
        for (int32_t i = 0; i < game->log().recordCount(); ++i)
            count += game->log().record(i).text.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    // The script's own lines of the log, the last ones.
    std::string lastLines() const
    {
        std::vector<std::string> lines;
        for (int32_t i = 0; i < game->log().recordCount(); ++i)
            if (game->log().record(i).text.find("demo:") != std::string::npos)
                lines.push_back(game->log().record(i).text);
        std::string text;
        for (size_t i = lines.size() > 30 ? lines.size() - 30 : 0; i < lines.size(); ++i)
            text += lines[i] + "\n";
        return text;
    }

    // One pass of the game's pump with `seconds` on its clock.
    void frame(double seconds = FRAME_SECONDS)
    {
        clock.advanceSeconds(seconds);
        if (soundInGameTime && audioOutput && audioOutput->started())
            audioOutput->pullSeconds(seconds);
        game->mainLoop().pumpOnce();
    }

    // Frames of `seconds` until `done` holds; false when it never did.
    bool framesUntil(const std::function<bool()>& done, double seconds = FRAME_SECONDS)
    {
        for (int32_t i = 0; i < FRAMES_AT_MOST; ++i) {
            if (done())
                return true;
            frame(seconds);
        }
        return done();
    }

    // The value of the Lua expression `expression` in the game's script
    // state, as text.
    std::string evaluate(const std::string& expression)
    {
        return test::executeLua(game->scriptEngine().state(), "return " + expression, true);
    }

    // Runs a chunk of Lua in the game's script state; its error, or empty.
    std::string run(const std::string& chunk)
    {
        return test::executeLua(game->scriptEngine().state(), chunk, false);
    }

    // Moves the pointer a step at a time until the game's cursor stands at
    // (x, y): the camera mode in which it follows the mouse may come later.
    bool pointerTo(int32_t x, int32_t y)
    {
        const std::string wanted = std::to_string(x) + "," + std::to_string(y);
        int32_t step = 0;
        return framesUntil([&] {
            if (evaluate("string.format('%d,%d', input.cursor.x, input.cursor.y)") == wanted)
                return true;
            movePointer(x, y, step % 2 == 0 ? -1 : 1);
            ++step;
            return false;
        });
    }

    // Moves the system's pointer in the game's window, as the mouse does: SDL
    // holds the new position, and a motion event carries the step (SDL's
    // warp sends its own motion with no step, which no mouse makes).
    void movePointer(int32_t x, int32_t y, int32_t step)
    {
        SDL_WarpMouseInWindow(platform::nativeHandle(*game->mainWindow().window()), x, y);
        SDL_Event event {};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = windowId();
        event.motion.x = x;
        event.motion.y = y;
        event.motion.xrel = step;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // Presses and releases a key, a frame for each.
    void pressKey(SDL_Scancode scancode)
    {
        SDL_Event key {};
        key.type = SDL_KEYDOWN;
        key.key.windowID = windowId();
        key.key.state = SDL_PRESSED;
        key.key.keysym.scancode = scancode;
        ASSERT_EQ(SDL_PushEvent(&key), 1);
        frame();
        key.type = SDL_KEYUP;
        key.key.state = SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&key), 1);
        frame();
    }

    void pushButton(Uint32 type, int32_t x, int32_t y, Uint8 button = SDL_BUTTON_LEFT)
    {
        SDL_Event event {};
        event.type = type;
        event.button.windowID = windowId();
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // A pixel of the last frame drawn.
    uint32_t pixel(int32_t x, int32_t y)
    {
        platform::GfxDevice& gfx = *game->video().device().gfxDevice();
        return test::readPixel(gfx, gfx.backBuffer(), x, y);
    }

    // The last frame drawn, read back once: width, height and its pixels
    // row by row (0xAARRGGBB), empty when it cannot be read.
    struct Picture {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint32_t> pixels;
        uint32_t at(int32_t x, int32_t y) const
        {
            return x >= 0 && y >= 0 && x < width && y < height
                ? pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]
                : 0;
        }
    };
    Picture picture()
    {
        platform::GfxDevice& gfx = *game->video().device().gfxDevice();
        platform::GfxSurface* surface = gfx.backBuffer();
        const platform::GfxSurfaceDesc desc = surface->desc();
        Picture read;
        std::unique_ptr<platform::GfxSurface> copy;
        if (desc.format != platform::GFX_FORMAT_X8R8G8B8
            || gfx.createOffscreenPlainSurface(desc.width, desc.height, desc.format, platform::GFX_POOL_SYSTEMMEM,
                   &copy)
                != platform::GFX_OK
            || gfx.getRenderTargetData(surface, copy.get()) != platform::GFX_OK)
            return read;
        platform::GfxLockedRect locked;
        if (copy->lockRect(&locked, nullptr, platform::GFX_LOCK_READONLY) != platform::GFX_OK)
            return read;
        read.width = static_cast<int32_t>(desc.width);
        read.height = static_cast<int32_t>(desc.height);
        read.pixels.resize(static_cast<size_t>(read.width) * static_cast<size_t>(read.height));
        for (int32_t y = 0; y < read.height; ++y)
            std::memcpy(&read.pixels[static_cast<size_t>(y) * static_cast<size_t>(read.width)],
                locked.bits + static_cast<size_t>(y) * static_cast<size_t>(locked.pitch),
                static_cast<size_t>(read.width) * 4);
        if (copy->unlockRect() != platform::GFX_OK)
            read.pixels.clear();
        return read;
    }

    TempDir dir;
    ScopedEnvironment environment;
    platform::FakeClock clock {1'000'000};
    platform::FakeRegistry registry;
    platform::FakeMessageBox messageBox;
    platform::FakeMouseButtonSwap buttons;
    std::unique_ptr<TestGame> game;
    // The game's sound output, while the game runs.
    platform::NullAudioOutput* audioOutput = nullptr;
    // Whether each frame plays its length of the game's sound, so that
    // sounds end on the game clock as heard (otherwise nothing pulls the
    // output and a sound never ends).
    bool soundInGameTime = false;
};

} // namespace kv::test
