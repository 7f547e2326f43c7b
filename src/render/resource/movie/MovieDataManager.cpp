/*
 * Owns the playing instances of movie textures and ties each to a shared resource entry found by
 * the texture's name. pushInstance creates an instance and registers it with the entry, which may
 * also load the movie; popInstance undoes both. Playback walks the instance list with the caller's
 * time. When the manager's resources are deallocated, the instances stay in the list but give up
 * their companions and their own allocations.
 */
#include "render/resource/movie/MovieDataManager.h"

#include "core/log/Logger.h"
#include "core/settings/IniConfig.h"
#include "core/settings/SettingsAccess.h"
#include "render/resource/movie/MovieInstance.h"
#include "render/resource/texture/DXTextureHandler.h"
#include "render/resource/texture/TextureManager.h"

#include <algorithm>

namespace kv {

MovieDataManager::MovieDataManager(ResourceContext& context)
    : KvResourceManager(context, resourceType(RESOURCE_MOVIE))
{
}

MovieDataManager::~MovieDataManager()
{
    // Each instance gives its reference back while the entries still exist.
    instances_.clear();
}

void MovieDataManager::readSettings(const IniConfig& settings)
{
    fadeTime_ = readFloatSetting(settings, "movie", "sound_fadein_time", static_cast<float>(DEFAULT_FADE_TIME));
}

// Returns a pointer that the manager keeps owning; it is valid until popInstance or the manager's
// destruction. Growth of the list does not move the instance, since the list holds unique_ptrs.
MovieInstance* MovieDataManager::pushInstance(DXTextureHandler& handler, uint32_t flags)
{
    ResourceEntry* const entry = findOrCreate(handler.name(), true);
    // An unavailable entry is refused unless a substitute stands in for it.
    if (!entry || (entry->slot().has(SLOT_UNAVAILABLE) && !entry->slot().has(SLOT_SUBSTITUTE)))
        return nullptr;
    instances_.push_back(std::make_unique<MovieInstance>(*this, handler, *entry, handler.name()));
    MovieInstance& instance = *instances_.back();
    if (flags & PUSH_LOOP)
        instance.setFlags(MOVIE_LOOP);
    if (flags & PUSH_PLAYING)
        instance.setFlags(MOVIE_PLAYING);
    if (!addReference(instance)) {
        // The new instance is still the last in the list, so removing the back destroys exactly
        // this one.
        instances_.pop_back();
        logger().error("Can't push movie [%s] object in resource manager", handler.name().c_str());
        return nullptr;
    }
    return &instance;
}

// Registers first and loads second; if the load fails, the registration is taken back, so a false
// result leaves the instance unregistered. With allocateOnRegistration_ off, a successful push is
// enough.
bool MovieDataManager::addReference(MovieInstance& instance)
{
    ResourceEntry& entry = instance.entry();
    if (!entry.push(instance))
        return false;
    instance.setFlags(MOVIE_REGISTERED);
    if (!allocateOnRegistration_ || loadAndAllocate(entry))
        return true;
    logger().error("Can't allocate [%s] movie object", entry.name());
    (void)removeReference(instance);
    return false;
}

bool MovieDataManager::removeReference(MovieInstance& instance)
{
    const bool removed = instance.entry().pop(instance);
    // Whatever the entry answered, the instance is not in it any more.
    instance.clearFlags(MOVIE_REGISTERED);
    return removed;
}

bool MovieDataManager::loadAndAllocate(ResourceEntry& entry)
{
    ResourceSlot& slot = entry.slot();
    // The header is loaded only if the slot lacks it, so further instances of the same movie go
    // straight to allocate.
    if (!slot.has(SLOT_HEADER) && !slot.loadHeader(nullptr))
        return false;
    return slot.allocate();
}

void MovieDataManager::popInstance(MovieInstance* instance)
{
    // Compares addresses only and does not dereference the argument, so a null pointer ends in the
    // error below with an empty name.
    const auto found = std::find_if(instances_.begin(), instances_.end(),
                                    [instance](const std::unique_ptr<MovieInstance>& held) { return held.get() == instance; });
    if (found == instances_.end()) {
        logger().error("Can't find movie instance [%s]", instance ? instance->name().c_str() : "");
        return;
    }
    MovieInstance& popped = **found;
    if (!removeReference(popped))
        logger().error("Can't pop movie [%s] object in resource manager", popped.name().c_str());
    // Runs even if the entry refused the removal: the instance is stopped and destroyed in either
    // case.
    popped.stop();
    // Removal swaps in the last one: the order is not kept.
    std::swap(*found, instances_.back());
    // Destroys the instance, so the caller's pointer and the reference above are dangling from
    // here on.
    instances_.pop_back();
}

void MovieDataManager::playAll(const CurrentTime& time)
{
    // The index and size are checked afresh at each step, so the loop stays valid if the list
    // grows during a play call. One instance's failure does not keep the others from playing.
    for (size_t i = 0; i < instances_.size(); ++i)
        (void)instances_[i]->play(time);
}

void MovieDataManager::noteTextureUse(DXTextureHandler& handler) const
{
    // Without a texture manager, or with caching off, the time of last use is not recorded.
    if (textures_ && textures_->cachingEnabled())
        handler.setLastUseTime(textures_->now());
}

void MovieDataManager::afterDeallocate()
{
    for (const auto& instance : instances_) {
        // Instances that hold no allocation are passed over and keep their companion, if they have
        // one.
        if (!instance->hasFlag(MOVIE_ALLOCATED))
            continue;
        // The movie starts again with a new companion when it plays next;
        // the one it had fades out as at a stop instead of falling silent.
        instance->releaseCompanion();
        (void)instance->deallocate();
    }
}

} // namespace kv
