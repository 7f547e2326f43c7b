// The particle effects (.effect), a manager the render core owns (made by
// SceneKindFactory). Each entry's header file is one effect.
#pragma once

#include "core/resource/ResourceDataManager.h"
#include "scene/particle/KvParticleData.h"

namespace kv {

class ParticleDataManager final : public ResourceDataManager<KvParticleData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit ParticleDataManager(ResourceContext& context) : ResourceDataManager(context, RESOURCE_PARTICLE, DATA_PARTICLES) {}
};

} // namespace kv
