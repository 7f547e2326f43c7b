// What the script class "Sprite" does with a sprite: its elements by name,
// and the models and particle effects its screen hides.
#include "scene/Sprite.h"

#include "core/log/Logger.h"
#include "core/object/GameObjectLink.h"
#include "model/Model.h"
#include "scene/Particle.h"
#include "scene/Scene.h"
#include "scene/sprite/KvModelSprite.h"

namespace kv {

namespace {

// Doubles as a return value scripts can see, so an object really named "none" cannot be told from
// a missing one.
constexpr const char* NO_NAME = "none";

// Turns a null script argument into an empty string, so the lookups and the %s log arguments below
// get a valid pointer.
const char* textOf(const char* text)
{
    return text ? text : "";
}

// The name of the object a hidden list holds at `position`; "none" for a
// position outside the list (logged) or an object that is gone.
std::string hiddenEntryName(const std::vector<int32_t>& list, int32_t position, const char* sprite, bool particles)
{
    // The negative test comes first, so the later cast to size_t cannot wrap. With two entries,
    // positions 0 and 1 pass and 2 is refused.
    if (position < 0 || position >= static_cast<int32_t>(list.size())) {
        if (particles)
            logger().scriptError("Sprite [%s]: Invalid hide particle list index", sprite);
        else
            logger().scriptError("Sprite [%s]: Invalid hide object list index", sprite);
        return NO_NAME;
    }
    // The list holds link words, not pointers, so an entry can outlive its object and the lookup
    // may give null.
    const GameObject* object = GameObjectLink(list[static_cast<size_t>(position)]).object();
    // Both branches become a std::string, so the caller gets a copy that does not depend on the
    // object staying alive.
    return object ? object->name() : NO_NAME;
}

} // namespace

// True only when this call changed the element from hidden to shown. The log line is written
// before that test, so showing a shown element is still logged as a script call but returns false.
bool Sprite::elementShow(const char* wanted)
{
    const char* name = textOf(wanted);
    const int32_t index = findElement(name);
    if (index < 0)
        logger().error("ELEMENT_SHOW: Can't find element with name [%s] in sprite [%s]", name, instanceName_.c_str());
    else
        logger().info("Script call: Show element [%s] for sprite [%s]", name, instanceName_.c_str());
    // The index comes from the model while the states live in the sprite's own list, so it is
    // checked against that list too before element() is used.
    if (index < 0 || index >= elementCount() || element(index).shown())
        return false;
    element(index).setVisible(true);
    return true;
}

// Mirror of elementShow: true only for a change from shown to hidden, with the same two range
// checks before the state is touched.
bool Sprite::elementHide(const char* wanted)
{
    const char* name = textOf(wanted);
    const int32_t index = findElement(name);
    if (index < 0)
        logger().error("ELEMENT_HIDE: Can't find element with name [%s] in sprite [%s]", name, instanceName_.c_str());
    else
        logger().info("Script call: Hide element [%s] for sprite [%s]", name, instanceName_.c_str());
    if (index < 0 || index >= elementCount() || !element(index).shown())
        return false;
    element(index).setVisible(false);
    return true;
}

bool Sprite::elementVisible(const char* wanted)
{
    const char* name = textOf(wanted);
    const int32_t index = findElement(name);
    if (index < 0)
        return logger().error("ELEMENT_VISIBLE: Can't find element with name [%s] in sprite [%s]", name,
            instanceName_.c_str());
    // An element the model knows but the sprite keeps no state for counts as not shown.
    return index < elementCount() && element(index).shown();
}

// Asks the model rather than the sprite's list of states, so the answer follows what the model
// holds now.
int32_t Sprite::scriptElementCount() const
{
    return spriteElementCount(model());
}

std::string Sprite::scriptElementName(int32_t index) const
{
    return spriteElementName(model(), index);
}

// The last argument only picks the wording of the error for a bad position.
std::string Sprite::objectName(int32_t position) const
{
    return hiddenEntryName(hiddenObjects, position, instanceName_.c_str(), false);
}

std::string Sprite::particleName(int32_t position) const
{
    return hiddenEntryName(hiddenParticles, position, instanceName_.c_str(), true);
}

// True means the model was found, not that the list changed.
bool Sprite::objectVisible(const char* object, bool show)
{
    const char* name = textOf(object);
    // A sprite without an owning scene takes the same failure path as an unknown name.
    const Model* model = owner_ ? owner_->findModel(name) : nullptr;
    if (!model) {
        logger().error("Can't find game object with name [%s]", name);
        return logger().scriptError("Sprite [%s]: cant change object [%s] visibility", instanceName_.c_str(), name);
    }
    (void)toggleHidden(hiddenObjects, model->selfLink(), show);
    // The result of toggleHidden is dropped, so repeating a call with the same arguments also
    // returns true.
    return true;
}

// Same steps as objectVisible, on the particle list and the scene's effects.
bool Sprite::particleVisible(const char* particle, bool show)
{
    const char* name = textOf(particle);
    const Particle* effect = owner_ ? owner_->findParticle(name) : nullptr;
    if (!effect) {
        logger().error("Can't find particle with name [%s]", name);
        return logger().scriptError("Sprite [%s]: cant change particle [%s] visibility", instanceName_.c_str(), name);
    }
    (void)toggleHidden(hiddenParticles, effect->selfLink(), show);
    return true;
}

} // namespace kv
