// The physics models of the physics core: .fh4 headers and .fx4 data.
// KvPhysicsModelData is a stand-in until its subsystem brings the real reader.
#pragma once

#include "core/resource/KvResourceManager.h"
#include "core/resource/RawResourceData.h"
#include "core/resource/ResourceKinds.h"

namespace kv {

class KvPhysicsModelData final : public RawResourceData<KvPhysicsModelData> {};

class PhysicsModelDataManager final : public KvResourceManager<KvPhysicsModelData, NO_PROGRESS_STAGE, NO_PROGRESS_STAGE> {
public:
    explicit PhysicsModelDataManager(ResourceContext& context) : KvResourceManager(context, resourceType(RESOURCE_PHYSICS_MODEL)) {}
};

} // namespace kv
