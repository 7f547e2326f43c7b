/*
 * Passes a model's requests on to the scene around it: sounds go to the scene's sound host, script
 * events to its host, and particles and models are found or made by the scene itself. The hosts
 * are fetched anew on each call and may be missing, in which case the request does nothing and
 * answers false.
 */
#include "scene/SceneModelHost.h"

#include "core/object/GameObject.h"
#include "scene/Particle.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"
#include "scene/SceneParticleHost.h"
#include "scene/SceneSoundHost.h"

namespace kv {

bool SceneModelHost::playPositionalSound(const std::string& name, const Vector3& position, const std::string& alias)
{
    SceneSoundHost* sounds = scene_.soundHost();
    const float at[3] = {position.x, position.y, position.z};
    return sounds && sounds->playNamedPositionalSound(name, at, alias);
}

bool SceneModelHost::stopEffectSounds(const std::string& name)
{
    SceneSoundHost* sounds = scene_.soundHost();
    return sounds && sounds->stopEffectSounds(name);
}

bool SceneModelHost::postScriptEvent(ScriptEvent& event)
{
    return scene_.host_ && scene_.host_->postScriptEvent(event);
}

// A link that resolves to no particle is ignored. Otherwise the particle is unpaused first, then
// its layers are cleared at the particle host's present time.
void SceneModelHost::restartParticle(GameObjectLink particle)
{
    Particle* found = scene_.resolveAs<Particle>(particle, OBJECT_PARTICLE);
    if (!found)
        return;
    (void)found->setPaused(false, true);
    found->clearLayers(scene_.particleHost().particleTime());
}

bool SceneModelHost::playParticleEffect(const std::string& effect, const PoseMatrix& pose)
{
    return scene_.createParticle(effect, nullptr, 1.0f, pose) != nullptr;
}

Model* SceneModelHost::findModel(const std::string& name)
{
    return scene_.findModel(name);
}

} // namespace kv
