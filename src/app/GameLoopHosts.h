// What the main loop and the main window ask of the game: whether the pump
// ends, the pauses, the frame's camera mode, the current scene's update and
// its camera placed from input; the window's activation, its close button,
// the end of the pump and the script events it adds.
#pragma once

#include "app/ThisMainLoop.h"
#include "app/ThisMainWindow.h"

namespace kv {

class GameCommands;
class GameProcessControl;
class SaveGame;
class ScriptEngine;

class GameMainLoopHost final : public MainLoopHost {
public:
    GameMainLoopHost(GameProcessControl& process, GameCommands& commands, SaveGame& session)
        : process_(process), commands_(commands), session_(session)
    {
    }

    bool exitRequested() const override;
    bool gamePaused() const override;
    int32_t frameCameraMode() const override;
    float minSimulationFps() const override;
    void updateCurrentSceneTimers(const CurrentTime& time) override;
    void randomizeCurrentSceneNpcs(const CurrentTime& time) override;
    void updateCurrentScene(const CurrentTime& time) override;
    void simulateCurrentScene(const CurrentTime& step) override;

private:
    GameProcessControl& process_;
    GameCommands& commands_;
    SaveGame& session_;
};

class GameWindowHost final : public MainWindowHost {
public:
    GameWindowHost(GameProcessControl& process, ScriptEngine& scripts) : process_(process), scripts_(scripts) {}

    void pauseForWindow(bool paused) override;
    void resumeFromCloseButton() override;
    void requestExit(int32_t code) override;
    // Logs "<source>: Add script event <call text>" and queues the event.
    bool addScriptEvent(ScriptEvent& event, const char* source) override;

private:
    GameProcessControl& process_;
    ScriptEngine& scripts_;
};

} // namespace kv
