// What scripts see of a sound: its two event handlers (onPlay, onStop) among
// the 24 event slots, and its fade envelope. The envelope carries the id of
// its sound, so scripts reach it through the sound's handle as well.
#pragma once

#include "core/script/EventSlots.h"
#include "core/util/BlenderHeader.h"

#include <cstdint>
#include <string>

namespace kv {

class Sound;

struct SoundEnvelope : BlenderHeader {
    uint64_t soundId = 0;
};

class SoundScript {
public:
    static constexpr const char* TYPE_NAME = "SoundScript";

    SoundScript(Sound& sound, uint64_t soundId) : sound_(sound) { blend.soundId = soundId; }

    Sound& sound() const { return sound_; }

    // A slot is named once: a taken slot, an empty handler or an event
    // outside 0..23 is refused (logged).
    [[nodiscard]] bool setEvent(int32_t event, const char* handler);
    // The handler of an event, "" when none or outside 0..23.
    const char* getEvent(int32_t event) const;

    EventSlots events;
    SoundEnvelope blend;

private:
    Sound& sound_;
};

} // namespace kv
