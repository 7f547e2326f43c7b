/*
 * Makes particles, places them in the world and carries out scene and script requests on them. The
 * create functions turn away an unusable resource, construct the object and run setup; initialize
 * then builds the layers from the effect and registers them for visibility. Work is handed on
 * through bits in ownerFlags: setPose raises pending bits that renderUpdate acts on later, and
 * setVisible goes through push and pop. The scene is held as a link number and looked up on use,
 * so the scene operations must cope with finding none.
 */
#include "scene/Particle.h"

#include "core/log/Logger.h"
#include "core/object/GameObjectLink.h"
#include "core/resource/ResourceEntry.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/particle/KvParticleData.h"
#include "scene/particle/ParticleHost.h"
#include "model/Model.h"
#include "scene/pose/KvPose.h"

#include <cmath>
#include <cstdio>

namespace kv {

namespace {

// Uses the low 32 bits of the address, so the name differs from run to run. The text is 14
// characters plus 8 hex digits, which fits the 32-byte buffer with its terminator.
std::string autoParticleName(const void* particle)
{
    char text[32];
    const auto low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(particle) & 0xffffffffu);
    std::snprintf(text, sizeof(text), Particle::AUTO_NAME_FORMAT, low);
    return text;
}

// No entry at all counts as usable, and so does an unavailable resource that has a substitute.
bool resourceInvalid(const ResourceEntry* entry)
{
    return entry && entry->slot().has(SLOT_UNAVAILABLE) && !entry->slot().has(SLOT_SUBSTITUTE);
}

} // namespace

std::unique_ptr<Particle> Particle::create(ResourceEntry* entry, bool useName, Scene* scene, const std::string& name,
    ParticleHost* host, const std::string& resourceName)
{
    if (resourceInvalid(entry))
        return nullptr;
    std::string resource = entry ? std::string(entry->slot().nameView()) : resourceName;
    int32_t sceneLink = 0;
    if (scene)
        sceneLink = scene->selfLink();
    // The constructor is private, which rules out make_unique here.
    std::unique_ptr<Particle> made(new Particle(entry, sceneLink, std::move(resource), host));
    made->setup(useName ? name.c_str() : autoParticleName(made.get()).c_str());
    // A missing scene is only reported: the particle is still returned, with link 0, and owner()
    // then finds nothing.
    if (!scene)
        (void)gameObjectError(made.get(), "Memory broken in GameObject index access");
    return made;
}

std::unique_ptr<Particle> Particle::createDetached(ResourceEntry* entry, bool useName, const std::string& name,
    ParticleHost* host, const std::string& resourceName)
{
    // A detached particle is never allocated in the repository, so it takes
    // no slot by construction.
    if (resourceInvalid(entry))
        return nullptr;
    std::string resource = entry ? std::string(entry->slot().nameView()) : resourceName;
    std::unique_ptr<Particle> made(new Particle(entry, 0, std::move(resource), host));
    made->setup(useName ? name.c_str() : "");
    // Set after setup, which rebuilds the flags; a later setup keeps this bit.
    made->ownerFlags |= PARTICLE_DETACHED;
    return made;
}

Particle::Particle(ResourceEntry* entry, int32_t sceneLink, std::string resource, ParticleHost* host)
    : GameObject(std::move(resource)), data_(entry), sceneLink_(sceneLink), host_(host)
{
}

Particle::~Particle()
{
    (void)release();
}

void Particle::setup(const char* name)
{
    emissionFactor = 1.0f;
    sortKey = 0;
    if (name)
        instanceName_ = std::string(name).substr(0, MAX_INSTANCE_NAME);
    pvsIndex = -1;
    (void)setPose(PoseMatrix::identity());
    // These two bits describe ties that a fresh state does not undo. Losing PARTICLE_PUSHED would
    // make pop refuse and leave the particle registered with its context.
    const int32_t kept = ownerFlags & (PARTICLE_PUSHED | PARTICLE_DETACHED);
    ownerFlags = kept | PARTICLE_SHOWN | PARTICLE_SIMULATING | PARTICLE_RELIGHT_PENDING |
        PARTICLE_PVS_UPDATE_PENDING | PARTICLE_PLACED | PARTICLE_SOUND_PENDING;
    scale_ = Vector3{1.0f, 1.0f, 1.0f};
    resetLayerScales();
}

int32_t Particle::sceneIndex() const
{
    // Keeps the low 24 bits of the link: 0x02000005 gives 5.
    return sceneLink_ == 0 ? -1 : (sceneLink_ & 0xffffff);
}

