// The physics model descriptions of the physics core: .fh4 headers (actors
// and joints) and .fx4 data (the actors' geometry), by name.
#pragma once

#include "character/PhysicsModelData.h"
#include "core/resource/KvResourceManager.h"
#include "core/resource/ResourceKinds.h"

namespace kv {

class PhysicsModelDataManager final : public KvResourceManager<KvPhysicsModelData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit PhysicsModelDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_PHYSICS_MODEL)) {}
};

} // namespace kv
