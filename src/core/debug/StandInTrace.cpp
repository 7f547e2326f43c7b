/*
 * Routes call names into the living scope's list through one shared pointer; without a scope they
 * are dropped.
 */
#include "core/debug/StandInTrace.h"

namespace kv {
namespace {

std::vector<std::string>* activeTrace = nullptr;

} // namespace

void traceStandIn(const char* call)
{
    if (activeTrace)
        activeTrace->emplace_back(call);
}

StandInTraceScope::StandInTraceScope()
{
    // Scopes must not nest: a second one takes over the pointer, and its end turns tracing off for
    // both.
    activeTrace = &calls_;
}

StandInTraceScope::~StandInTraceScope()
{
    activeTrace = nullptr;
}

} // namespace kv
