/*
 * Gives Lua scripts a class for lights with two methods, hide and show, each passed straight on to
 * the light. A script's handle is the light's repository link, not a pointer. One callback turns a
 * light into its link, and the other yields null unless a live light answers to that link.
 */
#include "scene/LightScript.h"

#include "core/script/bind/ClassBuilder.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"

namespace kv {

namespace {

void* resolveScriptLight(void* context, uint64_t handle)
{
    auto& objects = *static_cast<ObjectRepository*>(context);
    const auto link = static_cast<int32_t>(handle);
    // Testing alive() first lets a stale link end as null without the log message object() would
    // write.
    GameObject* object = link != 0 && objects.alive(link) ? objects.object(link) : nullptr;
    return object && object->type() == OBJECT_LIGHT ? dynamic_cast<Light*>(object) : nullptr;
}

uint64_t scriptLightHandle(void*, void* object)
{
    return static_cast<uint32_t>(GameObject::link(static_cast<Light*>(object)));
}

} // namespace

void registerLightScript(lua_State* L, ObjectRepository& objects)
{
    bind::HandlePolicy handles;
    handles.context = &objects;
    handles.resolve = &resolveScriptLight;
    handles.toHandle = &scriptLightHandle;
    bind::ClassBuilder<Light>(L, "Light")
        .handles(handles)
        .classof("Light")
        .method("hide", [](Light& light) { light.hide(); }, "Hides the light: it lights nothing until shown.")
        .method("show", [](Light& light) { light.show(); },
            "Shows the light; it works out its reach again at the next step.");
}

} // namespace kv
