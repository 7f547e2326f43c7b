// The particle effects (.effect), a manager the render core owns (made by
// SceneKindFactory).
// KvParticleData is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceDataManager.h"

namespace kv {

class KvParticleData final : public RawResourceData<KvParticleData> {};

class ParticleDataManager final : public ResourceDataManager<KvParticleData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit ParticleDataManager(ResourceContext& context) : ResourceDataManager(context, RESOURCE_PARTICLE, DATA_PARTICLES) {}
};

} // namespace kv
