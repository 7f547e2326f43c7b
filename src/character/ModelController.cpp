#include "character/ModelController.h"

#include "core/debug/StandInTrace.h"

namespace kv {

void ModelController::activate()
{
    traceStandIn("controller: activate");
    ++activations_;
}

void ModelController::clearPendingMovement()
{
    traceStandIn("controller: clear pending movement");
    ++clears_;
}

} // namespace kv
