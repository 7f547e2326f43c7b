// The script class "Object"'s reading of the body channel: how long its
// sequence has left, and the phase, direction and speed of its animations on
// the body's layer.
#include "model/Model.h"
#include "model/ModelScriptMembers.h"

namespace kv {

namespace {

const AnimationChannel& body(const Model& model) { return model.animation.channels[0]; }

} // namespace

void addModelAnimationMembers(bind::ClassBuilder<Model>& object)
{
    object
        .method("anim_period", [](const Model& self) { return static_cast<float>(body(self).remaining); },
            "The seconds left of the sequence the body channel plays.")
        .method("anim_position", [](const Model& self) { return body(self).phaseOf(Model::BODY_MASK); },
            "The body channel's phase on the body layer: its animations' phases weighted by their blend.")
        .method("anim_direction", [](const Model& self) { return body(self).directionOf(Model::BODY_MASK); },
            "1 or -1, the way the body channel's first animation on the body layer plays; 0 when none plays.")
        .method("anim_speed", [](const Model& self) { return body(self).speedOf(Model::BODY_MASK); },
            "The speed of the body channel's first animation on the body layer; 0 when none plays.")
        .method("stop_force_animation_update", [](Model& self) { self.flags &= ~ModelFlag::ALWAYS_ANIMATE; },
            "Lets the model's animation rest again while no view sees it.");
}

} // namespace kv
