/*
 * Holds one optional registration callback per script module and runs those that are set in enum
 * order. Subsystems call set first; registerAll then walks the table once, and a callback set
 * later runs only if registerAll is called again. The module number indexes both the callbacks and
 * the titles used in error messages.
 */
#include "core/script/ScriptModules.h"

#include "core/log/Logger.h"

#include <exception>
#include <utility>

namespace kv {

namespace {

// Indexed by module number, so the order must match the enum: SCRIPT_MODULE_TIMER is 8 and the
// ninth entry names the timer classes. A missing entry still compiles and leaves the last title
// null.
const char* const MODULE_TITLES[SCRIPT_MODULE_COUNT] = {
    "World, Time",
    "ScreenActions",
    "DialogDataManager",
    "Dialog",
    "Particle",
    "StillFrame",
    "UnicodeEdit",
    "Frame",
    "TimerCoreAPI, TimerAPI, Timer",
    "InputButtonValue, InputCore",
    "InputSetup",
    "InputCursor",
    "InputButton",
    "Game",
    "GameSetup",
    "XmlData",
    "Quest",
    "Variable",
    "Object",
    "Sprite",
    "Light",
    "Controller",
    "Color",
    "SoundManager, Sound",
    "Blender",
    "Trigger",
    "Animations",
    "Morph",
    "IntersectionHelper, IntersectionHelperData2D",
};

} // namespace

const char* ScriptModules::title(ScriptModule module)
{
    return module >= 0 && module < SCRIPT_MODULE_COUNT ? MODULE_TITLES[module] : "?";
}

void ScriptModules::set(ScriptModule module, ScriptModuleRegistration registration)
{
    // A number out of range is ignored; an empty registration clears the module, which registerAll
    // then skips.
    if (module >= 0 && module < SCRIPT_MODULE_COUNT)
        registrations_[static_cast<size_t>(module)] = std::move(registration);
}

bool ScriptModules::isSet(ScriptModule module) const
{
    return module >= 0 && module < SCRIPT_MODULE_COUNT && registrations_[static_cast<size_t>(module)];
}

bool ScriptModules::registerAll(lua_State* L) const
{
    bool allRegistered = true;
    for (int32_t module = 0; module < SCRIPT_MODULE_COUNT; ++module) {
        const ScriptModuleRegistration& registration = registrations_[static_cast<size_t>(module)];
        if (!registration)
            continue;
        try {
            registration(L);
        } catch (const std::exception& failure) {
            // Only failures assign this flag, so a later success cannot turn it back to true.
            allRegistered = logger().error("Can't register script module [%s]: %s",
                                           title(static_cast<ScriptModule>(module)), failure.what());
        } catch (...) {
            allRegistered = logger().error("Can't register script module [%s]: %s",
                                           title(static_cast<ScriptModule>(module)), "unknown exception");
        }
    }
    return allRegistered;
}

} // namespace kv
