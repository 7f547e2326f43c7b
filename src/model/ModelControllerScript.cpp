/*
 * Binds controllers to Lua by the word of their model's link instead of by address. When a
 * controller is handed to a script, toHandle goes from it to its model and takes that link's word.
 * When the script calls a method, resolve turns the word back into a game object and yields the
 * controller that model holds at that moment. A handle taken before setController therefore
 * reaches the new controller afterwards.
 */
#include "model/ModelControllerScript.h"

#include "core/object/GameObjectLink.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/util/StringUtils.h"
#include "model/Model.h"

namespace kv {

namespace {

// A controller is reached through its model: the handle is the model's
// link, resolved to whatever controller the model holds now.
bind::HandlePolicy controllerHandles()
{
    bind::HandlePolicy handles;
    handles.resolve = [](void*, uint64_t handle) -> void* {
        GameObject* object = GameObjectLink(static_cast<uint32_t>(handle)).object();
        // The type is checked before the cast because a link can name any game object and
        // static_cast does not test it. The result is null when the object is gone, is no model,
        // or holds no controller.
        return object && object->type() == OBJECT_MODEL ? static_cast<Model*>(object)->controllerSlot() : nullptr;
    };
    handles.toHandle = [](void*, void* object) -> uint64_t {
        const Model* model = static_cast<ModelControllerSlot*>(object)->model();
        // A controller made without a model has no link to be found by, so its handle is 0.
        return model ? GameObjectLink::fromObject(model).word() : 0;
    };
    return handles;
}

} // namespace

void registerControllerScript(lua_State* L)
{
    bind::ClassBuilder<ModelControllerSlot> controller(L, "Controller");
    controller.handles(controllerHandles())
        .classof("Controller")
        .method("isRun", [](const ModelControllerSlot& self) { return self.isRun(); },
            "Whether the controller runs rather than walks; a walking character never runs.")
        .method("stay", [](ModelControllerSlot& self) { return self.stay(); },
            "Stops where the model stands: the walk ends and the model goes back to standing.")
        .method("go2waypoint",
            [](ModelControllerSlot& self, const char* waypoint) { return self.go2waypoint(boundedName(waypoint)); },
            "Walks the model straight to the current scene's waypoint of that name, facing it; false, logged, "
            "for a waypoint the scene does not have.")
        .method("getState",
            [](const ModelControllerSlot& self, const char* attribute) {
                // A std::string must not be built from a null pointer, so a missing argument
                // becomes empty text.
                return self.getState(attribute ? attribute : "");
            },
            "The name of the current value of an animation state attribute: \"stance\" (crouch, stand, "
            "stand_item), \"movement\" (idle, rotate, walk, run, ...), \"direction\", \"action\" or \"look\", "
            "in any case. An empty text, logged, for any other attribute or a controller without a state.");
}

} // namespace kv
