#include "story/QuestLogic.h"

#include "core/debug/StandInTrace.h"

namespace kv {

int32_t QuestLogic::write(DataStream&) const
{
    return 0;
}

int32_t QuestLogic::read(DataStream&)
{
    return 0;
}

void QuestLogic::executeStack(bool)
{
    traceStandIn("quests");
}

} // namespace kv
