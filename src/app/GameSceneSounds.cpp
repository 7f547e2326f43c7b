/*
 * Joins the scenes' sound lists to the sound core from two sides. Script calls look up the current
 * scene afresh and reach its lists by channel, while a scene's own calls arrive with a GameObject
 * that is cast back to Sound and forwarded. The constructor hooks this object into the core and
 * the destructor unhooks it before it releases the sounds that remain, so the core and the
 * repository must both outlive it. New sounds are made under the core's engine lock and handed to
 * the caller as owner.
 */
#include "app/GameSceneSounds.h"

#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "scene/ObjectRepository.h"
#include "scene/Scene.h"
#include "sound/Sound.h"
#include "sound/SoundAliases.h"
#include "sound/SoundChannel.h"
#include "sound/SoundCommands.h"
#include "sound/SoundCore.h"
#include "sound/SoundHost.h"
#include "sound/SoundSource.h"

#include <mutex>

namespace kv {

namespace {

// The scene side and the sound side each declare these flags, and soundFlags, setSoundFlags and
// clearSoundFlags pass masks between them untranslated. A value changed on one side only must
// therefore stop the build.
static_assert(SceneSoundHost::SOUND_PLAYING == SOUND_PLAYING);
static_assert(SceneSoundHost::SOUND_CONNECTED == SOUND_CONNECTED);
static_assert(SceneSoundHost::SOUND_REGISTERED == SOUND_REGISTERED);
static_assert(SceneSoundHost::SOUND_IN_EVENT == SOUND_IN_EVENT);
static_assert(SceneSoundHost::SOUND_DELETE_PENDING == SOUND_DELETE_PENDING);
static_assert(SceneSoundHost::CREATE_SCENE_SOUND == SOUND_CREATE_SCENE);
static_assert(SceneSoundHost::SOUND_AUTOMATIC == SOUND_RELEASE_AFTER_PLAYING);
static_assert(SceneSoundHost::SOUND_RELEASE_WHEN_STOPPED == SOUND_AUTORELEASE);

// The scenes hand back only the sounds this host made for them.
Sound& asSound(GameObject& object)
{
    // The cast is unchecked: the object must really be a Sound. Where the type is not certain,
    // soundOf tests it first.
    return static_cast<Sound&>(object);
}

const Sound& asSound(const GameObject& object)
{
    return static_cast<const Sound&>(object);
}

// Null and objects of other types both give null, so results of scene lookups can be passed in
// directly.
Sound* soundOf(GameObject* object)
{
    return object && object->type() == OBJECT_SOUND ? &asSound(*object) : nullptr;
}

} // namespace

GameSceneSounds::GameSceneSounds(SoundCore& core, ObjectRepository& objects, std::function<int32_t()> currentScene,
                                 LuaSoundCaller::Hooks scripts)
    : core_(core), objects_(objects), currentScene_(std::move(currentScene)), caller_(std::move(scripts)),
      manager_(core, this)
{
    // The core now holds the address of a member and two callbacks that capture this, so the
    // object must stay at its address until the destructor takes all three back.
    core_.setEventCaller(&caller_);
    core_.setSceneVolumeUpdate([this] { return updateVolumes(); });
    core_.setSceneSoundsDeletion([this](const std::function<void()>&) { releaseAllSceneSounds(); });
}

GameSceneSounds::~GameSceneSounds()
{
    // The hooks go first, so that releasing the sounds below cannot call back into an object that
    // is being destroyed.
    core_.setSceneSoundsDeletion(nullptr);
    core_.setSceneVolumeUpdate(nullptr);
    core_.setEventCaller(nullptr);
    // No handler is heard any more; the sounds must not outlive the core
    // their playback belongs to.
    for (int32_t position = 0; position < objects_.slotCount(); ++position) {
        bool dead = false;
        if (GameObject* object = objects_.slotObject(position, dead); object && !dead && soundOf(object)) {
            (void)asSound(*object).release();
            // Links count from 1 and slots from 0, so slot 0 is destroyed as link 1. The sound is
            // released before its object goes.
            objects_.destroy(position + 1);
        }
    }
}

Scene* GameSceneSounds::currentScene()
{
    const int32_t link = currentScene_ ? currentScene_() : 0;
    // The link may outlast its scene, so it is checked for life before it is resolved; a stale
    // link counts as no current scene.
    return link != 0 && objects_.alive(link) ? objects_.scene(link) : nullptr;
}

void GameSceneSounds::releaseAllSceneSounds()
{
    // Walks the whole repository instead of asking for the current scene, so live scenes that are
    // not current let their sounds go too.
    for (int32_t position = 0; position < objects_.slotCount(); ++position) {
        bool dead = false;
        GameObject* object = objects_.slotObject(position, dead);
        if (object && !dead && object->type() == OBJECT_SCENE)
            (void)static_cast<Scene*>(object)->releaseSounds();
    }
}

Sound* GameSceneSounds::scene_findSound(int32_t channel, const std::string& name)
{
    Scene* scene = currentScene();
    if (!scene) {
        logger().error("Can't search scene sounds: Create scene first");
        return nullptr;
    }
    const int32_t position = scene->findSound(channel, name.c_str());
    // Position 0 is a valid hit; only a negative one means the name was not found.
    return position >= 0 ? soundOf(scene->sound(channel, position)) : nullptr;
}

int32_t GameSceneSounds::scene_soundCount(int32_t channel)
{
    // The channel is checked before the scene, so a bad channel gives -1 even without a scene,
    // while a good channel without a scene gives 0.
    if (!isSoundChannel(channel)) {
        logger().error("INVALID SOUND INDEX");
        return -1;
    }
    Scene* scene = currentScene();
    if (!scene) {
        logger().error("Can't search scene sounds: Create scene first");
        return 0;
    }
    return scene->soundCount(channel);
}

Sound* GameSceneSounds::scene_soundByIndex(int32_t channel, int32_t index)
{
    Scene* scene = currentScene();
    if (!scene) {
        logger().error("Can't search scene sounds: Create scene first");
        return nullptr;
    }
    return soundOf(scene->sound(channel, index));
}

Sound* GameSceneSounds::scene_createSound(int32_t channel, const std::string& alias, const std::string& name)
{
    Scene* scene = currentScene();
    if (!scene) {
        logger().error("Can't create sound [%s]: Create scene first", name.c_str());
        return nullptr;
    }
    return soundOf(scene->addSound(name.c_str(), channel, 0, alias));
}

bool GameSceneSounds::scene_deleteSound(int32_t channel, const std::string& name)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't delete sound [%s]: Create scene first", name.c_str());
    return scene->deleteSound(channel, name.c_str());
}

