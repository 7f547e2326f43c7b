// A particle's saved record, read into a particle of a two-layer effect as
// a loaded game reads it: the name, the placement, the aux name, the flags
// and the layer states. A record with another layer count is refused; what
// was read is written again, and that record reads back to the same bytes.
#include "FuzzInput.h"
#include "FuzzTargets.h"

#include "core/package/ResourceDB.h"
#include "core/path/PathTable.h"
#include "core/resource/ResourceContext.h"
#include "core/resource/ResourceEntry.h"
#include "core/stream/MemoryStream.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "scene/Particle.h"
#include "scene/kinds/ParticleDataManager.h"
#include "scene/particle/ParticleLayerState.h"

#include <cstring>
#include <memory>

namespace kv::fuzz {
namespace {

// The effect "sparks": an emitting layer and a quiet one.
struct SparksEffectResource {
    PathTable paths;
    ResourceDB database{paths};
    SpinLock loadingLock{5};
    TimeCore clocks;
    ResourceContext context{database, loadingLock, clocks};
    ParticleDataManager particles{context};
    ResourceEntry* entry = nullptr;

    SparksEffectResource()
    {
        entry = particles.findOrCreate("sparks", false);
        auto effect = std::make_unique<KvParticleData>();
        effect->type = PARTICLE_EFFECT_SYSTEM;
        ParticleLayerData& sparks = effect->addLayer();
        setParticleLayerName(sparks.parameters.name, "sparks");
        sparks.parameters.lifeA.fill(2.0);
        sparks.parameters.lifeB.fill(3.0);
        sparks.parameters.periodBase = 1.0f;
        sparks.parameters.loop = 1;
        for (size_t i = 0; i < sparks.parameters.emissionA.size(); ++i)
            sparks.parameters.emissionA[i] = sparks.parameters.emissionB[i] = 0.2 * static_cast<double>(i);
        sparks.parameters.velocityY.fill(1.0);
        sparks.limits.timeScale = 1.0f;
        sparks.limits.sizeMultiplier = 1.0f;
        sparks.limits.maxPoints = 30;
        ParticleLayerData& haze = effect->addLayer();
        setParticleLayerName(haze.parameters.name, "haze");
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        entry->slot().setData(std::move(effect));
        entry->slot().setFlags(SLOT_HEADER);
    }
};

SparksEffectResource& sparksEffect()
{
    static SparksEffectResource resource;
    return resource;
}

std::unique_ptr<Particle> freshSparks()
{
    return Particle::createDetached(sparksEffect().entry, false, "", nullptr);
}

} // namespace

void fuzzParticleRecord(std::span<const uint8_t> bytes)
{
    FuzzInput input(bytes);
    MemoryStream stream = input.stream();
    std::unique_ptr<Particle> particle = freshSparks();
    if (!particle || particle->read(stream) < 0)
        return;
    if (particle->pushed() || particle->layerCount() != 2 || particle->name().size() > 127 ||
        particle->auxName.size() > 127)
        __builtin_trap();
    MemoryStream written;
    if (particle->write(written) < 0)
        __builtin_trap();
    (void)written.setPosition(0);
    std::unique_ptr<Particle> again = freshSparks();
    if (again->read(written) != written.size())
        __builtin_trap();
    MemoryStream rewritten;
    if (again->write(rewritten) != written.size() ||
        std::memcmp(rewritten.data(), written.data(), static_cast<size_t>(written.size())) != 0)
        __builtin_trap();
    // The loaded layers go through frames with time in them, so that their
    // stored cycles, points and scales are stepped (an unpushed particle's
    // own frame would not step them).
    CurrentTime frame;
    frame.game.delta = frame.world.delta = frame.real.delta = 0.05;
    const KvParticleData& effect = *particle->effect();
    for (int32_t layer = 0; layer < particle->layerCount(); ++layer) {
        (void)particle->layer(layer).update(effect, frame, true);
        particle->layer(layer).prewarm(effect);
    }
    (void)particle->frameUpdate(frame, 0);
}

int32_t writeParticleRecordSeed(DataStream& out)
{
    std::unique_ptr<Particle> particle = Particle::createDetached(sparksEffect().entry, true, "forge_sparks", nullptr);
    (void)particle->initialize(PoseMatrix::translation({1.0f, 0.5f, -2.0f}), false);
    particle->auxName = "forge";
    CurrentTime frame;
    frame.game.delta = frame.world.delta = frame.real.delta = 0.05;
    const KvParticleData& effect = *particle->effect();
    for (int step = 0; step < 20; ++step)
        (void)particle->layer(0).update(effect, frame, true);
    return particle->write(out);
}

} // namespace kv::fuzz
