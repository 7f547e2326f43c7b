/*
 * Carries a sprite through its life in a scene: creation for a resource entry, placement, showing
 * and hiding, and the loss of its host. Creation stores just names and pointers; initialize has to
 * follow, as it sets the pose and sets up the elements once the model is found. The pushed bit
 * says whether the sprite is registered, and the destructor, update, hostGone and setVisible all
 * decide by it.
 */
#include "scene/Sprite.h"

#include "core/log/Logger.h"
#include "core/resource/ResourceEntry.h"
#include "scene/Scene.h"
#include "scene/sprite/KvModelSprite.h"

#include <algorithm>

namespace kv {

std::unique_ptr<Sprite> Sprite::create(ResourceEntry* entry, bool useName, Scene* scene, const std::string& name,
    SpriteHost* host)
{
    // An unavailable resource is refused unless a substitute stands in for it; a null entry
    // passes, for scenes without resources.
    if (entry && entry->slot().has(SLOT_UNAVAILABLE) && !entry->slot().has(SLOT_SUBSTITUTE))
        return nullptr;
    // The GameObject name is the resource's and the instance name the sprite's own: entry "hud"
    // with name "left" gives "hud" and "left". Without an entry, name serves as the resource name
    // too.
    std::string resource = entry ? std::string(entry->slot().nameView()) : name;
    std::string instance = useName ? name.substr(0, MAX_INSTANCE_NAME) : std::string();
    return std::unique_ptr<Sprite>(new Sprite(entry, scene, std::move(resource), std::move(instance), host));
}

Sprite::Sprite(ResourceEntry* entry, Scene* scene, std::string resource, std::string instance, SpriteHost* host)
    : GameObject(std::move(resource)), instanceName_(std::move(instance)), data_(entry), owner_(scene), host_(host)
{
}

Sprite::~Sprite()
{
    // Render contexts hold plain pointers to pushed sprites, so one destroyed while still
    // registered would leave a dangling pointer there.
    if (pushed()) {
        logger().error("Sprite Destructor: Object [%s] is registered: Unregister before release", instanceName_.c_str());
        (void)pop(false);
    }
}

void Sprite::setPose(const PoseMatrix& placement)
{
    pose_ = placement;
    // Normalizing strips any scale, so an axis (0, 2, 0) becomes (0, 1, 0). The inverse is taken
    // afterwards so that it matches the pose kept.
    for (Vector3& axis : pose_.rotation.row)
        axis = normalized(axis);
    inversePose_ = pose_.inverse();
}

void Sprite::initialize(const PoseMatrix& placement)
{
    // The pose comes before the early returns, so an unnamed sprite is still placed although it
    // gets no elements.
    setPose(placement);
    // Without resources at all (a scene without a renderer) there is no
    // model to miss.
    if (instanceName_.empty() || !data_)
        return;
    if (!model()) {
        logger().error("Can't create sprite [%s]: resource not found", GameObject::name().c_str());
        return;
    }
    (void)setupElements(-1);
}

const KvModelSprite* Sprite::model() const
{
    if (!data_)
        return nullptr;
    ResourceSlot& slot = data_->slot();
    // The header is loaded on first use, and a resource marked unavailable is not tried again. The
    // cast gives null for missing data or data of another kind, so callers have to test the
    // result.
    if (!slot.has(SLOT_HEADER) && !slot.has(SLOT_UNAVAILABLE))
        (void)slot.loadHeader(nullptr);
    return dynamic_cast<const KvModelSprite*>(slot.data());
}

int32_t Sprite::sceneIndex() const
{
    if (!owner_) {
        (void)gameObjectError(this, "Memory broken in GameObject index access");
        return 0;
    }
    return owner_->selfLink();
}

bool Sprite::update(const CurrentTime&, int32_t)
{
    if (!pushed())
        for (const auto& state : elements_)
            state->flags &= ~SpriteElementState::FLAG_AMBIENCE;
    return true;
}

bool Sprite::release()
{
    clearElements();
    return true;
}

// SpriteContexts calls this while walking a context's instance list, so the sprite leaves its
// entry directly; going through removeInstance would change the list under that loop.
void Sprite::hostGone()
{
    if (pushed()) {
        if (data_)
            (void)data_->pop(*this);
        ownerFlags &= ~FLAG_PUSHED;
    }
    for (const auto& state : elements_) {
        state->texture.release(false);
        state->flags &= ~SpriteElementState::FLAG_REGISTERED;
    }
    host_ = nullptr;
}

bool Sprite::setVisible(bool show)
{
    if (visible() == show)
        return true;
    logger().info("%s sprite %s", show ? "Show" : "Hide", instanceName_.c_str());
    if (show) {
        ownerFlags |= FLAG_VISIBLE;
        (void)push();
        // Simulates and updates once at once, in that order, instead of waiting for the next
        // regular step.
        const CurrentTime now;
        (void)simulate(now, 0);
        (void)update(now, 0);
    } else {
        ownerFlags &= ~FLAG_VISIBLE;
        if (pushed())
            (void)pop(true);
    }
    return true;
}

// The list holds the hidden indices, and the result tells whether it changed. Removal moves the
// last entry into the gap, so order is lost: showing 2 in [2, 5, 7] leaves [7, 5].
bool Sprite::toggleHidden(std::vector<int32_t>& list, int32_t index, bool visible)
{
    const auto found = std::find(list.begin(), list.end(), index);
    if (visible && found != list.end()) {
        *found = list.back();
        list.pop_back();
        return true;
    }
    if (!visible && found == list.end()) {
        list.push_back(index);
        return true;
    }
    return false;
}

} // namespace kv
