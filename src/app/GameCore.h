// The one application object: it runs the process on the game's parts
// (GameParts), start-up, the game and the release, and keeps the start-up
// report and what the terminal was told.
#pragma once

#include "app/GameState.h"
#include "app/StartupReport.h"

#include <cstdint>
#include <string>

namespace kv {

class GameParts;
struct GameEnvironment;

class GameCore final {
public:
    static constexpr const char* INSTANCE_NAME = "zp6 game instance";

    explicit GameCore(GameParts& parts);
    ~GameCore();
    GameCore(const GameCore&) = delete;
    GameCore& operator=(const GameCore&) = delete;

    // The whole life of the process; the process exit code.
    int32_t run();
    // The stages of run(), in their order; startPaths is the first step of
    // initSystem.
    [[nodiscard]] bool startPaths();
    [[nodiscard]] bool initSystem();
    [[nodiscard]] bool initEngine();
    // The settings readers of every component, in their fixed order.
    void readSettings();
    // True while the stored state is below GAME_EXIT_ERROR.
    bool setState(int32_t state);
    void release();

private:
    void logBuildHeader();
    void readDebugFlags();
    void readLanguage();
    // Path slot 4 from system.SF_ui_title; the user folder follows.
    void setGameTitle();
    bool runGuarded(const char* stage, bool (GameCore::*operation)());
    void releaseGuarded();
    // The failed start-up step's line for the terminal (GameEnvironment::tellUser).
    void tellStartupFailure();
    // One line on the terminal; a run that told one ends without the count of its errors.
    void tell(const std::string& line);
    // The executable's file name, "game" when it is not known.
    std::string programName() const;

    GameParts& parts_;
    GameProcessState& state_;
    const GameEnvironment& environment_;
    StartupReport startup_;
    bool toldUser_ = false;
};

} // namespace kv
