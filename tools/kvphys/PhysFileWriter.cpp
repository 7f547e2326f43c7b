/*
 * Writes a physics model description as two byte streams, one with the actors and joints and one
 * with the geometry. Counts and lengths come from the optional fields when set and from the lists
 * otherwise, but the items written follow the lists, so a false count changes only the count
 * itself. The geometry stream carries no names or actor numbers: the order of the actors alone
 * ties it to the header, so both calls need the same model. FieldWriter gathers the outcome, which
 * is returned once at the end.
 */
#include "kvphys/PhysFileWriter.h"

#include "core/math/MathFields.h"
#include "core/stream/FieldWriter.h"

namespace kv::tools {

namespace {

// Asks whether a value was set, not whether it is nonzero, so a given 0 is written as 0. With 3
// actors and an actorCount of 5, the stream says 5 and 3 actors follow.
int32_t given(const std::optional<int32_t>& value, size_t natural)
{
    return value ? *value : static_cast<int32_t>(natural);
}

// `Length` sets the width of the length prefix: one byte for names and bones, two for materials.
// The text follows in full and without a terminator, whatever length is given: "box" with a length
// of 9 writes the byte 9, then three letters.
template <typename Length>
void writeName(FieldWriter& out, const std::string& text, const std::optional<int32_t>& length)
{
    out(static_cast<Length>(given(length, text.size())));
    out.bytes(text.data(), static_cast<int32_t>(text.size()));
}

int32_t kindFloatCount(int32_t kind)
{
    switch (kind) {
    case KvPhysicsRigit::RIGIT_BOX:
        return 3;
    case KvPhysicsRigit::RIGIT_CAPSULE:
        return 2;
    case KvPhysicsRigit::RIGIT_SPHERE:
        return 1;
    default:
        return 0;
    }
}

void writeActor(FieldWriter& out, const PhysActorFields& actor)
{
    // The order of the writes from here on is the layout of the file, so fields can't be moved for
    // tidiness.
    out(actor.magic)(actor.kind)(actor.flags);
    writeName<uint8_t>(out, actor.name, actor.nameLength);
    writeName<uint8_t>(out, actor.bone, std::nullopt);
    out(given(actor.materialCount, actor.materials.size()));
    for (const std::string& material : actor.materials)
        writeName<uint16_t>(out, material, std::nullopt);
    out(actor.rigit2parent)(actor.secondPose)(actor.collisionGroup)(actor.mass);
    for (const uint32_t value : actor.engineValues)
        out(value);
    // Works on a copy because the actor is const. An empty list becomes the kind's count of zeros,
    // such as two for a capsule; a filled one is written as it is, even when its size doesn't suit
    // the kind.
    std::vector<float> kindData = actor.kindData;
    if (kindData.empty())
        kindData.resize(static_cast<size_t>(kindFloatCount(actor.kind)), 0.0f);
    for (const float value : kindData)
        out(value);
}

void writeJoint(FieldWriter& out, const PhysJointFields& joint)
{
    out(joint.magic)(joint.kind);
    writeName<uint8_t>(out, joint.name, joint.nameLength);
    out(joint.flags);
    // A joint has two actors by its type, so no count is written before them.
    for (const PhysicsJointActor& actor : joint.actors)
        out(actor.actor)(actor.anchor)(actor.normal)(actor.axis);
    out(joint.maxForce)(joint.maxTorque);
}

} // namespace

int32_t writePhysHeader(DataStream& stream, const PhysModelFields& model)
{
    FieldWriter out(stream);
    out(given(model.actorCount, model.actors.size()));
    for (const PhysActorFields& actor : model.actors)
        writeActor(out, actor);
    out(given(model.jointCount, model.joints.size()));
    for (const PhysJointFields& joint : model.joints)
        writeJoint(out, joint);
    return out.result();
}

int32_t writePhysData(DataStream& stream, const PhysModelFields& model)
{
    FieldWriter out(stream);
    for (const PhysActorFields& actor : model.actors) {
        out(given(actor.vertexCount, actor.vertices.size()));
        for (const Vector3& vertex : actor.vertices)
            out(vertex);
        out(given(actor.faceCount, actor.faces.size()));
        for (const PhysicsFaceBytes& face : actor.faces)
            out.bytes(face.bytes.data(), 20);
        // A negative clothArrays follows the actor's flag, and other values override it: 0 leaves
        // the arrays out even when the flag is set.
        const bool cloth = actor.clothArrays < 0 ? (actor.flags & KvPhysicsRigit::RIGIT_FLAG_CLOTH) != 0
                                                 : actor.clothArrays != 0;
        // Without cloth not even zero counts are written, so a reader must know from the header
        // whether the arrays follow.
        if (!cloth)
            continue;
        out(static_cast<int32_t>(actor.clothPoses.size()));
        for (const PhysicsClothPoseBytes& pose : actor.clothPoses)
            out.bytes(pose.bytes.data(), 48);
        out(static_cast<int32_t>(actor.clothPoints.size()));
        for (const Vector3& point : actor.clothPoints)
            out(point);
    }
    return out.result();
}

} // namespace kv::tools
