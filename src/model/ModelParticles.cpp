// The particle effects a model's data places on it: made in the model's
// scene, hung on the model or one of its bones, and deleted with it.
#include "model/Model.h"

#include "core/log/Logger.h"
#include "model/ModelSceneHost.h"
#include "model/data/KvModelDefault.h"
#include "model/data/KvModelParticle.h"

#include <algorithm>
#include <string_view>

namespace kv {

namespace {

// Background effects (smoke, mist) run from the start; the others wait for
// the scripts to start them.
constexpr std::string_view RUNNING_PARTICLE_PREFIX = "bg_";

// The name fields are fixed-size arrays: the text ends at the first zero byte, or fills the whole
// array when there is none.
std::string particleText(const KvModelParticle::Name& name)
{
    const auto end = std::find(name.begin(), name.end(), '\0');
    return std::string(name.begin(), end);
}

} // namespace

// Creating and deleting both look a particle up by this name, so the cut at MAX_NAME must stay the
// same for both. Records that differ only past the cut share one name.
std::string Model::compoundName(const std::string& record) const
{
    std::string name = instanceName_;
    name += '.';
    name += record;
    if (name.size() > MAX_NAME)
        name.resize(MAX_NAME);
    return name;
}

bool Model::createParticles(const PoseMatrix& pose)
{
    if (!data_)
        return logger().error("Can't create model [%s] particles: Allocate model data first", name().c_str());
    // Only the links are dropped here; effects still in the scene are found again by name below.
    particles.clear();
    for (const KvModelParticle& record : data_->particles) {
        // A record that yields no particle does not stop the others or change the result.
        GameObjectLink made;
        createParticle(made, record, pose);
    }
    return true;
}

void Model::createParticle(GameObjectLink& out, const KvModelParticle& record, const PoseMatrix& pose)
{
    out = 0;
    if (!sceneHost_)
        return;
    const std::string recordName = particleText(record.name);
    const std::string name = compoundName(recordName);
    // An effect already in the scene under this name is taken as it is: not resized, linked or
    // paused again.
    GameObjectLink particle = sceneHost_->findParticle(name);
    if (particle == 0) {
        const std::string effect = particleText(record.effect);
        Vector3 size = record.size;
        // Axis by axis: a size of (2, 1, 2) under a scale of (1, 3, 1) gives (2, 3, 2).
        for (int axis = 0; axis < 3; ++axis)
            size[axis] *= scale_[axis];
        particle = sceneHost_->createParticle(name, effect, size, pose);
        if (particle == 0)
            return;
        const std::string bone = particleText(record.bone);
        (void)sceneHost_->linkChild(particle, *this, record.local, bone == dataName ? std::string() : bone);
        // The prefix is tested on the record's own name, as the compound one begins with the
        // instance name.
        if (!recordName.starts_with(RUNNING_PARTICLE_PREFIX) && !sceneHost_->particlePaused(particle)) {
            sceneHost_->pauseParticle(particle);
            logger().info("%s particle [%s] (%s)", "Pause", name.c_str(), effect.c_str());
        }
    }
    // Two records can resolve to one particle; listing it once keeps deleteParticles from deleting
    // it twice.
    if (std::find(particles.begin(), particles.end(), particle) == particles.end())
        particles.push_back(particle);
    out = particle;
}

bool Model::deleteParticle(const std::string& recordName)
{
    if (!sceneHost_)
        return true;
    const GameObjectLink particle = sceneHost_->findParticle(compoundName(recordName));
    if (particle == 0)
        return true;
    const auto at = std::find_if(particles.begin(), particles.end(),
        [particle](GameObjectLink link) { return link.index() == particle.index(); });
    // The last link fills the gap, so the order of the list is not kept.
    if (at != particles.end()) {
        *at = particles.back();
        particles.pop_back();
    }
    (void)sceneHost_->deleteParticle(particle);
    return true;
}

bool Model::deleteParticles()
{
    if (sceneHost_)
        for (const GameObjectLink particle : particles)
            if (particle != 0)
                (void)sceneHost_->deleteParticle(particle);
    particles.clear();
    return true;
}

} // namespace kv
