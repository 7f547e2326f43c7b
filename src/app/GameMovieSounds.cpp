/*
 * Makes, starts, fades and deletes the ambient sound that goes with a movie. Movies hold an id
 * instead of a pointer, and each call looks the sound up again, so a companion that has already
 * deleted itself is skipped. Id 0 means that the movie has no companion.
 */
#include "app/GameMovieSounds.h"

#include "core/package/ResourceDB.h"
#include "sound/Sound.h"
#include "sound/SoundChannel.h"
#include "sound/SoundCore.h"

#include <mutex>

namespace kv {

uint64_t GameMovieSounds::createCompanion(const std::string& movie)
{
    const SoundChannelInfo* ambient = soundChannelInfo(SOUND_CHANNEL_AMBIENT);
    // Having no such .ogg file is an ordinary case, so it is checked before the sound core is
    // asked to make a sound.
    if (!ambient || resources_.find(".ogg", movie, ambient->folder) == NO_PACKAGE_FILE)
        return 0;
    const std::lock_guard lock(sound_.engineLock());
    Sound* sound = sound_.createSound(nullptr, SOUND_CHANNEL_AMBIENT, movie, 0);
    return sound ? sound->id() : 0;
}

void GameMovieSounds::startCompanion(uint64_t companion, double fadeIn)
{
    if (Sound* sound = Sound::byId(companion))
        sound->startBlend(fadeIn, 0.0);
}

void GameMovieSounds::releaseCompanion(uint64_t companion, double fadeOut)
{
    Sound* sound = Sound::byId(companion);
    if (!sound)
        return;
    sound->fadeOut(fadeOut);
    // Release-after-playing acts only at a play; autorelease deletes it once
    // it has faded out, so stopped companions do not pile up.
    sound->setFlags(SOUND_RELEASE_AFTER_PLAYING | SOUND_AUTORELEASE);
}

void GameMovieSounds::deleteCompanion(uint64_t companion)
{
    if (Sound* sound = Sound::byId(companion)) {
        const std::lock_guard lock(sound_.engineLock());
        (void)sound_.deleteSoundObject(sound->channel(), sound);
    }
}

} // namespace kv
