#include "app/GameSceneSounds.h"

#include "core/log/Logger.h"
#include "scene/ObjectRepository.h"
#include "core/time/CurrentTime.h"
#include "sound/Sound.h"
#include "sound/SoundAliases.h"
#include "sound/SoundChannel.h"
#include "sound/SoundCore.h"
#include "sound/SoundSource.h"

#include <mutex>

namespace kv {

GameSceneSounds::GameSceneSounds(SoundCore& core, ObjectRepository& objects, std::function<int32_t()> currentScene,
                                 LuaSoundCaller::Hooks scripts)
    : core_(core), objects_(objects), currentScene_(std::move(currentScene)), caller_(std::move(scripts)), manager_(core, this)
{
    core_.setEventCaller(&caller_);
    core_.setSceneVolumeUpdate([this] { return updateVolumes(); });
    core_.setSceneSoundsDeletion([this](const std::function<void()>& afterStop) { dropAll(afterStop); });
}

GameSceneSounds::~GameSceneSounds()
{
    core_.setSceneSoundsDeletion(nullptr);
    dropAll();
    core_.setSceneVolumeUpdate(nullptr);
    core_.setEventCaller(nullptr);
}

GameSceneSounds::ChannelLists* GameSceneSounds::lists(int32_t sceneLink)
{
    if (sceneLink == 0)
        return nullptr;
    return &scenes_[sceneLink];
}

GameSceneSounds::ChannelLists* GameSceneSounds::currentLists()
{
    return lists(currentScene_ ? currentScene_() : 0);
}

Sound* GameSceneSounds::keep(ChannelLists& scene, int32_t sceneLink, std::unique_ptr<Sound> sound, int32_t link)
{
    sound->setSceneIndex(sceneLink);
    // A sound made now that finds the repository full plays on unsaved; a
    // loaded one must take its saved slot.
    if (objects_.allocate(*sound, link) == 0 && link != 0)
        return nullptr;
    Sound* kept = sound.get();
    scene[static_cast<size_t>(sound->channel())].push_back(std::move(sound));
    return kept;
}

void GameSceneSounds::forget(Sound& sound)
{
    Obj_FREE(&sound);
}

Sound* GameSceneSounds::scene_findSound(int32_t channel, const std::string& name)
{
    ChannelLists* scene = currentLists();
    if (!scene) {
        logger().error("Can't search scene sounds: Create scene first");
        return nullptr;
    }
    if (!isSoundChannel(channel))
        return nullptr;
    for (const auto& sound : (*scene)[static_cast<size_t>(channel)]) {
        if (sound && !sound->hasFlag(SOUND_DELETE_PENDING) && sound->name() == name)
            return sound.get();
    }
    return nullptr;
}

int32_t GameSceneSounds::scene_soundCount(int32_t channel)
{
    if (!isSoundChannel(channel)) {
        logger().error("INVALID SOUND INDEX");
        return -1;
    }
    ChannelLists* scene = currentLists();
    if (!scene) {
        logger().error("Can't search scene sounds: Create scene first");
        return 0;
    }
    return static_cast<int32_t>((*scene)[static_cast<size_t>(channel)].size());
}

Sound* GameSceneSounds::scene_soundByIndex(int32_t channel, int32_t index)
{
    ChannelLists* scene = currentLists();
    if (!scene) {
        logger().error("Can't search scene sounds: Create scene first");
        return nullptr;
    }
    if (!isSoundChannel(channel) || index < 0)
        return nullptr;
    const auto& list = (*scene)[static_cast<size_t>(channel)];
    return static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)].get() : nullptr;
}

Sound* GameSceneSounds::scene_createSound(int32_t channel, const std::string& alias, const std::string& name)
{
    ChannelLists* scene = currentLists();
    if (!scene) {
        logger().error("Can't create sound [%s]: Create scene first", name.c_str());
        return nullptr;
    }
    if (!isSoundChannel(channel))
        return nullptr;
    const std::lock_guard lock(core_.engineLock());
    if (scene_findSound(channel, name)) {
        logger().error("Scene sound [%s] already exist", name.c_str());
        return nullptr;
    }
    std::unique_ptr<Sound> owned;
    Sound* sound = core_.createSound(name.c_str(), channel, alias, SOUND_CREATE_SCENE, &owned);
    if (!sound || !owned)
        return nullptr;
    return keep(*scene, currentScene_(), std::move(owned), 0);
}

bool GameSceneSounds::scene_deleteSound(int32_t channel, const std::string& name)
{
    if (!currentLists())
        return logger().error("Can't delete sound [%s]: Create scene first", name.c_str());
    Sound* sound = scene_findSound(channel, name);
    if (!sound)
        return logger().error("Can't find scene sound [%s]: Sound Delete failed", name.c_str());
    if (sound->hasFlag(SOUND_IN_EVENT))
        return logger().error("Scene Sound [%s] try to delete self from our event handler", name.c_str());
    if (sound->hasFlag(SOUND_PLAYING))
        (void)sound->stop(true);
    // Removed after the frame, so a list being walked never loses an entry;
    // a save before then no longer carries it.
    sound->setFlags(SOUND_DELETE_PENDING);
    (void)sound->release();
    forget(*sound);
    return true;
}

