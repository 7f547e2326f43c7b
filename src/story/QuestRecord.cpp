// The quest runtime's saved record. Placeholder bodies: nothing is written
// or read yet.
#include "story/QuestLogic.h"

namespace kv {

int32_t QuestLogic::write(DataStream&) const
{
    return 0;
}

int32_t QuestLogic::read(DataStream&)
{
    return 0;
}

int32_t QuestLogicStack::write(DataStream&) const
{
    return 0;
}

int32_t QuestLogicStack::read(DataStream&)
{
    return 0;
}

int32_t QuestData::write(DataStream&) const
{
    return 0;
}

int32_t QuestData::read(DataStream&)
{
    return 0;
}

} // namespace kv
