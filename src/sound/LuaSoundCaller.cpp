#include "sound/LuaSoundCaller.h"

#include "core/script/ScriptEventSlot.h"
#include "sound/Sound.h"

namespace kv {

bool LuaSoundCaller::callHandler(const char* handler, Sound& sound)
{
    lua_State* L = hooks_.state ? hooks_.state() : nullptr;
    const bool blocked = hooks_.eventsBlocked && hooks_.eventsBlocked();
    // A failing handler is reported as "Unknown": the sound goes on.
    return ScriptEventSlot::callHandler(L, blocked, handler,
        {bind::typeIdOf<Sound>(), &sound, SoundScript::TYPE_NAME, sound.name().c_str(), false});
}

} // namespace kv
