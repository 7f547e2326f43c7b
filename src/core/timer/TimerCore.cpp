#include "core/timer/TimerCore.h"

#include "core/debug/StandInTrace.h"

namespace kv {

void TimerCore::update(const CurrentTime&)
{
    traceStandIn("timers");
}

} // namespace kv
