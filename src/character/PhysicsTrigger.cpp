/*
 * Keeps a saved trigger's two links, takes its name from the linked owner and tracks whether it is
 * pushed. push() and pop() must alternate, starting with push(); otherwise they log an error and
 * return false.
 */
#include "character/PhysicsTrigger.h"

#include "core/log/Logger.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {
namespace {

const std::string BROKEN = "Broken physic trigger";

} // namespace

const std::string& PhysicsTrigger::name() const
{
    const GameObject* owner = owner_.objectIn(table() ? table() : objectTable());
    // A link back to this trigger would make name() call itself without end, so it counts as
    // broken.
    if (!owner || owner == this)
        return BROKEN;
    shownName_ = owner->name();
    return shownName_;
}

bool PhysicsTrigger::push()
{
    if (pushed_)
        return logger().error("Can't push physics trigger [%s]: Already registered", name().c_str());
    pushed_ = true;
    return true;
}

bool PhysicsTrigger::pop()
{
    if (!pushed_)
        return logger().error("Can't pop physics trigger [%s]: Push first", name().c_str());
    pushed_ = false;
    return true;
}

int32_t PhysicsTrigger::write(DataStream& out) const
{
    FieldWriter fields(out);
    fields(owner_)(physicsScene_);
    return fields.result();
}

int32_t PhysicsTrigger::read(DataStream& in)
{
    FieldReader fields(in, "physics trigger");
    // Both links are read into locals first, so a failed read keeps the old ones.
    GameObjectLink owner;
    GameObjectLink scene;
    fields(owner)(scene);
    if (fields.failed())
        return fields.result();
    // The engine volume would be made again by the physics scene.
    owner_ = owner;
    physicsScene_ = scene;
    return fields.result();
}

} // namespace kv
