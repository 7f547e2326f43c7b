// A physics model's saved body: what it keeps of its actors and joints
// without an engine (the actors' flags and poses, one empty handle a joint).
#include "character/PhysicsModel.h"

#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"

namespace kv {

static_assert(PhysicsModel::FIXED_RECORD_SIZE == 36);
static_assert(sizeof(PoseMatrix) == 48);

int32_t PhysicsModel::write(DataStream& out) const
{
    FieldWriter fields(out);
    fields(scale_)(physicsScene_)(sourceModel_)(flags_)(rootActor_)(static_cast<int32_t>(actors_.size()));
    for (const PhysicsActor& actor : actors_)
        fields(actor.flags)(actor.pose);
    // The handles mean nothing outside the engine that made them.
    fields(static_cast<int32_t>(joints_.size()));
    for (size_t i = 0; i < joints_.size(); ++i)
        fields(uint32_t{0});
    return fields.result();
}

int32_t PhysicsModel::read(DataStream& in)
{
    FieldReader fields(in, "physics model");
    Vector3 scale;
    GameObjectLink scene;
    GameObjectLink model;
    uint32_t flags = 0;
    int32_t root = -1;
    int32_t actorCount = 0;
    fields(scale)(scene)(model)(flags)(root).count(actorCount, ACTOR_RECORD_SIZE);
    if (fields.failed())
        return fields.result();
    std::vector<PhysicsActor> actors(static_cast<size_t>(actorCount));
    for (PhysicsActor& actor : actors)
        fields(actor.flags)(actor.pose);
    int32_t jointCount = 0;
    fields.count(jointCount, JOINT_RECORD_SIZE);
    if (fields.failed())
        return fields.result();
    std::vector<uint32_t> joints(static_cast<size_t>(jointCount));
    for (uint32_t& joint : joints)
        fields(joint);
    if (fields.failed())
        return fields.result();
    scale_ = scale;
    physicsScene_ = scene;
    sourceModel_ = model;
    rootActor_ = root;
    actors_ = std::move(actors);
    // No engine handle survives a load.
    joints_.assign(joints.size(), 0u);
    flags_ = (flags & ~FLAG_PUSHED) | FLAG_INITIALIZED;
    return fields.result();
}

} // namespace kv
