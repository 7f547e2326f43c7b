/*
 * Implements a box trigger whose detection would come from a linked physics trigger. Construction
 * leaves that link empty and only read can fill it, so enable looks the link up afresh before it
 * changes anything. write and read use the same field order and must be changed together.
 */
#include "scene/trigger/TriggerStatic.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

#include <cstring>

namespace kv {
namespace {

constexpr const char* NO_PHYSICS_SCENE = " Cannot create static trigger [%s]: physics scene not found";

} // namespace

TriggerStatic::TriggerStatic(Scene* scene, const Vector3& size, const PoseMatrix& pose, const char* name,
    const std::string& objectName)
    : Trigger(scene, name ? name : LOADING_NAME, pose, size, objectName)
{
    // The engine makes no physics scene, so there is nothing to bind the box
    // to; the trigger is made all the same.
    logger().error(NO_PHYSICS_SCENE, triggerName_.c_str());
}

TriggerStatic::~TriggerStatic()
{
    // A bound physics trigger would go with its physics scene, which never
    // exists; the link is dropped.
    if (boundPhysicsTrigger())
        logger().error(NO_PHYSICS_SCENE, triggerName_.c_str());
    physicsTrigger_ = 0u;
}

std::unique_ptr<TriggerStatic> TriggerStatic::create(Scene* scene, const std::string& objectName)
{
    // The null name selects LOADING_NAME; read later replaces the trigger name but leaves the
    // object name as given here.
    return std::make_unique<TriggerStatic>(scene, Vector3{}, PoseMatrix{Matrix3{}, Vector3{}}, nullptr, objectName);
}

GameObject* TriggerStatic::boundPhysicsTrigger() const
{
    // Without an object table no link can be resolved, so the trigger counts as unbound. The type
    // test below also rejects a link that leads to another kind of object.
    if (physicsTrigger_.word() == 0 || !table())
        return nullptr;
    GameObject* object = physicsTrigger_.resolveIn(table());
    return object && object->type() == OBJECT_PHYSICS_TRIGGER ? object : nullptr;
}

bool TriggerStatic::enable(bool on)
{
    // This test comes before the lookup, so asking for the current state is silent even when
    // unbound.
    if (on == enabled_)
        return false;
    if (!boundPhysicsTrigger())
        return logger().error(" Can't find assigned physics trigger object for trigger [%s]", triggerName_.c_str());
    if (on)
        return false;
    // Reached only for a bound trigger that was on, for example after reading a record with
    // enabled 1.
    enabled_ = false;
    return true;
}

int32_t TriggerStatic::write(DataStream& out) const
{
    FieldWriter fields(out);
    // The constructor and read both limit the name to 127, so the length fits one byte. "gate"
    // gives 70 fixed bytes plus 4.
    const auto length = static_cast<uint8_t>(triggerName_.size());
    fields(physicsTrigger_)(static_cast<uint8_t>(enabled_ ? 1 : 0))(pose_)(size_)(count_)(length);
    fields.bytes(triggerName_.data(), length);
    return fields.result();
}

int32_t TriggerStatic::read(DataStream& in)
{
    FieldReader fields(in, "static trigger");
    // Everything is read into locals first, so a failure at any point leaves the trigger as it
    // was.
    GameObjectLink physics;
    uint8_t enabled = 0;
    PoseMatrix pose;
    Vector3 size;
    int32_t count = 0;
    uint8_t length = 0;
    fields(physics)(enabled)(pose)(size)(count)(length);
    if (fields.failed())
        return fields.result();
    // Must come before the name is read: the length byte can hold up to 255, but the buffer has
    // room for 127 characters and a terminator.
    if (length > MAX_TRIGGER_NAME) {
        logger().error("Can't read static trigger: name of %u characters (at most %u)", static_cast<unsigned>(length),
            static_cast<unsigned>(MAX_TRIGGER_NAME));
        return -1;
    }
    char name[MAX_TRIGGER_NAME + 1] = {};
    fields.bytes(name, length);
    if (fields.failed())
        return fields.result();
    physicsTrigger_ = physics;
    enabled_ = enabled != 0;
    pose_ = pose;
    size_ = size;
    count_ = count;
    triggerName_.assign(name, length);
    return fields.result();
}

} // namespace kv