bool GameSceneSounds::scene_playSound(const std::string& name, const std::string& alias, int32_t channel)
{
    Sound* sound = scene_createSound(channel, alias, name);
    if (sound)
        return sound->play(false, false);
    // Reached only when no sound was made. Any one zero factor silences the whole product: master
    // 0.8 * 1.0 and effect 0.5 * 0.0 give 0, which counts as success, while effect 0.5 * 1.0 gives
    // 0.4 and, with a device present, the error is logged.
    const SoundVolumes& volumes = core_.volumes();
    const float audible = volumes.pairs[SOUND_VOLUME_MASTER].userVolume * volumes.pairs[SOUND_VOLUME_MASTER].scriptFactor *
                          volumes.pairs[SOUND_VOLUME_EFFECT].userVolume * volumes.pairs[SOUND_VOLUME_EFFECT].scriptFactor;
    if (!core_.hasDevice() || audible == 0.0f)
        return true;
    return logger().error("can't play sound [%s]: Sound not created", name.c_str());
}

std::unique_ptr<GameObject> GameSceneSounds::loadSound(int32_t channel, const std::string& resourceName)
{
    if (!isSoundChannel(channel)) {
        logger().error("Invalid sound channel index %i", static_cast<int>(channel));
        return nullptr;
    }
    // The lock spans the source lookup and both attempts at making the sound, because both use the
    // source pointer found here.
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
    return sound;
}

bool GameSceneSounds::updateVolumes()
{
    Scene* scene = currentScene();
    // Having no current scene counts as success, since there are no volumes to update.
    return !scene || scene->updateSoundVolumes();
}