Scene* Particle::owner() const
{
    if (sceneLink_ == 0)
        return nullptr;
    // The link is resolved anew on each call instead of keeping a pointer, and the type check
    // guards the cast should the link lead to another kind of object.
    GameObject* object = GameObjectLink(static_cast<uint32_t>(sceneLink_)).object();
    return object && object->type() == OBJECT_SCENE ? static_cast<Scene*>(object) : nullptr;
}

const KvParticleData* Particle::effect() const
{
    if (!data_)
        return nullptr;
    ResourceSlot& slot = data_->slot();
    // Loads on first use, even from this const method. A slot already marked unavailable is not
    // tried again, and whether a load worked shows only in the data the cast below finds.
    if (!slot.has(SLOT_HEADER) && !slot.has(SLOT_UNAVAILABLE))
        (void)slot.loadHeader(nullptr);
    return dynamic_cast<const KvParticleData*>(slot.data());
}

bool Particle::initialize(const PoseMatrix& pose, bool placeOnly)
{
    pvsIndex = -1;
    (void)setPose(pose);
    if (placeOnly)
        return true;
    // Bounds come before registration because the registry is given the layers' bounds as part
    // volumes. Without a loaded effect no layers are built, yet the result is still true; a failed
    // registration is logged and does not stop the reset.
    if (const KvParticleData* loaded = effect()) {
        buildLayers(loaded->layerCount());
        recomputeBounds();
        if (Scene* scene = owner()) {
            registerVisibility();
            if (pvsIndex < 0)
                logger().error("Particle [%s] is not registered in PVS system", instanceName_.c_str());
            (void)scene;
        }
        ownerFlags |= PARTICLE_RELIGHT_PENDING | PARTICLE_PVS_UPDATE_PENDING;
        resetLayers(host_ ? host_->particleTime() : CurrentTime());
    }
    return true;
}

bool Particle::setPose(const PoseMatrix& pose)
{
    // Measured from the last counted move, not from the previous pose, so slow drift adds up:
    // steps of 0.04 on one axis reach 0.12 at the third and count then. Axes are tested
    // separately, so (0.09, 0.09, 0.09) is no move. The pose itself is stored either way.
    const Vector3 delta = pose.origin - lastMoveOrigin_;
    if (std::fabs(delta.x) > MOVE_THRESHOLD || std::fabs(delta.y) > MOVE_THRESHOLD ||
        std::fabs(delta.z) > MOVE_THRESHOLD) {
        lastMoveOrigin_ = pose.origin;
        ownerFlags |= PARTICLE_RELIGHT_PENDING | PARTICLE_PVS_UPDATE_PENDING;
    }
    pose_ = pose;
    inversePose_ = pose.inverse();
    return true;
}

bool Particle::rename(const std::string& name)
{
    if (name == instanceName_)
        return true;
    // Without a scene there is no holder to clash with, and the new name is accepted.
    Scene* scene = owner();
    return rename(name, scene ? scene->findParticle(name) : nullptr);
}

bool Particle::rename(const std::string& name, const Particle* holder)
{
    if (name == instanceName_)
        return true;
    if (holder && holder != this)
        return logger().error("Particle with name [%s] already exist in this scene", name.c_str());
    instanceName_ = name.substr(0, MAX_INSTANCE_NAME);
    return true;
}

bool Particle::setVisible(bool visible, bool quiet)
{
    // setup already sets PARTICLE_SHOWN, so showing a fresh particle does nothing here; its first
    // push has to be made by a direct call.
    if (has(PARTICLE_SHOWN) == visible)
        return true;
    if (!quiet)
        logger().info("%s particle [%s] (%s)", visible ? "Show" : "Hide", instanceName_.c_str(), dataName().c_str());
    if (visible) {
        // Must be set before push, which clears it again when the graphics detail is too low for a
        // layer; setting it afterwards would undo that.
        ownerFlags |= PARTICLE_SHOWN;
        (void)push();
    } else {
        ownerFlags &= ~PARTICLE_SHOWN;
        if (pushed())
            (void)pop(true);
    }
    return true;
}

bool Particle::setPaused(bool paused, bool quiet)
{
    if (has(PARTICLE_PAUSED) == paused)
        return true;
    if (!quiet)
        logger().info("%s particle [%s] (%s)", paused ? "Pause" : "Play", instanceName_.c_str(), dataName().c_str());
    setFlags(PARTICLE_PAUSED, paused);
    return true;
}

void Particle::reset()
{
    resetLayers(host_ ? host_->particleTime() : CurrentTime());
}

