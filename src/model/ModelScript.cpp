/*
 * Builds the script class through which Lua reads and drives models. A script holds a number
 * rather than a pointer: the handle policy turns a model into its repository link word and back,
 * looking the object up again and checking its type. Most members are small lambdas that forward
 * to the model; the ones that need the current scene or a path grid go through the host pointer
 * they captured. After the members defined here, the same builder is passed to helpers that add
 * the element, animation, action, link and tracking members.
 */
#include "model/ModelScript.h"

#include "core/log/Logger.h"
#include "core/object/GameObjectLink.h"
#include "core/math/PoseMatrix.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/util/StringUtils.h"
#include "model/Model.h"
#include "model/ModelScriptHost.h"
#include "model/ModelScriptMembers.h"
#include "model/anim/AnimationChannel.h"
#include "model/anim/AnimationInstance.h"

#include <string>

namespace kv {

namespace {

// Models are reached through their repository links.
bind::HandlePolicy modelHandles()
{
    // The two lambdas must stay exact inverses: the word that toHandle produces is what resolve
    // later looks up.
    bind::HandlePolicy handles;
    // A link that finds no object, or finds an object of another type, gives null, so the downcast
    // is reached only after the type check. The result leaves as a Model pointer turned into
    // void*; toHandle casts back to the same type, and returning the GameObject pointer here
    // instead could shift the address under that cast.
    handles.resolve = [](void*, uint64_t handle) -> void* {
        GameObject* object = GameObjectLink(static_cast<uint32_t>(handle)).object();
        return object && object->type() == OBJECT_MODEL ? static_cast<Model*>(object) : nullptr;
    };
    // The link word is 32 bits wide in the 64-bit handle, which is why resolve can narrow it
    // without losing anything.
    handles.toHandle = [](void*, void* object) -> uint64_t {
        return GameObjectLink::fromObject(static_cast<Model*>(object)).word();
    };
    return handles;
}

// Whether the model stands on its scene's path grid: a passable cell lies
// under the point half a unit above its feet, and that point is neither
// below the cell nor two units or more above it.
bool onPathGrid(const Model& model, ModelScriptHost* host)
{
    PoseMatrix pose;
    (void)model.getWorldPose(pose);
    // The probe is raised so that a cell slightly higher than the feet still lies under it.
    const Vector3 probe {pose.origin.x, pose.origin.y + 0.5f, pose.origin.z};
    // Without a host a default-made probe result stands in, so the code below needs no second null
    // check.
    const ModelScriptHost::GridProbe found = host ? host->probePathGrid(model, probe) : ModelScriptHost::GridProbe {};
    if (!found.grid)
        return logger().error("Can't find grid [%s]", model.dataName.c_str());
    // With the feet at height 10 the probe is at 10.5: a cell at 10 gives 0.5 and passes, one at
    // 10.5 gives 0 and still passes, one at 8.5 gives 2 and fails.
    const float above = probe.y - found.cellHeight;
    return found.cell && above >= 0.0f && above < 2.0f;
}

} // namespace

// The host may be null, and the members that use it here test for that. The lambdas copy the
// pointer, so a host that is given must outlive every script call made through this class. The
// sequence and voice members turn a null text into an empty string before the model sees it.
void registerModelScript(lua_State* L, ModelScriptHost* host)
{
    bind::ClassBuilder<Model> object(L, "Object");
    object.handles(modelHandles())
        .classof("Object")
        .method("object_name", [](const Model& self) { return self.name(); }, "The model's name in its scene.")
        .method("model_name", [](const Model& self) { return self.dataName; },
            "The name of the model file the model shows.")
        .method("current_lightset", [](const Model& self) { return self.lightSetName(); },
            "The name of the light set the model is lit by.")
        .method("sequence", [](Model& self, const char* text) { return self.sequence(text ? text : ""); },
            "Plays an animation sequence text on the body channel; the model animates from then on (a portal "
            "tied to it opens). A text \"$group\" plays the body and face sequences the scene's crowd table "
            "gives the model. False, logged, when the text cannot be played.")
        .method("face_sequence", [](Model& self, const char* text) { return self.face_sequence(text ? text : ""); },
            "Plays an animation sequence text on the face channel; false, logged, when it cannot be played.")
        .method("sequence_idle", [](Model& self, const char* text) { return self.sequence_idle(text ? text : ""); },
            "Plays an idle sequence on the body channel: its animations are replayed whenever the channel runs "
            "out. A single animation plays as an ordinary sequence (logged). False when it cannot be played.")
        .method("face_sequence_idle",
            [](Model& self, const char* text) { return self.face_sequence_idle(text ? text : ""); },
            "The idle sequence of the face channel, as sequence_idle.")
        .method("voice", [](Model& self, const char* name) { return self.voice(name ? name : ""); },
            "Plays the voice of that name with its lip-sync, replacing a voice that plays; its length in "
            "seconds, 0 when it does not start (a hidden model does not speak).")
        .method("test_voice", [](const Model& self) { return self.test_voice(); }, "Whether a voice plays.")
        .method("stop_voice", [](Model& self) { self.stop_voice(); },
            "Ends the voice at once; the lip-sync morph comes to rest.")
        .method("test_open", [](const Model& self) { return self.test_open(); },
            "Whether an animation plays on the body or the face channel.")
        .method("animation_count", [](const Model& self) { return self.animation.channels[0].count(); },
            "The number of animation instances on the body channel.")
        .method(
            "animation_name",
            [](const Model& self, int32_t index) {
                const AnimationChannel& body = self.animation.channels[0];
                // The range is tested before the channel is asked: with three instances, indexes 0
                // to 2 reach it, while -1 and 3 give null.
                const AnimationInstance* instance =
                    index >= 0 && index < body.count() ? body.instance(index) : nullptr;
                // Null from the channel itself ends in the same answer as a bad index. Both arms
                // build a std::string, so the script gets its own copy of the name.
                return instance ? std::string(instance->name()) : std::string("INVALID");
            },
            "(index): the animation name of the body channel's instance of that index (from 0); \"INVALID\" for "
            "an index outside the channel's instances.")
        .method("drawn",
            [](const Model& self) {
                // A model of a model file is drawn as its render preparation
                // judged it; a model without one is not drawn at all.
                return self.drawn() && self.resourceEntry() != nullptr && self.modelInView();
            },
            "Whether the scene draws the model: shown, with a model file of the game's, and seen through "
            "the scene's visibility areas and portals at the last update.")
        .method(
            "teleport",
            [host](Model& self, const char* waypoint, float distance) {
                const std::string name = boundedName(waypoint);
                // The name is tested before the lookup, so the host is never asked for an empty
                // one.
                const PoseMatrix* pose = host && !name.empty() ? host->waypointPose(name) : nullptr;
                // Called even when the pose is null, which leaves the refusal and its result to
                // the model.
                return self.teleportToWaypoint(name, pose, distance);
            },
            "Places the model on the current scene's waypoint of that name, the distance along the waypoint's "
            "first axis (the way the model then faces); false, logged, for an empty or unknown name.")
        .method(
            "isInCameraArea",
            [host](const Model& self) {
                PoseMatrix pose;
                (void)self.getWorldPose(pose);
                return host && host->autoCameraInArea(pose);
            },
            "Runs the automatic camera of the current scene's camera once from the model's placement and tells "
            "whether the main character stands in one of the camera areas of the camera mask; false without a "
            "camera.")
        .method("isOnPathGrid", [host](const Model& self) { return onPathGrid(self, host); },
            "Whether the model stands on a passable cell of its own scene's path grid; false, logged, when the "
            "scene has no grid.")
        .property("look_distance", [](const Model& self) { return self.look_distance; },
            [](Model& self, float distance) { self.look_distance = distance; },
            "How far away the model notices what it may turn its head to (the settings' "
            "character.interest_distance for a new model).")
        .property("walk_distance", [](const Model& self) { return self.walk_distance; },
            [](Model& self, float distance) { self.walk_distance = distance; },
            "The distance at which the model follows the main character; -1 when it does not follow.");
    // The helpers extend the builder that already carries the handle policy, so their members
    // resolve models the same way. Only the element and link helpers are given the host.
    addModelElementMembers(object, host);
    addModelAnimationMembers(object);
    addModelActionMembers(object);
    addModelLinkMembers(object, host);
    addModelTrackingMembers(object);
}

} // namespace kv
