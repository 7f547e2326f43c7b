#include "model/ModelScript.h"

#include "core/object/GameObjectLink.h"
#include "core/script/bind/ClassBuilder.h"
#include "model/Model.h"
#include "model/ModelContext.h"

#include <string>

namespace kv {

namespace {

// Models are reached through their repository links.
bind::HandlePolicy modelHandles()
{
    bind::HandlePolicy handles;
    handles.resolve = [](void*, uint64_t handle) -> void* {
        GameObject* object = GameObjectLink(static_cast<uint32_t>(handle)).object();
        return object && object->type() == OBJECT_MODEL ? static_cast<Model*>(object) : nullptr;
    };
    handles.toHandle = [](void*, void* object) -> uint64_t {
        return GameObjectLink::fromObject(static_cast<Model*>(object)).word();
    };
    return handles;
}

} // namespace

void registerModelScript(lua_State* L)
{
    bind::ClassBuilder<Model>(L, "Object")
        .handles(modelHandles())
        .classof("Object")
        .method("object_name", [](const Model& self) { return self.name(); }, "The model's name in its scene.")
        .method("sequence", [](Model& self, const char* text) { self.sequence(text); },
            "Plays an animation sequence text on the body channel; the model animates from then on (a portal "
            "tied to it opens).")
        .method("drawn", [](const Model& self) { return self.drawn() && self.context && self.context->shown(); },
            "Whether the scene draws the model: shown, with a mesh of the game's, and seen through the scene's "
            "visibility areas and portals at the last update.");
}

} // namespace kv
