// The values the application object keeps about the process: its game state,
// camera mode, state flags and debug switches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kv {

enum GameState : int32_t {
    GAME_INIT = 0,
    GAME_INIT_RESOURCES = 1,
    GAME_LOOP = 2,
    GAME_LOADSF = 3,
    GAME_LOADFLASH = 4,
    GAME_LOADMODEL = 5,
    GAME_LOADSCENE = 6,
    GAME_LOADANIMATION = 7,
    GAME_COMPILE = 8,
    GAME_VALIDATE = 9,
    GAME_VALIDATE_ANIMATION = 10,
    GAME_COMPRESS_RESOURCE = 11,
    GAME_DECOMPRESS_RESOURCE = 12,
    GAME_EXIT = 13,
    // The normal end of the game.
    GAME_EXIT_ERROR = 14,
    // Failure; once entered never left.
    GAME_FAILED = 15,
};

enum GameCameraMode : int32_t {
    CAMERA_OBSERVER = 0,
    CAMERA_GAME = 1,
    CAMERA_DIALOG = 2,
    CAMERA_DIALOG_CURSOR = 3,
    CAMERA_FIXED = 4,
    CAMERA_MOVIE = 5,
    CAMERA_STILLFRAME = 6,
    CAMERA_EDITOR = 7,
    CAMERA_EDITOR_FLY = 8,
    CAMERA_2D = 9,
    CAMERA_3D = 10,
    CAMERA_GTA = 11,
    CAMERA_PLAYER = 12,
};

// GameProcessState::stateFlags
enum GameStateFlag : uint32_t {
    STATE_ENGINE_STARTED = 0x2,
    STATE_WINDOW_PAUSE = 0x4,
    STATE_PLAYER_CAMERA = 0x10,
    STATE_CAMERA_FOLLOWS_POINTER = 0x20,
    STATE_CAMERA_POINTER_CONTROL = 0x40,
    STATE_SILENT_RELEASE_REPORTS = 0x80000000,
};

// GameProcessState::debugFlags, read from the INI section "debug".
enum GameDebugFlag : uint32_t {
    DEBUG_RESOURCE_LOG = 0x1,
    DEBUG_SCRIPT_CALL = 0x2,
    DEBUG_QUEST_LOG = 0x4,
    DEBUG_SCRIPT_MSG = 0x8,
    DEBUG_CHARACTER_ANIMATOR_LOG = 0x10,
    DEBUG_INPUT_LOG = 0x20,
    DEBUG_TRIGGERS_LOG = 0x40,
    DEBUG_CAMERA_LOG = 0x80,
    DEBUG_ACTIONS_LOG = 0x100,
    DEBUG_CONTROLLER_LOG = 0x200,
    DEBUG_PHYSICS_LOG = 0x400,
    DEBUG_SOUND_LOG = 0x800,
    DEBUG_SCRIPT_DEBUG_MSG = 0x8000,
    DEBUG_SCRIPT_LOG_MSG = 0x10000,
    DEBUG_ANIMATION_EVENT = 0x100000,
};

// The exit codes of the process.
enum ProcessExitCode : int32_t {
    PROCESS_EXIT_GAME_ENDED = 0,
    PROCESS_EXIT_SYSTEM_FAILED = 1,
    PROCESS_EXIT_ENGINE_FAILED = 2,
};

// GameProcessState::exitCode while the pump runs.
enum GameExitCode : int32_t {
    EXIT_RUNNING = -1,
    EXIT_WINDOW_CLOSED = 1,
    EXIT_SCRIPT_QUIT = 2,
    // No video device could be made, not even with the safe settings.
    EXIT_DEVICE_FAILED = 3,
    // The renderer could not make its device objects in a frame.
    EXIT_RENDER_FAILED = 4,
};

// The process's exit code for how the pump ended: a game whose device could
// no longer be made, or whose renderer could not make its objects, did not
// end as a game.
constexpr int32_t processExitCodeOf(int32_t exitCode)
{
    const bool failed = exitCode == EXIT_DEVICE_FAILED || exitCode == EXIT_RENDER_FAILED;
    return failed ? PROCESS_EXIT_SYSTEM_FAILED : PROCESS_EXIT_GAME_ENDED;
}

// The camera mask holds at most this many characters.
inline constexpr size_t CAMERA_MASK_CAPACITY = 127;

// The process-wide state the application keeps and its parts share.
struct GameProcessState {
    uint32_t debugFlags = 0;
    uint32_t stateFlags = 0;
    // EXIT_RUNNING until the pump is told to end, then why it ended.
    int32_t exitCode = EXIT_RUNNING;
    int32_t gameState = GAME_INIT;
    int32_t cameraMode = CAMERA_OBSERVER;
    std::string cameraMask = "auto";
    int32_t launchMode = 0;
    // The session's pause (while it loads, or at the scripts' request).
    bool gamePaused = false;
    std::array<float, 16> viewParameters{};
    // The fixed simulation step's rate (game/min_simulation_fps, at least 1).
    float minSimulationFps = 20.0f;
    // The user's cursor setting (settings/custom_cursor), which belongs to
    // the setup: 0 the hardware cursor, else the game's own.
    int32_t customCursor = 1;
};

} // namespace kv
