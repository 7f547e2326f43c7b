// The live objects of Particle and Light poses: the effect or light made,
// relinked, matched, placed and released through the game's pose host.
#include "scene/pose/KvPoseEffect.h"

#include "core/log/Logger.h"
#include "scene/Light.h"
#include "scene/Particle.h"
#include "scene/pose/PoseHelpers.h"
#include "scene/pose/PoseInstanceHost.h"

namespace kv {

namespace {

// Without a game no object is found.
class NoPoseObjects final : public PoseObjectFinder {
public:
    GameObjectLink findObject(const std::string&) override { return 0u; }
};

// Gives null both for a link that no longer resolves and for one that resolves to another type of
// object; the type check is what makes the cast valid.
Particle* liveParticleOf(const GameObjectLink& link)
{
    GameObject* live = link.object();
    return live && live->type() == OBJECT_PARTICLE ? static_cast<Particle*>(live) : nullptr;
}

Light* liveLightOf(const GameObjectLink& link)
{
    GameObject* live = link.object();
    return live && live->type() == OBJECT_LIGHT ? static_cast<Light*>(live) : nullptr;
}

} // namespace

bool KvPose_Particle::push()
{
    // A set word counts as linked even if its object is gone; refresh is the call that checks the
    // object.
    if (instance.word() != 0)
        return true;
    PoseInstanceHost* host = poseInstanceHost();
    instance = GameObjectLink::fromObject(host ? host->findParticle(name().c_str(), true) : nullptr);
    if (instance.word() == 0)
        logger().warning("Can't push WP particle [%s]: Particle NOT created", name().c_str());
    return true;
}

bool KvPose_Particle::createInstance(int32_t)
{
    // Any live object behind the link blocks creation, so callers release first. A link that no
    // longer resolves does not block and is replaced below.
    if (instance.object()) {
        logger().error("Particle [%s]>[%s] already exist", name().c_str(), particleName.c_str());
        return false;
    }
    if (particleName.empty())
        return true;
    // The dash is a marker and not part of the data name: "-smoke" asks the host for "smoke" and
    // hides the result.
    const bool visible = particleName[0] != '-';
    const std::string data = visible ? particleName : particleName.substr(1);
    PoseInstanceHost* host = poseInstanceHost();
    Particle* effect = host ? host->createParticle(data.c_str(), name().c_str(), pose) : nullptr;
    // Zeroed before the result is examined, so a failed creation cannot leave a stale link.
    instance = 0u;
    if (effect) {
        instance = GameObjectLink::fromObject(effect);
        applyToInstance(true);
        (void)effect->setVisible(visible);
    }
    // An effect the scene does not make leaves the pose without one.
    return true;
}

void KvPose_Particle::releaseInstance()
{
    Particle* effect = liveParticleOf(instance);
    if (effect) {
        // A pushed effect is popped before the host deletes it.
        if (effect->pushed())
            (void)effect->pop(false);
        if (PoseInstanceHost* host = poseInstanceHost())
            host->deleteParticle(*effect);
    }
    // Cleared in every case, even when there was no host to delete the effect, so the destructor
    // finds nothing to report.
    instance = 0u;
}

bool KvPose_Particle::refresh()
{
    if (Particle* effect = liveParticleOf(instance)) {
        // An effect with other data or no longer active cannot be reused. It has to be released
        // here because createInstance refuses while the link resolves.
        if (effect->dataName() != particleName || !effect->active())
            releaseInstance();
    }
    // This fails when the link resolves to a live object that is not a particle: liveParticleOf
    // gives null, yet createInstance finds the link occupied.
    if (!liveParticleOf(instance) && !createInstance(0))
        return false;
    applyToInstance(false);
    return true;
}

// The flag is ignored: each call applies parent, name, scale and placement. Failures to attach or
// rename are logged and the remaining steps still run.
void KvPose_Particle::applyToInstance(bool)
{
    Particle* effect = liveParticleOf(instance);
    if (!effect)
        return;
    PoseInstanceHost* host = poseInstanceHost();
    // Stands in as the finder when there is no host, so the pose name can still be split.
    NoPoseObjects none;
    GameObjectLink parentLink;
    std::string instanceName;
    std::string boneName;
    parseParentName(*this, host ? static_cast<PoseObjectFinder&>(*host) : none, parentLink, instanceName,
                    boneName);
    if (const GameObject* parent = parentLink.object()) {
        if (!effect->parentLink.set(boneName.c_str(), parent, PoseMatrix::identity()))
            logger().error("Fail load particle [%s] (%s)", instanceName.c_str(), name().c_str());
    } else {
        // Both parts of the old attachment are cleared, so an effect whose pose name no longer
        // leads to a parent does not stay attached.
        effect->parentLink.parent = 0u;
        effect->parentLink.boneName.clear();
    }
    // The effect found under the wanted name is handed to rename along with that name.
    const Particle* holder = host ? host->findParticle(instanceName.c_str(), false) : nullptr;
    if (!effect->rename(instanceName, holder))
        logger().error("Can't rename particle [%s] to [%s]", effect->name().c_str(), instanceName.c_str());
    effect->setScale(size);
    effect->setPose(pose);
}

void KvPose_Particle::keepInstance()
{
    if (Particle* effect = liveParticleOf(instance))
        effect->ownerFlags &= ~PARTICLE_KEPT_BY_POSE;
}

bool KvPose_Light::push()
{
    if (instance.word() != 0)
        return true;
    PoseInstanceHost* host = poseInstanceHost();
    instance = GameObjectLink::fromObject(host ? host->findLight(name().c_str(), true) : nullptr);
    if (instance.word() == 0)
        return logger().error("Can't push WP light [%s]: Light NOT created", name().c_str());
    return true;
}

bool KvPose_Light::createInstance(int32_t)
{
    if (instance.object()) {
        logger().error("Light [%s]>[%s] already exist", name().c_str(), lightDataName.c_str());
        return false;
    }
    PoseInstanceHost* host = poseInstanceHost();
    // A scene light already bearing the pose's name comes before `lightDataName`, and is taken
    // over even when that name is empty.
    if (Light* placed = host ? host->findSceneLight(name().c_str()) : nullptr) {
        logger().systemInfo("Import scene light [%s] to waypoint light", name().c_str());
        instance = GameObjectLink::fromObject(placed);
        // The pose adopts the light's data name; otherwise the next refresh would see a difference
        // and release the imported light.
        lightDataName = placed->dataName;
        applyToInstance(true);
        return true;
    }
    if (lightDataName.empty())
        return true;
    Light* light = host ? host->addLight(lightDataName.c_str(), name().c_str(), pose) : nullptr;
    instance = 0u;
    // Unlike a particle, a light that cannot be made is a logged error, and having no host leads
    // here as well.
    if (!light)
        return logger().error("Can't create light [%s] instance [%s]", lightDataName.c_str(), name().c_str());
    instance = GameObjectLink::fromObject(light);
    applyToInstance(true);
    return true;
}

void KvPose_Light::releaseInstance()
{
    if (Light* light = liveLightOf(instance)) {
        // As with particles, the pop comes before the deletion, and the link is cleared even
        // without a host.
        if (light->pushed)
            light->pop();
        if (PoseInstanceHost* host = poseInstanceHost())
            host->deleteLight(*light);
    }
    instance = 0u;
}

bool KvPose_Light::refresh()
{
    if (Light* light = liveLightOf(instance)) {
        // Only the data name decides whether the light is kept; there is no test for activity as
        // there is for particles.
        if (light->dataName != lightDataName)
            releaseInstance();
    }
    if (!liveLightOf(instance) && !createInstance(0))
        return false;
    applyToInstance(false);
    return true;
}

void KvPose_Light::applyToInstance(bool)
{
    Light* light = liveLightOf(instance);
    if (!light)
        return;
    PoseInstanceHost* host = poseInstanceHost();
    // The whole pose name is used, with no parent or bone split off. After an import the holder
    // found can be this very light.
    const Light* holder = host ? host->findSceneLight(name().c_str()) : nullptr;
    if (!light->rename(name(), holder))
        logger().error("Can't rename light [%s] to [%s]", light->name().c_str(), name().c_str());
    light->setScale(size);
    light->setWorldPose(pose);
}

} // namespace kv
