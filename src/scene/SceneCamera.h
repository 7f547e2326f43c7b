// Stand-in until the scene subsystem is built: a named camera of a scene.
// Its render camera is fixed; restarting it clears what it played, its
// blender keeps the last command list played, and its cursor record rests
// on the scene's first object from its first update after a restart (there
// is no picking yet), which raises the world's onActionOver.
#pragma once

#include "render/RenderScene.h"
#include "scene/CameraCommands.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class CurrentTime;
class SceneEvents;

class SceneCamera {
public:
    SceneCamera(std::string name, const RenderCamera& camera) : name_(std::move(name)), camera_(camera) {}

    const std::string& name() const { return name_; }
    const RenderCamera& camera() const { return camera_; }
    int32_t kind() const { return camera_.kind; }
    // Puts the camera at a pose (the cameras driven by input give it one each
    // frame); the view follows, the projection stays.
    void setPose(const PoseMatrix& pose);

    // Clears the played commands and the cursor record.
    void restart(bool full, const CurrentTime& time);
    int32_t restartCount() const { return restarts_; }
    // "none" and "crazy"; another name logs "Can't set effect: invalid name:
    // possible names is [%s]".
    [[nodiscard]] bool setEffect(const std::string& effect);
    const std::string& effect() const { return effect_; }
    // The blender starts the list; false for an empty one.
    [[nodiscard]] bool play(std::vector<CameraCommand> commands);
    const std::vector<CameraCommand>& playing() const { return playing_; }

    // Moves the cursor record to `underCursor` ("" for nothing) and raises
    // onActionOut and onActionOver as it changes.
    void update(const std::string& underCursor, SceneEvents* events);
    const std::string& cursorObject() const { return cursorObject_; }

private:
    std::string name_;
    RenderCamera camera_;
    int32_t restarts_ = 0;
    std::string effect_ = "none";
    std::vector<CameraCommand> playing_;
    std::string cursorObject_;
};

} // namespace kv
