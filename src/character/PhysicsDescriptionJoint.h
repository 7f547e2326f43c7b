// One joint of a physics model description: two actors of the description,
// each with an anchor, a normal and an axis, and the forces that break it.
// Nine kinds; the kinds whose own data a file cannot hold fail to read.
#pragma once

#include "core/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace kv {

class FieldReader;
class XmlTag;

struct PhysicsJointActor {
    int32_t actor = 0;    // index into the description's actors
    Vector3 anchor;
    Vector3 normal;
    Vector3 axis;
};
static_assert(sizeof(PhysicsJointActor) == 40 && std::is_standard_layout_v<PhysicsJointActor>);

void readFields(FieldReader& in, PhysicsJointActor& actor);

class KvPhysicsDataJoint {
public:
    enum Kind : int32_t {
        JOINT_SPHERICAL,
        JOINT_REVOLUTE,
        JOINT_PRISMATIC,
        JOINT_CYLINDRICAL,
        JOINT_FIXED,
        JOINT_DISTANCE,
        JOINT_POINT_PLANE,
        JOINT_POINT_LINE,
        JOINT_PULLEY,
        JOINT_KIND_COUNT
    };
    enum Flag : uint32_t {
        JOINT_FLAG_LIMIT = 0x1,
        JOINT_FLAG_SPRING = 0x2,
        JOINT_FLAG_MOTOR = 0x4,
        JOINT_FLAG_TWIST_LIMIT = 0x8,
        JOINT_FLAG_SWING_LIMIT = 0x10,
        JOINT_FLAG_TWIST_SPRING = 0x20,
        JOINT_FLAG_SWING_SPRING = 0x40,
        JOINT_FLAG_BREAKABLE = 0x80,
        JOINT_FLAG_COLLISION = 0x100,
        JOINT_FLAG_PROJECTION = 0x200,
        JOINT_FLAG_MIN_DISTANCE = 0x400,
        JOINT_FLAG_MAX_DISTANCE = 0x800
    };
    static constexpr int32_t FLAG_COUNT = 12;
    static constexpr uint32_t MAGIC = 0x00AF8111u;

    explicit KvPhysicsDataJoint(Kind kind) : kind_(kind) {}

    // An empty joint of the kind; null, with " Invalid physics joint type
    // %i." logged, for a number that names no kind.
    static std::unique_ptr<KvPhysicsDataJoint> create(int32_t kind);

    int32_t type() const { return kind_; }
    // The kind's own data of the header file: none for the kinds a file can
    // hold (0 bytes), a failure (-1) for spherical, revolute, distance and
    // pulley joints, whose data no file carries.
    [[nodiscard]] int32_t readKindData(FieldReader& in) const;
    // The joint as an element "joint" under parent.
    void exportXml(XmlTag& parent) const;

    static const char* kindName(int32_t kind);
    static const char* flagName(int32_t bit);

    std::string name;
    uint32_t flags = 0;
    PhysicsJointActor actors[2];
    float maxForce = 0.0f;
    float maxTorque = 0.0f;

private:
    Kind kind_;
};

} // namespace kv
