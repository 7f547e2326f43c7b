#include "sound/SoundCore.h"

#include "core/debug/StandInTrace.h"

namespace kv {

void SoundCore::update(const CurrentTime&)
{
    traceStandIn("sound");
}

void SoundCore::setActiveScene(int32_t)
{
    traceStandIn("sound: active scene");
}

bool SoundCore::restoreSceneSounds(int32_t, const CurrentTime&)
{
    traceStandIn("sound: restore scene sounds");
    return true;
}

bool SoundCore::updateVolumes(bool)
{
    traceStandIn("sound: update volumes");
    return true;
}

bool SoundCore::allocateSounds()
{
    traceStandIn("sound: allocate");
    return true;
}

void readSoundDebugSettings(IniConfig&) { traceStandIn("settings: sound debug"); }
void readMovieSettings(IniConfig&) { traceStandIn("settings: movies"); }
void readSoundSettings(IniConfig& settings)
{
    // Only the default volumes so far; the attenuation and cache keys come
    // with the sounds.
    traceStandIn("settings: sound");
    SoundVolumes::readDefaults(settings);
}

} // namespace kv
