// The scene's sound lists: one per channel, of links to sounds the sound
// system makes through the scene's host and the object repository keeps.
// The scene decides when its sounds are made, started again after a load,
// stopped and deleted; the host does it.
#include "scene/Scene.h"

#include "core/log/Logger.h"
#include "scene/ObjectRepository.h"
#include "scene/SceneHost.h"
#include "scene/SceneSoundHost.h"

#include <array>
#include <vector>

namespace kv {

namespace {

constexpr std::array<const char*, SceneObjectLists::SOUND_CHANNELS> SCENE_SOUND_CHANNEL_NAMES{
    "effect", "voice", "ambient", "ambient_loop", "music"};

bool validSoundChannel(int32_t channel)
{
    return channel >= 0 && channel < SceneObjectLists::SOUND_CHANNELS;
}

// A handler that keeps making playing sounds while the scene's sounds go is
// heard only so often; the sounds go all the same.
constexpr int32_t MAX_HEARD_SOUND_STOPS = 10'000;

} // namespace

SceneSoundHost* Scene::soundHost() const
{
    return host_ ? host_->sounds() : nullptr;
}

int32_t Scene::soundCount(int32_t channel) const
{
    if (!validSoundChannel(channel)) {
        logger().error("INVALID SOUND INDEX");
        return -1;
    }
    return lists_.sounds[static_cast<size_t>(channel)].size();
}

GameObject* Scene::sound(int32_t channel, int32_t position) const
{
    if (!validSoundChannel(channel)) {
        logger().error("INVALID SOUND INDEX");
        return nullptr;
    }
    const SceneObjectList& list = lists_.sounds[static_cast<size_t>(channel)];
    if (position < 0 || position >= list.size() || list.at(position).index() == 0)
        return nullptr;
    return resolveKind(list.at(position), OBJECT_SOUND);
}

int32_t Scene::findSound(int32_t channel, const char* name) const
{
    if (!validSoundChannel(channel)) {
        logger().error("INVALID SOUND INDEX");
        return -1;
    }
    if (!name || !*name)
        return -1;
    const SceneObjectList& list = lists_.sounds[static_cast<size_t>(channel)];
    for (int32_t i = 0; i < list.size(); ++i) {
        if (list.at(i).index() == 0)
            continue;
        if (const GameObject* found = resolveKind(list.at(i), OBJECT_SOUND); found && found->name() == name)
            return i;
    }
    return -1;
}

GameObject* Scene::addSound(const char* name, int32_t channel, uint32_t flags, const std::string& source)
{
    if (!validSoundChannel(channel)) {
        logger().error("INVALID SOUND INDEX");
        return nullptr;
    }
    SceneSoundHost* sounds = soundHost();
    if (name && findSound(channel, name) >= 0) {
        logger().error("Scene sound [%s] already exist in scene [%s]", name, GameObject::name().c_str());
        return nullptr;
    }
    if (!sounds || !repository_)
        return nullptr;
    std::unique_ptr<GameObject> made =
        sounds->createSound(name ? name : AUTO_SOUND_NAME, channel, flags | SceneSoundHost::CREATE_SCENE_SOUND, source);
    if (!made)
        return nullptr;
    GameObject* sound = made.get();
    // A sound the repository has no slot for could be neither listed nor
    // saved: it goes again (still with the caller's pointer).
    const int32_t link = repository_->allocate(made, 0);
    if (link == 0) {
        (void)sounds->releaseSound(*sound);
        return nullptr;
    }
    lists_.sounds[static_cast<size_t>(channel)].append(GameObjectLink(link));
    return sound;
}

bool Scene::deleteSound(int32_t channel, const char* name)
{
    const int32_t position = findSound(channel, name);
    if (position >= 0)
        return deleteSoundAt(channel, position, name);
    const SceneSoundHost* sounds = soundHost();
    if (!sounds || sounds->soundsSilenced())
        return true;
    return logger().error("Can't find scene sound [%s]: Sound Delete failed", name ? name : "");
}

bool Scene::deleteSoundAt(int32_t channel, int32_t position, const std::string& name)
{
    if (!validSoundChannel(channel)) {
        logger().error("INVALID SOUND INDEX");
        return false;
    }
    SceneObjectList& list = lists_.sounds[static_cast<size_t>(channel)];
    GameObject* found = sound(channel, position);
    SceneSoundHost* sounds = soundHost();
    if (!found || !sounds || !repository_)
        return logger().error("Can't delete NULL scene sound %i", position);
    if ((sounds->soundFlags(*found) & SceneSoundHost::SOUND_IN_EVENT) != 0)
        return logger().error("Sound [%s] try to delete self from our event handler", name.c_str());
    const GameObjectLink link(found->selfLink());
    if ((sounds->soundFlags(*found) & SceneSoundHost::SOUND_PLAYING) != 0) {
        (void)sounds->stopSound(*found, true);
        // The onStop handler may have deleted it, or moved the list's
        // entries round: the sound is looked up again by its link.
        if (!repository_->alive(link.index()))
            return true;
    }
    (void)sounds->releaseSound(*found);
    const int32_t entry = list.find(link);
    repository_->destroy(link.index());
    if (entry >= 0)
        list.removeAt(entry);
    return true;
}

bool Scene::restoreSounds(const CurrentTime& time)
{
    SceneSoundHost* sounds = soundHost();
    for (int32_t channel = 0; channel < SceneObjectLists::SOUND_CHANNELS; ++channel) {
        const SceneObjectList& list = lists_.sounds[static_cast<size_t>(channel)];
        for (int32_t i = 0; i < list.size(); ++i) {
            GameObject* found = list.at(i).index() != 0 ? resolveKind(list.at(i), OBJECT_SOUND) : nullptr;
            if (!found || !sounds) {
                return logger().error("The [%s] sound [%i] in scene [%s] has NULL ptr",
                    SCENE_SOUND_CHANNEL_NAMES[static_cast<size_t>(channel)], i, GameObject::name().c_str());
            }
            const uint32_t flags = sounds->soundFlags(*found);
            if ((flags & SceneSoundHost::SOUND_PLAYING) == 0)
                continue;
            if (SceneSoundHost::onSoundStack(flags))
                continue;
            if (sounds->soundFading(*found)) {
                // The envelope starts it again at its own weight.
                sounds->clearSoundFlags(*found, SceneSoundHost::SOUND_PLAYING);
                (void)found->simulate(time, 0);
            } else {
                (void)sounds->playSound(*found);
            }
        }
    }
    return true;
}

bool Scene::pushSounds()
{
    SceneSoundHost* sounds = soundHost();
    const std::string& scene = GameObject::name();
    bool result = true;
    for (int32_t channel = 0; channel < SceneObjectLists::SOUND_CHANNELS; ++channel) {
        const char* channelName = SCENE_SOUND_CHANNEL_NAMES[static_cast<size_t>(channel)];
        const SceneObjectList& list = lists_.sounds[static_cast<size_t>(channel)];
        for (int32_t i = 0; i < list.size(); ++i) {
            GameObject* found = list.at(i).index() != 0 ? resolveKind(list.at(i), OBJECT_SOUND) : nullptr;
            if (!found || !sounds) {
                result = logger().error("The [%s] sound %i in scene [%s] has NULL ptr", channelName, i, scene.c_str());
                continue;
            }
            const uint32_t flags = sounds->soundFlags(*found);
            if (SceneSoundHost::onSoundStack(flags)) {
                logger().systemError("Sound [%s] already allocated and on stack. The sound cannot be pushed",
                    found->name().c_str());
                continue;
            }
            // A sound made while its scene was not pushed, or read with a
            // saved game, was registered with its source when it was made;
            // pushing it again would be refused and fail the whole push,
            // though the sound is where the push would have put it.
            if ((flags & SceneSoundHost::SOUND_REGISTERED) == 0 && !sounds->pushSound(*found)) {
                result = logger().error("Can't push [%s] sound [%s] in scene [%s] has NULL ptr", channelName,
                    found->name().c_str(), scene.c_str());
                continue;
            }
            reportProgress(SceneHost::PROGRESS_REFRESH, 0.0f);
        }
    }
    return result;
}

bool Scene::popSounds()
{
    SceneSoundHost* sounds = soundHost();
    const std::string& scene = GameObject::name();
    bool result = true;
    for (int32_t channel = 0; channel < SceneObjectLists::SOUND_CHANNELS; ++channel) {
        const SceneObjectList& list = lists_.sounds[static_cast<size_t>(channel)];
        for (int32_t i = 0; i < list.size(); ++i) {
            GameObject* found = list.at(i).index() != 0 ? resolveKind(list.at(i), OBJECT_SOUND) : nullptr;
            if (!found || !sounds) {
                result = logger().error("The [%s] sound %i in scene [%s] has NULL ptr",
                    SCENE_SOUND_CHANNEL_NAMES[static_cast<size_t>(channel)], i, scene.c_str());
                continue;
            }
            // A sound that was never registered says so itself; the pop
            // goes on either way.
            (void)sounds->popSound(*found);
        }
    }
    return result;
}

void Scene::disconnectStackedSounds()
{
    SceneSoundHost* sounds = soundHost();
    if (!sounds || !repository_)
        return;
    for (const SceneObjectList& list : lists_.sounds) {
        for (const GameObjectLink link : list.links()) {
            if (link.index() == 0 || !repository_->alive(link.index()))
                continue;
            GameObject* found = resolveKind(link, OBJECT_SOUND);
            if (!found || !SceneSoundHost::onSoundStack(sounds->soundFlags(*found)))
                continue;
            logger().systemError("Scene [%s] releasing: Sound [%s] not pop from stack at scene objects pop pass",
                GameObject::name().c_str(), found->name().c_str());
            (void)sounds->disconnectSound(*found);
        }
    }
}

void Scene::reportUnreleasedSounds() const
{
    for (int32_t channel = 0; channel < SceneObjectLists::SOUND_CHANNELS; ++channel) {
        if (!lists_.sounds[static_cast<size_t>(channel)].empty()) {
            logger().systemError(" Scene [%s] required call release() before destructor (sound->%s)",
                GameObject::name().c_str(), SCENE_SOUND_CHANNEL_NAMES[static_cast<size_t>(channel)]);
        }
    }
}

bool Scene::updateSoundVolumes(bool skip)
{
    if (skip)
        return true;
    SceneSoundHost* sounds = soundHost();
    bool ok = true;
    for (int32_t channel = 0; channel < SceneObjectLists::SOUND_CHANNELS; ++channel) {
        for (int32_t i = 0; i < soundCount(channel); ++i) {
            if (GameObject* found = sound(channel, i); found && sounds && !sounds->updateSoundVolume(*found))
                ok = false;
        }
    }
    return ok;
}

void Scene::deletePendingSounds()
{
    SceneSoundHost* sounds = soundHost();
    if (!sounds)
        return;
    for (int32_t channel = 0; channel < SceneObjectLists::SOUND_CHANNELS; ++channel) {
        // The scan starts again after each deletion, which moves the last
        // entry into the freed place; a sound that refuses to go is passed
        // over, so the scan ends.
        int32_t position = 0;
        while (position < soundCount(channel)) {
            GameObject* found = sound(channel, position);
            if (!found || (sounds->soundFlags(*found) & SceneSoundHost::SOUND_DELETE_PENDING) == 0) {
                ++position;
                continue;
            }
            const std::string name = found->name();
            if (deleteSoundAt(channel, position, name))
                position = 0;
            else
                ++position;
        }
    }
}

bool Scene::releaseSounds()
{
    SceneSoundHost* sounds = soundHost();
    const bool blocked = sounds && sounds->scriptEventsBlocked();
    if (sounds)
        sounds->setScriptEventsBlocked(false);
    for (SceneObjectList& list : lists_.sounds) {
        // Each playing sound is heard stopping first, in list order; a
        // handler may delete sounds or make new ones, so the walk goes over
        // the links as they were and resolves each one again before use.
        const std::vector<GameObjectLink> before = list.links();
        for (const GameObjectLink link : before) {
            if (!sounds || !repository_ || link.index() == 0 || !repository_->alive(link.index()))
                continue;
            GameObject* found = resolveKind(link, OBJECT_SOUND);
            if (found && (sounds->soundFlags(*found) & SceneSoundHost::SOUND_PLAYING) != 0) {
                (void)sounds->stopSound(*found, true);
                sounds->dispatchScriptEvents();
            }
        }
        // Then every sound goes, its entry taken out before it is stopped:
        // what handlers add meanwhile goes too.
        int32_t heard = 0;
        while (!list.empty()) {
            const GameObjectLink link = list.at(list.size() - 1);
            list.removeAt(list.size() - 1);
            if (!repository_ || link.index() == 0 || !repository_->alive(link.index()))
                continue;
            GameObject* found = resolveKind(link, OBJECT_SOUND);
            if (!found)
                continue;
            if (sounds && (sounds->soundFlags(*found) & SceneSoundHost::SOUND_PLAYING) != 0) {
                const bool notify = heard++ < MAX_HEARD_SOUND_STOPS;
                (void)sounds->stopSound(*found, notify);
                if (notify)
                    sounds->dispatchScriptEvents();
            }
            if (!repository_->alive(link.index()))
                continue;
            if (sounds)
                (void)sounds->releaseSound(*found);
            repository_->destroy(link.index());
        }
    }
    if (sounds)
        sounds->setScriptEventsBlocked(blocked);
    return true;
}

} // namespace kv
