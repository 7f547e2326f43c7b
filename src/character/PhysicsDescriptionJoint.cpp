/*
 * Creates joints from a kind number, reads the fields of a joint's actor and names kinds and
 * flags. The kind chosen in create later decides whether readKindData accepts the joint.
 */
#include "character/PhysicsDescriptionJoint.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"

namespace kv {

// The order of the calls is the order of the fields in the stream.
void readFields(FieldReader& in, PhysicsJointActor& actor) { in(actor.actor)(actor.anchor)(actor.normal)(actor.axis); }

std::unique_ptr<KvPhysicsDataJoint> KvPhysicsDataJoint::create(int32_t kind)
{
    // Checked before the cast, so a joint made here always holds a named kind.
    if (kind < 0 || kind >= JOINT_KIND_COUNT) {
        logger().error(" Invalid physics joint type %i.", kind);
        return nullptr;
    }
    return std::make_unique<KvPhysicsDataJoint>(static_cast<Kind>(kind));
}

int32_t KvPhysicsDataJoint::readKindData(FieldReader& in) const
{
    (void)in;
    switch (kind_) {
    case JOINT_SPHERICAL:
    case JOINT_REVOLUTE:
    case JOINT_DISTANCE:
    case JOINT_PULLEY:
        return -1;
    default:
        return 0;
    }
}

const char* KvPhysicsDataJoint::kindName(int32_t kind)
{
    // Indexed by Kind, so the names must follow the enum's order.
    static constexpr const char* NAMES[JOINT_KIND_COUNT] = {
        "Spherical", "Revolute", "Prismatic", "Cylindrical", "Fixed", "Distance", "Point on plane", "Point on line",
        "Pulley"};
    return kind >= 0 && kind < JOINT_KIND_COUNT ? NAMES[kind] : "invalid";
}

const char* KvPhysicsDataJoint::flagName(int32_t bit)
{
    // Indexed by bit number, not by mask: bit 7 is the flag 0x80, "breakable".
    static constexpr const char* NAMES[FLAG_COUNT] = {
        "limit enabled",         "spring enabled",       "motor enabled",    "twist limit enabled",
        "swing limit enabled",   "twist spring enabled", "swing spring enabled", "breakable",
        "collision enable",      "projection enable",    "min distance enable",  "max distance enable"};
    return bit >= 0 && bit < FLAG_COUNT ? NAMES[bit] : "";
}

} // namespace kv
