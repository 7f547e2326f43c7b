// Stand-in until the scene subsystem is built: a named camera of a scene.
// Its render camera is fixed; restarting it clears what it played, its
// blender keeps the last command list played, and its cursor record rests
// on the scene's first object from its first update after a restart (there
// is no picking yet), which raises the world's onActionOver: the object's
// first action, the current screen's first layer, and the cursor counts as
// inside the current area while it rests on something.
#pragma once

#include "render/pass/RenderScene.h"
#include "scene/CameraCommands.h"
#include "scene/CameraCoreRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class CurrentTime;
class DataStream;
class SceneEvents;

// What lies under the cursor, as the camera records it.
struct CursorRecord {
    // The object's name; "" for none.
    std::string object;
    // The number of the object's action (the high byte of the recorded link).
    int32_t action = 0;
    // The index of the layer in the current actions screen; -1 for none.
    int32_t layer = -1;
    // The flags of the camera's current area record.
    uint32_t areaFlags = 0;

    // Area flag: the cursor is in the area.
    static constexpr uint32_t AREA_CURSOR_INSIDE = 0x2000;
};

class SceneCamera {
public:
    SceneCamera(std::string name, const RenderCamera& camera) : name_(std::move(name)), camera_(camera) {}

    const std::string& name() const { return name_; }
    const RenderCamera& camera() const { return camera_; }
    // Moves the render camera (the mirror pass reflects it and puts it back;
    // the cameras driven by input place it each frame).
    void setPose(const PoseMatrix& pose);
    int32_t kind() const { return camera_.kind; }
    // A world point in the camera's view space (the camera looks along
    // minus z).
    Vector3 toViewSpace(const Vector3& point) const;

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

    // Moves the cursor record to `underCursor` and raises onActionOut and
    // onActionOver as its object changes, onActionLayerOut and
    // onActionLayerOver as its layer does.
    void update(const CursorRecord& underCursor, SceneEvents* events);
    const CursorRecord& cursor() const { return cursor_; }

    // The camera's saved record: its name, pose, matrices, effect and kind,
    // and a new camera's values for the parts it does not have yet.
    CameraCoreRecord record() const;
    // Takes the name, pose, matrices (the projection stays), effect and kind
    // of a saved record.
    void restore(const CameraCoreRecord& record);
    [[nodiscard]] int32_t write(DataStream& stream) const { return record().write(stream); }
    // The camera changes only when the whole record was read.
    [[nodiscard]] int32_t read(DataStream& stream);
    const std::string& cursorObject() const { return cursor_.object; }

private:
    std::string name_;
    RenderCamera camera_;
    int32_t restarts_ = 0;
    std::string effect_ = "none";
    std::vector<CameraCommand> playing_;
    CursorRecord cursor_;
};

} // namespace kv