bool Particle::teleport(const std::string& waypoint, const PoseMatrix* pose, float offset)
{
    if (waypoint.empty()) {
        logger().scriptError("Fail teleport particle to empty destination: [%s]->NULL", instanceName_.c_str());
        return false;
    }
    if (!pose)
        return logger().error("Required waypoint with name [%s] to execute TELEPORT for particle object [%s]",
            waypoint.c_str(), instanceName_.c_str());
    if (!std::isfinite(offset))
        return logger().scriptError("Fail teleport particle [%s] to [%s]: the distance is not a number",
            instanceName_.c_str(), waypoint.c_str());
    PoseMatrix moved = *pose;
    // With an unrotated waypoint at (10, 0, 0) and an offset of 2 the particle lands at (12, 0,
    // 0). A negative offset goes the other way.
    moved.origin += pose->rotation.row[0] * offset;
    return setPose(moved);
}

bool Particle::teleport(const std::string& waypoint, float offset)
{
    // Stays null for an empty name, a particle without a scene or an unknown waypoint; the
    // overload called below logs the refusal.
    const KvPose* found = nullptr;
    if (!waypoint.empty())
        if (Scene* scene = owner())
            found = scene->findWaypoint(waypoint.c_str(), true);
    return teleport(waypoint, found ? &found->pose : nullptr, offset);
}

bool Particle::link_object(const std::string& object, const std::string& bone)
{
    Scene* scene = owner();
    const GameObject* parent = scene ? static_cast<const GameObject*>(scene->findModel(object)) : nullptr;
    if (!parent) {
        logger().error("Can't find game object with name [%s]", object.c_str());
        return logger().error("Particle [%s] link: Can't find parent object [%s] to link", instanceName_.c_str(),
            object.c_str());
    }
    // A link word of zero means "not linked" to the frame code, so a set that leaves it zero is
    // treated as failed. The pose does not change here but at the next updateLinkedPose.
    if (!parentLink.set(bone.c_str(), parent, PoseMatrix::identity()) || parentLink.parent.word() == 0)
        return logger().error("Particle [%s] link: Fail link to [%s] bone [%s]", instanceName_.c_str(),
            object.c_str(), bone.c_str());
    return true;
}

bool Particle::unlink()
{
    parentLink.parent = 0u;
    parentLink.boneName.clear();
    return true;
}

void Particle::updateLinkedPose()
{
    if (parentLink.parent.word() == 0) {
        ownerFlags |= PARTICLE_PLACED;
        return;
    }
    PoseMatrix linked;
    const bool placed = parentLink.evaluate(linked);
    // When the parent cannot give a placement, the last pose stays and the cleared bit keeps
    // playSound silent.
    setFlags(PARTICLE_PLACED, placed);
    if (placed)
        (void)setPose(linked);
}

void Particle::playSound()
{
    // has() wants both bits, so the particle must be placed and simulating.
    if (!has(PARTICLE_PLACED | PARTICLE_SIMULATING) || !host_)
        return;
    const KvParticleData* loaded = effect();
    if (!loaded || loaded->sound.empty())
        return;
    if (detached())
        host_->playEffectSound(loaded->sound, 0.2f);
    else
        host_->playPositionalSound(pose_.origin, loaded->sound);
}

bool Particle::relight()
{
    ownerFlags &= ~PARTICLE_RELIGHT_PENDING;
    return true;
}

bool Particle::hide_sprite(const std::string& sprite)
{
    Scene* scene = owner();
    if (!scene)
        return logger().error("script_hide_sprite: Particle [%s] is NOT 3d object", instanceName_.c_str());
    Sprite* screen = scene->findSprite(sprite);
    if (!screen)
        return logger().error("Can't hide particle  [%s] for sprite [%s]: Sprite NOT found", instanceName_.c_str(),
            sprite.c_str());
    (void)Sprite::toggleHidden(screen->hiddenParticles, selfLink(), false);
    logger().info("Script call: Hide particle [%s] for sprite [%s]", instanceName_.c_str(), sprite.c_str());
    return true;
}

bool Particle::show_sprite(const std::string& sprite)
{
    Scene* scene = owner();
    if (!scene)
        return logger().error("script_show_sprite: Particle [%s] is NOT 3d object", instanceName_.c_str());
    Sprite* screen = scene->findSprite(sprite);
    if (!screen)
        return logger().error("Can't show particle [%s] for sprite [%s]: Sprite NOT found", instanceName_.c_str(),
            sprite.c_str());
    // Logged only when the call reports success, whereas hide_sprite logs without looking at the
    // result; both return true once the sprite is found.
    if (Sprite::toggleHidden(screen->hiddenParticles, selfLink(), true))
        logger().info("Script call: Show particle [%s] for sprite [%s]", instanceName_.c_str(), sprite.c_str());
    return true;
}

void Particle::registerVisibility()
{
    if (Scene* scene = owner())
        (void)scene->visibility().registerObject(*this);
}

void Particle::unregisterVisibility()
{
    if (Scene* scene = owner())
        scene->visibility().unregisterObject(*this);
}

} // namespace kv
