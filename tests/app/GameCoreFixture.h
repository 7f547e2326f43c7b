// An application object on fakes: a fake clock, a fake window system whose
// events the test queues before start-up, fake input devices, a null audio
// output, the null graphics layer, a fake registry and message box, and a
// game folder whose scripts the test writes.
#pragma once

#include "app/GameCommands.h"
#include "app/GameCore.h"
#include "app/GameParts.h"
#include "app/ThisMainLoop.h"
#include "app/ThisMainWindow.h"
#include "core/log/Logger.h"
#include "core/script/ScriptEngine.h"
#include "core/script/ScriptEvent.h"
#include "platform/audio/NullAudioOutput.h"
#include "platform/gfx/null/NullSystem.h"
#include "platform/input/FakeInputSystem.h"
#include "platform/registry/FakeRegistry.h"
#include "platform/window/FakeWindowSystem.h"
#include "platform/window/MessageBox.h"
#include "support/GameFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {

// A game whose script event "enter" loads the scene "harbour".
inline constexpr const char* HARBOUR_ON_ENTER = R"(
function system_script_precompilation() end
function system_reset() end
function enter() game:load("harbour") end
)";

// The game's parts and the application object that runs them, as the
// game's entry point makes them: a test drives the stages and reaches the
// parts (the commands, the adapters, the cores) alone.
class TestGame : public GameParts {
public:
    explicit TestGame(GameEnvironment environment) : GameParts(std::move(environment)), core_(*this) {}

    int32_t run() { return core_.run(); }
    [[nodiscard]] bool startPaths() { return core_.startPaths(); }
    [[nodiscard]] bool initSystem() { return core_.initSystem(); }
    [[nodiscard]] bool initEngine() { return core_.initEngine(); }
    void readSettings() { core_.readSettings(); }
    bool setState(int32_t state) { return core_.setState(state); }
    void release() { core_.release(); }

private:
    GameCore core_;
};

struct GameCoreFixture {
    GameFolder folder;
    platform::FakeClock clock{1'000'000};
    platform::FakeRegistry registry;
    platform::FakeMessageBox messageBox;
    std::vector<platform::WindowEvent> startEvents;
    platform::FakeWindowSystem* windows = nullptr;
    // The input devices: none unless the test adds them.
    platform::FakeInputSystem inputs;
    bool noDisplay = false;
    // The lines the game told on the terminal.
    std::vector<std::string> told;
    // The graphics layer on the game's window, while it is open; the probe
    // opened before the window is dropped once the device exists.
    platform::NullSystem* windowGfx = nullptr;
    // Scripts each layer as it is opened (`window` for the window's).
    std::function<void(platform::NullSystem& system, bool window)> prepareGfx;
    std::unique_ptr<TestGame> core;
    // Changes the environment before the game is made (real backends...).
    std::function<void(GameEnvironment&)> adjustEnvironment;

    GameEnvironment environment()
    {
        GameEnvironment environment;
        environment.clock = &clock;
        environment.registry = &registry;
        environment.messageBox = &messageBox;
        environment.paths.executablePath = folder.executable();
        environment.paths.applicationData = folder.userData();
        environment.instanceLockFolder = folder.lockFolder();
        environment.buildStamp = "Mon Dec 14 10:00:00 2026";
        environment.tellUser = [this](const std::string& line) { told.push_back(line); };
        environment.openInputSystem = inputs.opener();
        environment.openAudioDevice = platform::createNullAudioDevice;
        environment.openWindowSystem = [this]() -> std::unique_ptr<platform::WindowSystem> {
            if (noDisplay)
                return nullptr;
            auto system = std::make_unique<platform::FakeWindowSystem>();
            for (const auto& event : startEvents)
                system->queueEvent(event);
            windows = system.get();
            return system;
        };
        environment.openGfxSystem = [this](platform::Window* window) -> std::unique_ptr<platform::GfxSystem> {
            auto system = std::make_unique<platform::NullSystem>();
            if (window)
                windowGfx = system.get();
            if (prepareGfx)
                prepareGfx(*system, window != nullptr);
            return system;
        };
        return environment;
    }

    TestGame& make()
    {
        folder.dir.write("run/.keep", "");
        GameEnvironment chosen = environment();
        if (adjustEnvironment)
            adjustEnvironment(chosen);
        core = std::make_unique<TestGame>(std::move(chosen));
        return *core;
    }

    // Makes the game (its folder built, with a script whose event "enter"
    // loads a scene, such as HARBOUR_ON_ENTER), runs its system and engine
    // stages and sends it "enter": the scene it made current, null when a
    // stage failed or no scene was loaded.
    Scene* makeAndEnter()
    {
        TestGame& game = make();
        if (!game.initSystem() || !game.initEngine())
            return nullptr;
        game.scriptEngine().queueEvent(ScriptEvent("enter"));
        game.scriptEngine().dispatchEvents();
        return game.commands().currentScene();
    }

    // Every record's text, in order.
    std::vector<std::string> logTexts() const
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < core->log().recordCount(); ++i)
            texts.push_back(core->log().record(i).text);
        return texts;
    }
    bool logged(const std::string& text) const
    {
        for (const std::string& line : logTexts())
            if (line == text)
                return true;
        return false;
    }
    int countLogged(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : logTexts())
            count += line == text ? 1 : 0;
        return count;
    }
};

// A test on a game that has loaded the scene "harbour".
struct HarbourGameTest : ::testing::Test {
    GameCoreFixture game;
    TestGame* app = nullptr;
    Scene* scene = nullptr;

    void SetUp() override
    {
        game.folder.script("main.lua", HARBOUR_ON_ENTER);
        ASSERT_TRUE(game.folder.build());
        scene = game.makeAndEnter();
        app = game.core.get();
        ASSERT_NE(scene, nullptr) << game.logTexts().back();
    }
};

} // namespace kv::test
