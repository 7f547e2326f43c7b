// The member of "Object" that tells how far a character's bone stands turned
// from its rest: what its animations and its look at someone give it at the
// last pose, so a script can tell, say, whether a head has turned.
#include "model/Model.h"
#include "model/ModelScriptMembers.h"
#include "model/anim/ModelSkeleton.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace kv {

namespace {

// Degrees between the bone's posed rotation and its bind rotation, both
// relative to its parent; q and -q are the same rotation. -1 for a bone the
// model's skeleton does not have.
float boneTurnDegrees(const Model& model, const char* name)
{
    const int32_t index = name && *name ? model.findBone(name) : -1;
    if (index < 0)
        return -1.0f;
    const SkeletonBone& bone = model.animation.skeleton.bones[static_cast<size_t>(index)];
    const float cosine = std::min(std::fabs(dot(bone.local.rotation, bone.bind.rotation)), 1.0f);
    return 2.0f * std::acos(cosine) * 180.0f / std::numbers::pi_v<float>;
}

} // namespace

void addModelTrackingMembers(bind::ClassBuilder<Model>& object)
{
    object.method("bone_turn", [](const Model& self, const char* bone) { return boneTurnDegrees(self, bone); },
        "(bone): how many degrees the model's bone of that name stands turned from its rest pose at the last "
        "pose, by its animations and by the look that turns eyes, head and spine to what the character looks "
        "at; -1 when the model has no such bone.");
}

} // namespace kv