bool GameSceneSounds::scene_playSound(const std::string& name, const std::string& alias, int32_t channel)
{
    Sound* sound = scene_createSound(channel, alias, name);
    if (sound)
        return sound->play(false, false);
    const SoundVolumes& volumes = core_.volumes();
    const float audible = volumes.pairs[SOUND_VOLUME_MASTER].userVolume * volumes.pairs[SOUND_VOLUME_MASTER].scriptFactor *
                          volumes.pairs[SOUND_VOLUME_EFFECT].userVolume * volumes.pairs[SOUND_VOLUME_EFFECT].scriptFactor;
    if (!core_.hasDevice() || audible == 0.0f)
        return true;
    return logger().error("can't play sound [%s]: Sound not created", name.c_str());
}

Sound* GameSceneSounds::loadSound(int32_t channel, const std::string& resourceName, int32_t sceneLink, int32_t link)
{
    ChannelLists* scene = lists(sceneLink);
    if (!scene)
        return nullptr;
    if (!isSoundChannel(channel)) {
        logger().error("Invalid sound channel index %i", static_cast<int>(channel));
        return nullptr;
    }
    const std::lock_guard lock(core_.engineLock());
    SoundSource* source = core_.sources().findEffect(channel, resourceName);
    if (!source)
        return nullptr;
    std::unique_ptr<Sound> sound = core_.newSoundFromAlias(*source, resourceName, 0, true, true);
    if (!sound) {
        // A sound whose resource is gone keeps its place and its record, so
        // the game saves it again as it was.
        logger().systemError("Can't create new sound instance [%s] for loading. Create dummy", resourceName.c_str());
        sound = core_.newDummySound(*source, resourceName);
    }
    return keep(*scene, sceneLink, std::move(sound), link);
}

void GameSceneSounds::simulate(const CurrentTime& time)
{
    ChannelLists* scene = currentLists();
    if (!scene)
        return;
    for (auto& list : *scene) {
        // By index: a handler may add sounds to the list.
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i])
                (void)list[i]->simulate(time, SOUND_SIMULATE_FORCE_ALLOCATION);
            // A sound linked to an object follows it.
            if (list[i])
                (void)list[i]->update(time, 0);
        }
        std::erase_if(list, [this](const std::unique_ptr<Sound>& sound) {
            if (sound && !sound->hasFlag(SOUND_DELETE_PENDING))
                return false;
            if (sound)
                forget(*sound);
            return true;
        });
    }
}

bool GameSceneSounds::updateVolumes()
{
    ChannelLists* scene = currentLists();
    bool ok = true;
    if (!scene)
        return ok;
    for (auto& list : *scene) {
        for (auto& sound : list) {
            if (sound && !sound->updateVolume())
                ok = false;
        }
    }
    return ok;
}

bool GameSceneSounds::restore(int32_t sceneLink, const CurrentTime& time)
{
    ChannelLists* scene = lists(sceneLink);
    if (!scene)
        return true;
    for (auto& list : *scene) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i] || !list[i]->hasFlag(SOUND_RESTORE))
                continue;
            // A sound that was not playing has nothing to restart.
            if (list[i]->hasFlag(SOUND_PLAYING))
                (void)list[i]->simulate(time, SOUND_SIMULATE_FORCE_ALLOCATION);
            else
                list[i]->clearFlags(SOUND_RESTORE);
        }
    }
    return true;
}

void GameSceneSounds::dropScene(int32_t sceneLink, const std::function<void()>& afterStop)
{
    // The scene's lists leave the map before any onStop handler runs: a
    // handler may create sounds in the current scene, this one included,
    // or delete them. What handlers add is dropped in the next round, and a
    // handler that keeps adding playing sounds is heard only so often.
    int32_t notified = 0;
    for (auto found = scenes_.find(sceneLink); found != scenes_.end(); found = scenes_.find(sceneLink)) {
        ChannelLists dropped = std::move(scenes_.extract(found).mapped());
        for (auto& list : dropped) {
            for (auto& sound : list) {
                if (!sound)
                    continue;
                if (sound->hasFlag(SOUND_PLAYING)) {
                    const bool notify = notified++ < SoundCore::MAX_NOTIFIED_DELETIONS;
                    (void)sound->stop(notify);
                    if (notify && afterStop)
                        afterStop();
                }
                forget(*sound);
            }
        }
    }
}

void GameSceneSounds::dropAll(const std::function<void()>& afterStop)
{
    while (!scenes_.empty())
        dropScene(scenes_.begin()->first, afterStop);
}

size_t GameSceneSounds::soundCount() const
{
    size_t count = 0;
    for (const auto& [link, scene] : scenes_) {
        for (const auto& list : scene)
            count += list.size();
    }
    return count;
}

} // namespace kv
