// The trigger that binds itself to a physics trigger of its scene's physics
// scene. The engine has no physics scene, so every construction reports it
// missing and the trigger stays unbound: enabling it fails, and nothing
// ever enters or leaves it.
//
// Saved body, little-endian: uint32 physics trigger link, uint8 enabled,
// pose (12 floats), size (3 floats), int32 count, uint8 name length (at most
// 127) and the name without a terminator. Any enabled byte but 0 reads as on.
#pragma once

#include "core/object/GameObjectLink.h"
#include "scene/trigger/Trigger.h"

#include <memory>

namespace kv {

class TriggerStatic final : public Trigger {
public:
    static constexpr int32_t KIND = 0;
    // The body without the name.
    static constexpr int32_t FIXED_RECORD_SIZE = 4 + 1 + 48 + 12 + 4 + 1;
    static constexpr const char* LOADING_NAME = "load";

    // A null name is the loader's trigger, named "load" until its body is read.
    TriggerStatic(Scene* scene, const Vector3& size, const PoseMatrix& pose, const char* name,
        const std::string& objectName = {});
    // Lets a bound physics trigger go first.
    ~TriggerStatic() override;

    // The object the saved-game loader fills with read: named "load", zero
    // placement and size. `objectName` keeps the saved object's name.
    static std::unique_ptr<TriggerStatic> create(Scene* scene, const std::string& objectName = {});

    bool push() override { return true; }
    bool pop(bool) override { return true; }
    int32_t triggerKind() const override { return KIND; }
    // Nothing changes for the state it has (false); switching on or off an
    // unbound trigger reports " Can't find assigned physics trigger object
    // for trigger [%s]" (false); a bound one cannot be switched on (no
    // physics scene to do it) and is switched off (true).
    bool enable(bool on) override;

    // Bytes moved, or the first negative result. A stored name longer than
    // 127 characters is refused (-1, logged) before it is read; the trigger
    // changes only when the whole body was read.
    [[nodiscard]] int32_t write(DataStream& out) const override;
    [[nodiscard]] int32_t read(DataStream& in) override;

    GameObjectLink physicsTrigger() const { return physicsTrigger_; }

private:
    // The bound physics trigger; null when the link does not resolve.
    GameObject* boundPhysicsTrigger() const;

    GameObjectLink physicsTrigger_;
};

} // namespace kv
