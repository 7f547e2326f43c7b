/*
 * Builds the identity of a trigger: its object name, its shortened trigger name and the link of
 * its scene.
 */
#include "scene/trigger/Trigger.h"

#include "scene/Scene.h"

namespace kv {
namespace {

// A given name wins unchanged. Otherwise scene "yard" and trigger "gate" make "yard.gate", and
// without a scene ".gate".
std::string triggerObjectName(const Scene* scene, const char* name, const std::string& given)
{
    if (!given.empty())
        return given;
    std::string full = scene ? scene->GameObject::name() : std::string();
    full += '.';
    full += name;
    return full;
}

} // namespace

// The scene is kept as a link, not a pointer. Only the trigger name is cut to 127 characters.
Trigger::Trigger(Scene* scene, const char* name, const PoseMatrix& pose, const Vector3& size,
    const std::string& objectName)
    : GameObject(triggerObjectName(scene, name ? name : "", objectName)), pose_(pose), size_(size),
      triggerName_(std::string(name ? name : "").substr(0, MAX_TRIGGER_NAME)), hasScene_(scene != nullptr),
      sceneLink_(scene ? scene->selfLink() : 0)
{
}

int32_t Trigger::sceneIndex() const
{
    if (!hasScene_) {
        (void)gameObjectError(this, "Memory broken in GameObject index access");
        return 0;
    }
    return sceneLink_;
}

} // namespace kv
