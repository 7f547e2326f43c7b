#include "story/QuestLogic.h"

#include "core/debug/StandInTrace.h"
#include "core/util/StringUtils.h"

#include <cstring>
#include <new>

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

QuestObjectState& QuestLogic::currentObjectState(const char* object)
{
    auto& states = objectStates_.findOrAdd(currentName_).list;
    QuestObjectState wanted;
    copyString128(wanted.object, listNameView(object));
    const NamePosition position
        = findNamePosition(static_cast<size_t>(states.count()), wanted.object, [&states](size_t i) { return states[static_cast<int32_t>(i)].object; });
    const auto index = static_cast<int32_t>(position.index);
    if (!position.found && !states.insert(index, wanted))
        throw std::bad_alloc();
    return states[index];
}

} // namespace kv
