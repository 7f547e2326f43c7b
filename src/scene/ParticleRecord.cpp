// A particle's saved record (its repository record body, little-endian):
// uint16 name length and the instance name, the placement (the last move's
// origin, the pose and its inverse: 27 float32), uint16 aux length and the
// aux name, int32 visibility index, uint32 flag word, int32 layer count and
// each layer state's save form. A record is outside input: names over 127
// characters and a layer count other than the effect's (whose layers the
// states would index past) are refused.
#include "scene/Particle.h"

#include "core/log/Logger.h"
#include "core/math/MathFields.h"
#include "core/stream/FieldReader.h"
#include "core/stream/FieldWriter.h"
#include "scene/particle/KvParticleData.h"
#include "scene/particle/ParticleLayerState.h"

namespace kv {

int32_t Particle::write(DataStream& out) const
{
    FieldWriter fields(out);
    fields.string16(instanceName_);
    fields(lastMoveOrigin_)(pose_)(inversePose_);
    fields.string16(auxName);
    fields(pvsIndex)(static_cast<uint32_t>(ownerFlags))(layerCount());
    for (const auto& state : layers_)
        fields.record(*state);
    return fields.result();
}

int32_t Particle::read(DataStream& in)
{
    FieldReader fields(in, "Particle");
    std::string name;
    fields.string16(name);
    Vector3 moveOrigin{};
    PoseMatrix pose;
    PoseMatrix inverse;
    fields(moveOrigin)(pose)(inverse);
    std::string aux;
    fields.string16(aux);
    int32_t index = -1;
    uint32_t storedFlags = 0;
    int32_t count = 0;
    fields(index)(storedFlags)(count);
    if (fields.failed())
        return fields.result();
    const KvParticleData* loaded = effect();
    const int32_t expected = loaded ? loaded->layerCount() : 0;
    if (count != expected) {
        logger().error("Can't read particle [%s]: %i saved layers, the effect [%s] has %i", name.c_str(), count,
            dataName().c_str(), expected);
        return -1;
    }
    instanceName_ = name;
    (void)initialize(pose, true);
    lastMoveOrigin_ = moveOrigin;
    // The stored inverse is read and not trusted: the placement keeps the
    // inverse of its own pose, so a record whose two disagree cannot move
    // the points elsewhere than the effect stands.
    (void)inverse;
    auxName = aux;
    pvsIndex = index;
    // Pushing is the scene's business after the load; the rest is as saved.
    ownerFlags = (static_cast<int32_t>(storedFlags) & ~(PARTICLE_PUSHED | PARTICLE_DETACHED)) |
        (ownerFlags & PARTICLE_DETACHED);
    buildLayers(count);
    for (const auto& state : layers_) {
        fields.record(*state);
        if (fields.failed())
            return fields.result();
    }
    ownerFlags |= PARTICLE_RELIGHT_PENDING | PARTICLE_PVS_UPDATE_PENDING | PARTICLE_PLACED;
    recomputeBounds();
    return fields.result();
}

} // namespace kv
