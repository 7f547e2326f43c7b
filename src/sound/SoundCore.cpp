#include "sound/SoundCore.h"

#include "core/debug/StandInTrace.h"

namespace kv {

void SoundCore::update(const CurrentTime&)
{
    traceStandIn("sound");
}

void readSoundDebugSettings(IniConfig&) { traceStandIn("settings: sound debug"); }
void readMovieSettings(IniConfig&) { traceStandIn("settings: movies"); }
void readSoundSettings(IniConfig&) { traceStandIn("settings: sound"); }

} // namespace kv
