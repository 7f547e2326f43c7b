/*
 * Lets scripts ask about the current scene's triggers by name and holds the way to two handler
 * names. Each question looks the trigger up afresh through the game commands, so no trigger
 * pointer is kept across a scene change. The handler names live in the StringPair given at
 * construction, and both setters pass one length check before writing to it.
 */
#include "app/SceneTriggers.h"

#include "app/GameCommands.h"
#include "core/log/Logger.h"
#include "core/script/StringPair.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "scene/trigger/Trigger.h"

#include <cstring>

namespace kv {
namespace {

constexpr const char* NO_SUCH_TRIGGER = " Can't find trigger with name [%s]";

} // namespace

bool SceneTriggers::test(const char* name)
{
    return commands_.scene_findTrigger(name) != nullptr;
}

bool SceneTriggers::enable(const char* name, bool on)
{
    Trigger* trigger = commands_.scene_findTrigger(name);
    // A null name is logged as empty text, because %s needs a real string.
    if (!trigger)
        return logger().scriptError(NO_SUCH_TRIGGER, name ? name : "");
    return trigger->enable(on);
}

int32_t SceneTriggers::count(const char* name)
{
    const Trigger* trigger = commands_.scene_findTrigger(name);
    // A trigger that exists can also report 0, so a script that must tell the two cases apart
    // calls test first.
    if (!trigger) {
        (void)logger().scriptError(NO_SUCH_TRIGGER, name ? name : "");
        return 0;
    }
    return trigger->count();
}

const std::string& SceneTriggers::onEnter() const
{
    return handlers_.first;
}

const std::string& SceneTriggers::onLeave() const
{
    return handlers_.second;
}

void SceneTriggers::setOnEnter(const char* name)
{
    setHandler(handlers_.first, "onEnter", name);
}

void SceneTriggers::setOnLeave(const char* name)
{
    setHandler(handlers_.second, "onLeave", name);
}

void SceneTriggers::setHandler(std::string& slot, const char* property, const char* name)
{
    const char* text = name ? name : "";
    // The length is in bytes without the closing null. A name of exactly MAX_LENGTH bytes is
    // accepted; one byte more is refused, and the slot keeps its former name.
    if (std::strlen(text) > static_cast<size_t>(StringPair::MAX_LENGTH)) {
        (void)logger().scriptError("Can't set trigger %s: handler name longer than %d bytes", property,
            StringPair::MAX_LENGTH);
        return;
    }
    // Null has become empty text by now, so a null name clears the handler.
    slot = text;
}

void SceneTriggers::registerScript(lua_State* L)
{
    // The property setters go through setOnEnter and setOnLeave, so an assignment from a script
    // meets the same length check as a call from C++.
    bind::ClassBuilder<SceneTriggers>(L, "Trigger")
        .classof("Trigger")
        .method("test", &SceneTriggers::test, "(name): whether the current scene has a trigger of that name.")
        .method("enable", &SceneTriggers::enable,
            "(name, on): switches the trigger's detection; false when nothing changed, and always false for "
            "switching on while no physics trigger is bound (logged).")
        .method("count", &SceneTriggers::count, "(name): the trigger's saved count; 0 for a trigger never saved.")
        .property("onEnter", [](const SceneTriggers& self) { return self.onEnter(); },
            [](SceneTriggers& self, const char* name) { self.setOnEnter(name); },
            "The global function meant for an object entering a trigger; saved with the game.")
        .property("onLeave", [](const SceneTriggers& self) { return self.onLeave(); },
            [](SceneTriggers& self, const char* name) { self.setOnLeave(name); },
            "The global function meant for an object leaving a trigger; saved with the game.");
    bind::Module(L).global("trigger", *this, "The current scene's triggers and their handler names.");
}

} // namespace kv
