// The script object `trigger` (class "Trigger"): the current scene's triggers
// as scripts ask about them, and the names of the Lua handlers for objects
// entering and leaving a trigger. Nothing calls the handlers while no
// physics trigger reports anything; their names are kept and saved with the
// script engine's state.
#pragma once

#include <cstdint>
#include <string>

struct lua_State;

namespace kv {

class GameCommands;
struct StringPair;

class SceneTriggers {
public:
    // `handlers` holds onEnter (first) and onLeave (second); it outlives this.
    SceneTriggers(GameCommands& commands, StringPair& handlers) : commands_(commands), handlers_(handlers) {}

    // Binds the class "Trigger" and publishes this object as `trigger`.
    void registerScript(lua_State* L);

    // Whether the current scene has a trigger of that name.
    bool test(const char* name);
    // The trigger's enable; " Can't find trigger with name [%s]" (a script
    // error) and false for none.
    bool enable(const char* name, bool on);
    // The trigger's count; " Can't find trigger with name [%s]" and 0 for none.
    int32_t count(const char* name);

    const std::string& onEnter() const;
    const std::string& onLeave() const;
    // A name longer than the saved state holds is refused (a script error),
    // so that saving never fails on it.
    void setOnEnter(const char* name);
    void setOnLeave(const char* name);

private:
    void setHandler(std::string& slot, const char* property, const char* name);

    GameCommands& commands_;
    StringPair& handlers_;
};

} // namespace kv
