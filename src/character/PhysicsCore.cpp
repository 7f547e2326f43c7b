/*
 * Creates the model and surface managers on one resource context and controls the order in which
 * they go.
 */
#include "character/PhysicsCore.h"

#include "character/PhysicsModelDataManager.h"
#include "character/SurfaceDataManager.h"
#include "core/debug/StandInTrace.h"

namespace kv {

PhysicsCore::PhysicsCore(ResourceContext& context)
    : models_(std::make_unique<PhysicsModelDataManager>(context)),
      surfaces_(std::make_unique<SurfaceDataManager>(context))
{
}

PhysicsCore::~PhysicsCore()
{
    // Reset by hand so the models go first; members alone would be destroyed surfaces first.
    models_.reset();
    surfaces_.reset();
}

void PhysicsCore::releaseAll() { models_->clear(); }


} // namespace kv
