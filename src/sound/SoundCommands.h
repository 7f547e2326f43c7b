// The engine's own sound commands on the sound core's global sounds: effect
// sounds started through their envelope that delete themselves when it and
// their buffer end, stopping a group of them, and one-shot sounds at a place
// in the world.
#pragma once

#include "platform/audio/AudioTypes.h"

namespace kv {

class SoundCore;

// An effect sound of `alias` with an automatic name, fading in over `fade`
// seconds; true when it was made.
bool playEffectSound(SoundCore& core, const char* alias, float fade);
// Deletes every effect sound named `group`; false when one could not go.
bool stopEffectSounds(SoundCore& core, const char* group);
// A 3D effect sound at `position`, played once; named `name` (null: an
// automatic name). With soft attenuation its volume falls with its distance
// to the listener, else the device places it. True when it was made.
bool playPositionalSound(SoundCore& core, const char* name, const platform::AudioVector& position,
                         const char* alias);

} // namespace kv
