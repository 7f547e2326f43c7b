// One actor of a physics model description: a rigid body's shape, its place
// on the model, the bone it follows, its materials and, from the data file,
// its geometry. Six shape kinds; the description is kept for a physics
// engine, and without one nothing turns it into a body.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace kv {

class DataStream;
class FieldReader;
class XmlTag;

// A face of an actor's geometry, kept as the engine stores it.
struct PhysicsFaceBytes {
    std::array<uint8_t, 20> bytes {};
};
static_assert(sizeof(PhysicsFaceBytes) == 20 && std::is_standard_layout_v<PhysicsFaceBytes>);

// A pose of an actor's cloth, kept as the engine stores it.
struct PhysicsClothPoseBytes {
    std::array<uint8_t, 48> bytes {};
};
static_assert(sizeof(PhysicsClothPoseBytes) == 48 && std::is_standard_layout_v<PhysicsClothPoseBytes>);

void readFields(FieldReader& in, PhysicsFaceBytes& face);
void readFields(FieldReader& in, PhysicsClothPoseBytes& pose);

class KvPhysicsRigit {
public:
    enum Kind : int32_t {
        RIGIT_BOX,
        RIGIT_CAPSULE,
        RIGIT_SPHERE,
        RIGIT_CONVEX,
        RIGIT_MESH,
        RIGIT_CLOTH,
        RIGIT_INVALID
    };
    enum Flag : uint32_t {
        RIGIT_FLAG_STATIC = 0x1,
        RIGIT_FLAG_TRIGGER = 0x2,
        RIGIT_FLAG_CONTROLLER = 0x4,
        RIGIT_FLAG_SWEPT = 0x8,
        RIGIT_FLAG_MODEL_LINK = 0x10,
        RIGIT_FLAG_MULTIMATERIAL = 0x20,
        RIGIT_FLAG_LOCK_PATHFIND = 0x40,
        RIGIT_FLAG_OVERWRITE_PATHFIND = 0x80,
        RIGIT_FLAG_CLOTH = 0x100
    };
    static constexpr int32_t FLAG_COUNT = 9;
    static constexpr int32_t COLLISION_GROUP_COUNT = 7;
    static constexpr int32_t DEFAULT_COLLISION_GROUP = 4;    // "Dynamic"
    static constexpr uint32_t MAGIC = 0xF07729A9u;
    static constexpr size_t MAX_NAME = 127;

    virtual ~KvPhysicsRigit() = default;
    KvPhysicsRigit(const KvPhysicsRigit&) = delete;
    KvPhysicsRigit& operator=(const KvPhysicsRigit&) = delete;

    // An empty description of the kind; null, with " Invalid physics rigit
    // type %i." logged, for a number that names no kind.
    static std::unique_ptr<KvPhysicsRigit> create(int32_t kind);

    virtual int32_t type() const { return RIGIT_INVALID; }
    // The kind's dimensions as three floats (box: size y, 0, 0; capsule:
    // height, radius and the placement's y; the others 0).
    virtual float dimension0() const { return 0.0f; }
    virtual float dimension1() const { return 0.0f; }
    virtual float dimension2() const { return 0.0f; }
    // The kind's own fields of the header file; bytes read or negative.
    [[nodiscard]] virtual int32_t readKindData(FieldReader& in);

    // The geometry of the data file (the cloth arrays only with the cloth
    // flag); each array replaces the one held. Bytes read or negative.
    [[nodiscard]] int32_t readData(DataStream& stream);
    // The description as an element "rigit" under parent.
    void exportXml(XmlTag& parent) const;

    static const char* kindName(int32_t kind);
    static const char* flagName(int32_t bit);
    static const char* collisionGroupName(int32_t group);

    uint32_t flags = 0;
    std::string name;
    std::string bone;
    std::vector<std::string> materials;
    std::vector<Vector3> vertices;
    std::vector<PhysicsFaceBytes> faces;
    std::vector<PhysicsClothPoseBytes> clothPoses;
    std::vector<Vector3> clothPoints;
    PoseMatrix rigit2parent;
    PoseMatrix secondPose;
    int32_t collisionGroup = DEFAULT_COLLISION_GROUP;
    float mass = 0.0f;
    std::array<uint32_t, 3> engineValues {};

protected:
    KvPhysicsRigit() = default;
    virtual void exportKind(XmlTag& tag) const { (void)tag; }
};

class KvPhysicsRigit_BOX final : public KvPhysicsRigit {
public:
    int32_t type() const override { return RIGIT_BOX; }
    float dimension0() const override { return size.y; }
    [[nodiscard]] int32_t readKindData(FieldReader& in) override;

    Vector3 size;

private:
    void exportKind(XmlTag& tag) const override;
};

class KvPhysicsRigit_CAPSULE final : public KvPhysicsRigit {
public:
    int32_t type() const override { return RIGIT_CAPSULE; }
    float dimension0() const override { return height; }
    float dimension1() const override { return radius; }
    float dimension2() const override { return rigit2parent.origin.y; }
    // Height first, then radius.
    [[nodiscard]] int32_t readKindData(FieldReader& in) override;

    float height = 0.0f;
    float radius = 0.0f;

private:
    void exportKind(XmlTag& tag) const override;
};

class KvPhysicsRigit_SPHERE final : public KvPhysicsRigit {
public:
    int32_t type() const override { return RIGIT_SPHERE; }
    [[nodiscard]] int32_t readKindData(FieldReader& in) override;

    float radius = 0.0f;

private:
    void exportKind(XmlTag& tag) const override;
};

class KvPhysicsRigit_CONVEX final : public KvPhysicsRigit {
public:
    int32_t type() const override { return RIGIT_CONVEX; }
};

class KvPhysicsRigit_MESH final : public KvPhysicsRigit {
public:
    int32_t type() const override { return RIGIT_MESH; }
};

class KvPhysicsRigit_CLOTH final : public KvPhysicsRigit {
public:
    int32_t type() const override { return RIGIT_CLOTH; }
};

} // namespace kv
