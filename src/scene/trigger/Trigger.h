// A trigger: a named box of a scene, placed by a pose and sized along the
// pose's axes, meant to notice objects entering and leaving it. Its object
// name is "<scene>.<trigger>"; messages name it by its trigger name. The
// detection belongs to a physics trigger bound to the box; without a
// physics scene none is ever bound, so a trigger is a named box for lookups.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/object/GameObject.h"

#include <cstdint>
#include <string>

namespace kv {

class Scene;

class Trigger : public GameObject {
public:
    // Trigger names keep at most 127 characters.
    static constexpr size_t MAX_TRIGGER_NAME = 127;

    int32_t type() const override { return OBJECT_TRIGGER; }
    int32_t subtype() const override { return triggerKind(); }
    const std::string& name() const override { return triggerName_; }
    // The owning scene's link; without a scene "Memory broken in GameObject
    // index access" is reported and the answer is 0.
    int32_t sceneIndex() const override;

    virtual bool push() = 0;
    virtual bool pop(bool unload) = 0;
    virtual bool release() { return true; }
    // The saved subtype, which the loader hands back to choose the class.
    virtual int32_t triggerKind() const = 0;
    // Switches detection on or off; true when it changed.
    virtual bool enable(bool on) = 0;

    bool enabled() const { return enabled_; }
    const PoseMatrix& pose() const { return pose_; }
    const Vector3& size() const { return size_; }
    int32_t count() const { return count_; }
    const std::string& triggerName() const { return triggerName_; }

protected:
    // `objectName` empty: "<scene>.<name>" (the scene's name empty without
    // a scene).
    Trigger(Scene* scene, const char* name, const PoseMatrix& pose, const Vector3& size,
        const std::string& objectName = {});

    bool enabled_ = false;
    PoseMatrix pose_;
    Vector3 size_;
    int32_t count_ = 0;
    std::string triggerName_;

private:
    bool hasScene_;
    int32_t sceneLink_;
};

} // namespace kv
