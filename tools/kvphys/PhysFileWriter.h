// Writes physics model descriptions: the header file (.fh4: actors and
// joints) and the data file (.fx4: each actor's geometry) from fields. Every
// magic, kind, count and length is written as given, so tests and fuzz seeds
// can make damaged files as easily as sound ones; a count or length left
// unset is the one the lists and names give.
#pragma once

#include "character/PhysicsDescriptionJoint.h"
#include "character/PhysicsDescriptionRigit.h"
#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"

#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {
class DataStream;
}

namespace kv::tools {

struct PhysActorFields {
    uint32_t magic = KvPhysicsRigit::MAGIC;
    int32_t kind = KvPhysicsRigit::RIGIT_BOX;
    uint32_t flags = 0;
    std::string name;
    std::optional<int32_t> nameLength;
    std::string bone;
    std::vector<std::string> materials;
    std::optional<int32_t> materialCount;
    PoseMatrix rigit2parent;
    PoseMatrix secondPose;
    int32_t collisionGroup = KvPhysicsRigit::DEFAULT_COLLISION_GROUP;
    float mass = 1.0f;
    std::array<uint32_t, 3> engineValues {};
    // The kind's own floats as stored: a box's size x, y, z; a capsule's
    // height, then radius; a sphere's radius. Empty: the kind's count of zeros.
    std::vector<float> kindData;

    // The data file.
    std::vector<Vector3> vertices;
    std::optional<int32_t> vertexCount;
    std::vector<PhysicsFaceBytes> faces;
    std::optional<int32_t> faceCount;
    // The cloth arrays are written when the cloth flag is set, unless
    // clothArrays says otherwise (0 never, 1 always).
    int32_t clothArrays = -1;
    std::vector<PhysicsClothPoseBytes> clothPoses;
    std::vector<Vector3> clothPoints;
};

struct PhysJointFields {
    uint32_t magic = KvPhysicsDataJoint::MAGIC;
    int32_t kind = KvPhysicsDataJoint::JOINT_FIXED;
    std::string name;
    std::optional<int32_t> nameLength;
    uint32_t flags = 0;
    PhysicsJointActor actors[2];
    float maxForce = 0.0f;
    float maxTorque = 0.0f;
};

struct PhysModelFields {
    std::vector<PhysActorFields> actors;
    std::optional<int32_t> actorCount;
    std::vector<PhysJointFields> joints;
    std::optional<int32_t> jointCount;
};

// Bytes written, or negative on a failed write.
[[nodiscard]] int32_t writePhysHeader(DataStream& stream, const PhysModelFields& model);
[[nodiscard]] int32_t writePhysData(DataStream& stream, const PhysModelFields& model);

// The description of a text list of actors and joints (kvphys --help tells
// the form); false, with the line and the problem in error, when a line is
// wrong.
[[nodiscard]] bool parsePhysSource(const std::string& text, PhysModelFields& model, std::string& error);

} // namespace kv::tools

namespace kv::tools {

// NAME.fh4 and NAME.fx4 from the fields; false with the reason in error.
[[nodiscard]] bool writePhysFiles(const PhysModelFields& model, const std::string& name, std::string& error);
// The engine's XML export of NAME.fh4 (with NAME.fx4 when it is there); ""
// with the reason in error when the files do not read.
std::string dumpPhysFiles(const std::string& name, std::string& error);

} // namespace kv::tools
