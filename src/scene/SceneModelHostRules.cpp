// What a model's animation control asks of its scene.
#include "scene/SceneModelHost.h"

#include "model/Model.h"
#include "scene/Scene.h"
#include "scene/SceneHost.h"

namespace kv {

AnimCtrlRulesManager* SceneModelHost::animationRules()
{
    return scene_.host_ ? scene_.host_->animationRules() : nullptr;
}

Model* SceneModelHost::attachedChild(const Model& parent) const
{
    return scene_.findLinkedModel(&parent);
}

} // namespace kv