std::unique_ptr<GameObject> GameSceneSounds::createSound(const char* name, int32_t channel, uint32_t flags,
    const std::string& source)
{
    // Declared ahead of the lock, so on leaving the function the lock is released before this
    // pointer is destroyed.
    std::unique_ptr<Sound> owned;
    const std::lock_guard lock(core_.engineLock());
    // The scene flag is added whatever the caller passes, and the new sound comes back through the
    // last argument, not the result.
    if (!core_.createSound(name, channel, source, flags | SOUND_CREATE_SCENE, &owned))
        return nullptr;
    return owned;
}

bool GameSceneSounds::soundsSilenced() const
{
    // One zero factor in the master product is enough to count as silence, just as a missing
    // device is.
    return !core_.hasDevice() || core_.context().masterProduct() == 0.0f;
}

uint32_t GameSceneSounds::soundFlags(const GameObject& sound) const
{
    return asSound(sound).flags();
}

void GameSceneSounds::clearSoundFlags(GameObject& sound, uint32_t flags)
{
    asSound(sound).clearFlags(flags);
}

void GameSceneSounds::setSoundFlags(GameObject& sound, uint32_t flags)
{
    asSound(sound).setFlags(flags);
}

void GameSceneSounds::startSoundBlend(GameObject& sound, double fadeIn, double delay)
{
    asSound(sound).startBlend(fadeIn, delay);
}

void GameSceneSounds::fadeOutSound(GameObject& sound, double seconds)
{
    asSound(sound).fadeOut(seconds);
}

bool GameSceneSounds::soundFading(const GameObject& sound) const
{
    return asSound(sound).script().blend.running;
}

bool GameSceneSounds::playSound(GameObject& sound)
{
    return asSound(sound).play(false, false);
}

double GameSceneSounds::soundSeconds(GameObject& sound)
{
    return asSound(sound).duration();
}

bool GameSceneSounds::stopSound(GameObject& sound, bool notify)
{
    return asSound(sound).stop(notify);
}

bool GameSceneSounds::releaseSound(GameObject& sound)
{
    return asSound(sound).release();
}

bool GameSceneSounds::pushSound(GameObject& sound)
{
    return asSound(sound).push();
}

bool GameSceneSounds::popSound(GameObject& sound)
{
    return asSound(sound).pop();
}

bool GameSceneSounds::disconnectSound(GameObject& sound)
{
    return asSound(sound).disconnect();
}

bool GameSceneSounds::updateSoundVolume(GameObject& sound)
{
    return asSound(sound).updateVolume();
}

bool GameSceneSounds::scriptEventsBlocked() const
{
    // Without a host nothing counts as blocked, and the setter and the dispatch below do nothing.
    const SoundHost* host = core_.context().host;
    return host && host->scriptEventsBlocked();
}

void GameSceneSounds::setScriptEventsBlocked(bool blocked)
{
    if (SoundHost* host = core_.context().host)
        host->setScriptEventsBlocked(blocked);
}

void GameSceneSounds::dispatchScriptEvents()
{
    if (SoundHost* host = core_.context().host)
        host->dispatchScriptEvents();
}

bool GameSceneSounds::playPositionalSound(const float (&position)[3], const std::string& alias)
{
    // The kv:: prefix is needed: inside the class the member of the same name hides the free
    // function. The same holds for the three calls below. The null stands for a sound without a
    // name.
    return kv::playPositionalSound(core_, nullptr, {position[0], position[1], position[2]}, alias.c_str());
}

bool GameSceneSounds::playNamedPositionalSound(const std::string& name, const float (&position)[3],
    const std::string& alias)
{
    // An empty name becomes null, which makes the call the same as that of playPositionalSound.
    return kv::playPositionalSound(core_, name.empty() ? nullptr : name.c_str(),
        {position[0], position[1], position[2]}, alias.c_str());
}

bool GameSceneSounds::stopEffectSounds(const std::string& name)
{
    return kv::stopEffectSounds(core_, name.c_str());
}

bool GameSceneSounds::playEffectSound(const std::string& alias, float fade)
{
    return kv::playEffectSound(core_, alias.c_str(), fade);
}

} // namespace kv
