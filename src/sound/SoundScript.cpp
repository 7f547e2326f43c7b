/*
 * Passes a sound's event handler names straight to and from its slots, without checks here.
 */
#include "sound/SoundScript.h"

#include "sound/Sound.h"

namespace kv {

bool SoundScript::setEvent(int32_t event, const char* handler)
{
    return events.set(event, handler, TYPE_NAME, sound_.name().c_str());
}

const char* SoundScript::getEvent(int32_t event) const
{
    return events.get(event);
}

} // namespace kv
