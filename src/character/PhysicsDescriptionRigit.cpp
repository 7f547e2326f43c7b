/*
 * Creates the actor description that fits a kind number and fills it from streams. The work is
 * split: readKindData takes the few fields special to a shape, through a virtual call, while
 * readData takes the geometry common to all kinds. Both report bytes read, or a failure, through
 * the FieldReader's result. The name tables turn kinds, flag bits and collision groups into text.
 */
#include "character/PhysicsDescriptionRigit.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"

namespace kv {

// The count must equal the size of the array in PhysicsFaceBytes, which is filled raw.
void readFields(FieldReader& in, PhysicsFaceBytes& face) { in.bytes(face.bytes.data(), 20); }
void readFields(FieldReader& in, PhysicsClothPoseBytes& pose) { in.bytes(pose.bytes.data(), 48); }

std::unique_ptr<KvPhysicsRigit> KvPhysicsRigit::create(int32_t kind)
{
    switch (kind) {
    case RIGIT_BOX:
        return std::make_unique<KvPhysicsRigit_BOX>();
    case RIGIT_CAPSULE:
        return std::make_unique<KvPhysicsRigit_CAPSULE>();
    case RIGIT_SPHERE:
        return std::make_unique<KvPhysicsRigit_SPHERE>();
    case RIGIT_CONVEX:
        return std::make_unique<KvPhysicsRigit_CONVEX>();
    case RIGIT_MESH:
        return std::make_unique<KvPhysicsRigit_MESH>();
    case RIGIT_CLOTH:
        return std::make_unique<KvPhysicsRigit_CLOTH>();
    // RIGIT_INVALID lands here too, so it never yields an object.
    default:
        logger().error(" Invalid physics rigit type %i.", kind);
        return nullptr;
    }
}

int32_t KvPhysicsRigit::readKindData(FieldReader& in)
{
    (void)in;
    // Convex, mesh and cloth keep this version: they have no fields of their own, and 0 bytes is a
    // success.
    return 0;
}

int32_t KvPhysicsRigit::readData(DataStream& stream)
{
    FieldReader in(stream, "physics actor data");
    in.list(vertices, 12).list(faces, 20);
    // flags must already be set when this runs, since it decides whether the cloth arrays are
    // read. Without the flag, arrays held from before stay as they are.
    if ((flags & RIGIT_FLAG_CLOTH) != 0)
        in.list(clothPoses, 48).list(clothPoints, 12);
    return in.result();
}

int32_t KvPhysicsRigit_BOX::readKindData(FieldReader& in)
{
    // The reader's result is a running total, so the difference is this shape's share: 40 before
    // and 52 after returns 12. After a failure the result itself is passed on, as a difference
    // would hide it.
    const int32_t before = in.result();
    in(size);
    return in.failed() ? in.result() : in.result() - before;
}

int32_t KvPhysicsRigit_CAPSULE::readKindData(FieldReader& in)
{
    const int32_t before = in.result();
    in(height)(radius);
    return in.failed() ? in.result() : in.result() - before;
}

int32_t KvPhysicsRigit_SPHERE::readKindData(FieldReader& in)
{
    const int32_t before = in.result();
    in(radius);
    return in.failed() ? in.result() : in.result() - before;
}

const char* KvPhysicsRigit::kindName(int32_t kind)
{
    static constexpr const char* NAMES[] = {"box", "capsule", "sphere", "convex", "mesh", "cloth"};
    // RIGIT_INVALID is 6, the number of names, so it serves as the upper bound.
    return kind >= 0 && kind < RIGIT_INVALID ? NAMES[kind] : "invalid";
}

const char* KvPhysicsRigit::flagName(int32_t bit)
{
    static constexpr const char* NAMES[FLAG_COUNT] = {"static",        "trigger",       "controller",
                                                      "swept",         "modelLink",     "multimaterial",
                                                      "lock-pathfind", "overwrite-pathfind", "cloth"};
    // Takes a bit number: bit 8 is the flag 0x100, "cloth".
    return bit >= 0 && bit < FLAG_COUNT ? NAMES[bit] : "";
}

const char* KvPhysicsRigit::collisionGroupName(int32_t group)
{
    static constexpr const char* NAMES[COLLISION_GROUP_COUNT] = {
        "Static", "Static invisible", "Main character", "NPC", "Dynamic", "Dynamic invisible", "Trigger"};
    return group >= 0 && group < COLLISION_GROUP_COUNT ? NAMES[group] : "";
}

} // namespace kv
