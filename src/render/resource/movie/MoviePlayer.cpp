/*
 * Owns the list of movie instances and steps them once per playAll. pushInstance adds one for a
 * texture handler, after checking that its file exists, and popInstance stops and deletes it.
 * Pushing only sets flags; the file is opened by the instance's own play. The sound host and fade
 * time kept here are what instances use for their companions.
 */
#include "render/resource/movie/MoviePlayer.h"

#include "core/log/Logger.h"
#include "core/package/ResourceDB.h"
#include "core/settings/IniConfig.h"
#include "core/settings/SettingsAccess.h"
#include "render/resource/movie/MovieInstance.h"
#include "render/resource/texture/DXTextureHandler.h"

#include <algorithm>

namespace kv {

MoviePlayer::MoviePlayer(ResourceDB& resources) : resources_(resources) {}

// Deallocating before the list is cleared lets the companions fade; an instance destroyed while
// allocated deletes its companion at once.
MoviePlayer::~MoviePlayer()
{
    deallocateAll();
    instances_.clear();
}

void MoviePlayer::readSettings(const IniConfig& settings)
{
    fadeTime_ = readFloatSetting(settings, "movie", "sound_fadein_time", static_cast<float>(DEFAULT_FADE_TIME));
}

MovieInstance* MoviePlayer::pushInstance(DXTextureHandler& handler, uint32_t flags)
{
    const std::string& name = handler.name();
    if (resources_.find(".ogv", name, "") == NO_PACKAGE_FILE) {
        logger().error("Fail while create %s [%s]: Resource file [%s%s] not found", "movie", name.c_str(),
                       name.c_str(), ".ogv");
        logger().error("Can't push movie [%s] object in resource manager", name.c_str());
        return nullptr;
    }
    auto instance = std::make_unique<MovieInstance>(*this, handler, name);
    if (flags & PUSH_LOOP)
        instance->setFlags(MOVIE_LOOP);
    // The flag alone starts nothing: the first playAll finds the instance without data and
    // allocates it then.
    if (flags & PUSH_PLAYING)
        instance->setFlags(MOVIE_PLAYING);
    instance->setFlags(MOVIE_REGISTERED);
    instances_.push_back(std::move(instance));
    return instances_.back().get();
}

void MoviePlayer::popInstance(MovieInstance* instance)
{
    const auto found = std::find_if(instances_.begin(), instances_.end(),
                                    [instance](const std::unique_ptr<MovieInstance>& held) { return held.get() == instance; });
    // A null or already popped pointer ends here, as it is only compared with the held ones and a
    // match is needed to go on.
    if (found == instances_.end()) {
        logger().error("Can't find movie instance [%s]", instance ? instance->name().c_str() : "");
        return;
    }
    (*found)->stop();
    // Removal swaps in the last one: the order is not kept.
    std::swap(*found, instances_.back());
    instances_.pop_back();
}

void MoviePlayer::playAll(const CurrentTime& time)
{
    for (size_t i = 0; i < instances_.size(); ++i)
        (void)instances_[i]->play(time);
}

// Unlike stop, this keeps MOVIE_PLAYING set while the data goes, which is the state in which play
// starts a movie again.
void MoviePlayer::deallocateAll()
{
    for (auto& instance : instances_) {
        if (!instance->hasFlag(MOVIE_ALLOCATED))
            continue;
        // The movie starts again with a new companion when it plays next;
        // the one it had fades out as at a stop instead of falling silent.
        instance->releaseCompanion();
        (void)instance->deallocate();
    }
}

} // namespace kv
