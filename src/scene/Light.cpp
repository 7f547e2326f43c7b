/*
 * Ties a scene light to the shared data entry it was made from and tracks when it must be rebuilt.
 * Pushing joins the entry and gets the textures loaded; popping leaves it and frees them once no
 * owner remains, with the slot's allocated flag shared by the entry's lights. Changes of pose,
 * scale or visibility set a dirty bit, which simulate answers by rebuilding from the data. That
 * data is looked up through the entry at each use and may be null, so callers test it.
 */
#include "scene/Light.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "scene/kinds/LightDataManager.h"
#include "scene/light/KvLight.h"

namespace kv {

namespace {

// Each axis divided by its length; a zero axis stays as it is.
PoseMatrix normalisedAxes(const PoseMatrix& pose)
{
    PoseMatrix out = pose;
    for (Vector3& axis : out.rotation.row)
        if (const float size = length(axis); size != 0.0f)
            axis *= 1.0f / size;
    return out;
}

} // namespace

std::unique_ptr<Light> Light::create(ResourceEntry& entry, const std::string& name, int32_t sceneLink, bool loading)
{
    if (entry.slot().has(SLOT_UNAVAILABLE))
        return nullptr;
    return std::make_unique<Light>(&entry, loading ? std::string() : name, sceneLink);
}

Light::Light(ResourceEntry* entry, const std::string& name, int32_t sceneLink)
    : GameObject(entry ? entry->name() : name), dataName(GameObject::name()),
      lightName_(name.substr(0, MAX_NAME)), entry_(entry), sceneLink_(sceneLink)
{
    if (const KvLight* stored = data()) {
        // The shown bit is still off here, so setting the pose does not mark the light dirty; push
        // does that later for a visible one.
        setWorldPose(stored->pose());
        if ((stored->flags & KvLight::FLAG_HIDDEN) == 0)
            flags_ |= FLAG_SHOWN;
    } else {
        flags_ |= FLAG_SHOWN;
    }
}

Light::Light(std::string name, const PoseMatrix& pose, int32_t sceneLink)
    : GameObject(name), lightName_(GameObject::name()), sceneLink_(sceneLink)
{
    flags_ |= FLAG_SHOWN;
    setWorldPose(pose);
}

Light::~Light()
{
    if ((flags_ & FLAG_PUSHED) != 0)
        logger().error("Deallocate light [%s] before destructor call", lightName_.c_str());
    // Popping here keeps the entry from holding an owner that no longer exists.
    if (registered()) {
        logger().error("Pop light [%s] before destructor call", lightName_.c_str());
        (void)pop();
    }
}

KvLight* Light::data() const
{
    return entry_ ? LightDataManager::lightOf(*entry_) : nullptr;
}

bool Light::validate() const
{
    if (!lightName_.empty())
        return true;
    return logger().error("Fail to validate light: Light must have a name");
}

bool Light::rename(const std::string& name, const Light* holder)
{
    if (name == lightName_)
        return true;
    if (holder && holder != this)
        return logger().error("Light with name [%s] already exist in this scene", name.c_str());
    lightName_ = name.substr(0, MAX_NAME);
    return true;
}

bool Light::push()
{
    if (registered())
        return logger().error("Can't push light [%s] twice", lightName_.c_str());
    bool result = true;
    if (entry_ && entry_->push(*this))
        flags_ |= FLAG_REGISTERED;
    else
        result = false;
    // A registration made above stands even when this fails, so such a light still has to be
    // popped.
    if (!allocateData())
        return logger().error("Can't push light [%s]: Load light data first", lightName_.c_str());
    flags_ |= FLAG_PUSHED;
    markDirtyWhenShown();
    return result;
}

bool Light::pop()
{
    if (!registered())
        return logger().error("Can't pop light [%s]: push first", lightName_.c_str());
    // The light leaves the entry before the owners are checked; otherwise it would count itself
    // and the textures would stay loaded.
    const bool removed = entry_ && entry_->pop(*this);
    flags_ &= ~(FLAG_REGISTERED | FLAG_PUSHED);
    // Nothing draws with the textures once the last light has left.
    if (entry_ && !entry_->hasOwners() && entry_->slot().has(SLOT_ALLOCATED)) {
        entry_->slot().clearFlags(SLOT_ALLOCATED);
        if (KvLight* stored = data(); stored && stored->allocated())
            (void)stored->deallocate();
    }
    return removed;
}

bool Light::allocateData()
{
    if (!entry_)
        return false;
    ResourceSlot& slot = entry_->slot();
    if (slot.has(SLOT_ALLOCATED))
        return true;
    if (slot.has(SLOT_UNAVAILABLE))
        return false;
    KvLight* stored = data();
    if (!stored) {
        logger().resourceError("First load async %s [%s] before loading requirements test", slot.title(), slot.name());
        return false;
    }
    // Data another owner loaded the textures of before the entry knew.
    if (stored->allocated()) {
        slot.setFlags(SLOT_ALLOCATED);
        return true;
    }
    if (environment_ && !environment_->allocateLightData(*stored)) {
        logger().resourceError("%s [%s]: Allocation failed", slot.title(), slot.name());
        return false;
    }
    // Later lights of the entry find this flag and return early without loading again.
    slot.setFlags(SLOT_ALLOCATED);
    return true;
}

void Light::markDirtyWhenShown()
{
    // Flags 0x6, enabled and shown, become 0x800006; 0x2, enabled but hidden, stays as it is until
    // show sets the dirty bit itself.
    if ((flags_ & FLAG_ENABLED) != 0 && (flags_ & FLAG_SHOWN) != 0)
        flags_ |= FLAG_DIRTY;
}

void Light::place(const PoseMatrix& placement)
{
    // Taken from the raw placement because setWorldPose drops the lengths: a third axis of (0, 0,
    // 2) gives scale.z 2 and is stored as (0, 0, 1).
    scale = {length(placement.rotation.row[0]), length(placement.rotation.row[1]), length(placement.rotation.row[2])};
    markDirtyWhenShown();
    setWorldPose(placement);
    const KvLight* stored = data();
    if (!stored)
        return;
    const int32_t time = environment_ ? environment_->lightTimeOfDay() : 1;
    if (time < 0 || time >= KvLight::TIMES_OF_DAY || !environment_)
        return;
    // A name that finds no set leaves the earlier light set in place.
    if (const LightSet* set = environment_->requestLightSet(stored->lightSetNames[static_cast<size_t>(time)]))
        lightSet = set;
}

void Light::setWorldPose(const PoseMatrix& placement)
{
    pose_ = normalisedAxes(placement);
    markDirtyWhenShown();
}

void Light::setScale(const Vector3& size)
{
    scale = size;
    markDirtyWhenShown();
}

void Light::show()
{
    if (!shown())
        shownWhileHidden_ = true;
    flags_ |= FLAG_SHOWN;
    if ((flags_ & FLAG_ENABLED) != 0)
        flags_ |= FLAG_DIRTY;
}

bool Light::relight()
{
    // Unlike a move or a new scale, this marks a hidden or disabled light too.
    flags_ |= FLAG_DIRTY;
    return true;
}

bool Light::simulate(const CurrentTime&, int32_t)
{
    // Following the parent comes before the dirty test, so a pose changed in this step is rebuilt
    // in the same step; a failed evaluation keeps the old pose.
    if (parentLink.parent.index() != 0) {
        PoseMatrix followed;
        if (parentLink.evaluate(followed))
            setWorldPose(followed);
    }
    // Without data the dirty bit is left set, so the rebuild is tried again at the next step.
    if (dirty())
        if (const KvLight* stored = data()) {
            rebuild(*stored);
            if (shownWhileHidden_ && environment_)
                environment_->lightShownAgain(*this);
            shownWhileHidden_ = false;
        }
    return false;
}

KvLight* Light::dataForMaterial(int32_t place) const
{
    if (!entry_)
        return nullptr;
    ResourceSlot& slot = entry_->slot();
    if (slot.has(SLOT_UNAVAILABLE))
        return nullptr;
    KvLight* stored = data();
    if (!stored) {
        // The slot belongs to the entry, so this refuses its other lights as well and makes create
        // return null for it. The check above then returns early, which keeps the error from
        // repeating.
        slot.setFlags(SLOT_UNAVAILABLE);
        logger().resourceError("Can't validate light: resource not loaded at this time");
        return nullptr;
    }
    return stored->material == place || stored->material == KvLight::MATERIAL_BOTH ? stored : nullptr;
}

} // namespace kv
