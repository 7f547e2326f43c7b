// What input needs of the game around it: the camera mode, the current scene's
// camera and main character, the key routing of the text box, Alt+Enter and
// the 2D layer, the main window (the system cursor) and the renderer's display
// mode and cursor picture. The application implements it; tests record.
#pragma once

#include "platform/window/WindowSystem.h"

#include <cstdint>
#include <string>

namespace kv {

class CurrentTime;
class InputModelController;
struct PoseMatrix;
struct Vector3;

enum class MainCharacterLink : uint8_t {
    NONE,     // no scene, or the scene has no main character
    DEAD,     // the scene names a main character whose object is gone
    RESOLVED, // the main character exists
};

class InputHost {
public:
    // 12 (Player) while the player-camera flag is set, else the game's mode.
    virtual int32_t effectiveCameraMode() const = 0;
    virtual bool hasScene() const = 0;
    // A saved game is being read.
    virtual bool loading() const = 0;
    // The current scene's current camera's pose; false when there is none.
    virtual bool currentCameraPose(PoseMatrix& pose) = 0;
    // The main character's controller; null when there is none (without a
    // scene this logs that a scene must be loaded first).
    virtual InputModelController* mainController() = 0;
    // The main character and, when it resolves, the origin of its facing pose
    // and its controller (null for a model without one).
    virtual MainCharacterLink mainCharacter(Vector3& facingOrigin) = 0;
    // The engine's key routing (text box, Alt+Enter, the 2D layer); true when
    // the key was taken.
    virtual bool dispatchKey(int32_t code, bool down) = 0;
    // Queues a script event text for the next dispatch; an empty one is ignored.
    virtual void postEventText(const std::string& text) = 0;
    // Calls a script function by name at once.
    virtual void runScript(const char* function) = 0;
    // What the current scene's camera drives: its mode, or the pointer route
    // of the effective camera mode for a camera of the mode's kind; -1 with
    // no scene, no camera, or while a saved game loads.
    virtual int32_t cameraRoute() = 0;

    // The main window; null before it exists.
    virtual platform::Window* window() = 0;
    virtual bool fullScreen() const = 0;
    // The renderer's current display mode.
    virtual platform::ScreenSize displayMode() const = 0;
    // The hardware cursor: built from a picture, refreshed after every read.
    virtual void createCursor(const std::string& name) = 0;
    virtual void updateCursor() = 0;
    virtual void showCursor(bool show) = 0;

    // The frame's clocks read now (no delta override).
    virtual CurrentTime now() const = 0;
    virtual void sleepMilliseconds(int32_t milliseconds) = 0;
    // The resource_log debug flag.
    virtual bool resourceLog() const = 0;

protected:
    ~InputHost() = default;
};

} // namespace kv
