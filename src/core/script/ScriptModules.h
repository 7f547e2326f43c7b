// The script modules, registered in this fixed order when the engine starts:
// each module binds its classes and publishes its globals. A subsystem sets
// the registration of its module; modules nobody set are skipped.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <lua.hpp>

namespace kv {

enum ScriptModule : int32_t {
    SCRIPT_MODULE_WORLD = 0,         // World, Time; global world
    SCRIPT_MODULE_SCREEN_ACTIONS,    // ScreenActions; global actions
    SCRIPT_MODULE_DIALOG_MANAGER,    // DialogDataManager; global dlg
    SCRIPT_MODULE_DIALOG,            // Dialog
    SCRIPT_MODULE_PARTICLE,          // Particle
    SCRIPT_MODULE_STILL_FRAME,       // StillFrame; globals stillframe, window
    SCRIPT_MODULE_UNICODE_EDIT,      // UnicodeEdit; global unicode_edit
    SCRIPT_MODULE_FRAME,             // Frame
    SCRIPT_MODULE_TIMER,             // TimerCoreAPI, TimerAPI, Timer; global timersAPI
    SCRIPT_MODULE_INPUT_CORE,        // InputButtonValue, InputCore; global input
    SCRIPT_MODULE_INPUT_SETUP,       // InputSetup
    SCRIPT_MODULE_INPUT_CURSOR,      // InputCursor
    SCRIPT_MODULE_INPUT_BUTTON,      // InputButton
    SCRIPT_MODULE_GAME,              // Game; global game
    SCRIPT_MODULE_GAME_SETUP,        // GameSetup; global setup
    SCRIPT_MODULE_XML_DATA,          // XmlData; global QGuide
    SCRIPT_MODULE_QUEST,             // Quest; global quest
    SCRIPT_MODULE_VARIABLE,          // Variable; globals globals, locales, locales_temp1 onward
    SCRIPT_MODULE_OBJECT,            // Object
    SCRIPT_MODULE_SPRITE,            // Sprite
    SCRIPT_MODULE_LIGHT,             // Light
    SCRIPT_MODULE_CONTROLLER,        // Controller
    SCRIPT_MODULE_COLOR,             // Color
    SCRIPT_MODULE_SOUND,             // SoundManager, Sound; global soundManager
    SCRIPT_MODULE_BLENDER,           // Blender
    SCRIPT_MODULE_TRIGGER,           // Trigger; global trigger
    SCRIPT_MODULE_ANIMATIONS,        // Animations; global animations
    SCRIPT_MODULE_MORPH,             // Morph; global morphs
    SCRIPT_MODULE_INTERSECTION,      // IntersectionHelper, IntersectionHelperData2D; global intersect
    SCRIPT_MODULE_COUNT
};

using ScriptModuleRegistration = std::function<void(lua_State*)>;

class ScriptModules {
public:
    // The classes of a module, for messages: "World, Time".
    static const char* title(ScriptModule module);

    void set(ScriptModule module, ScriptModuleRegistration registration);
    bool isSet(ScriptModule module) const;

    // Runs the registrations in order. One that throws is logged
    // ("Can't register script module [%s]: %s") and the others still run;
    // false when any failed.
    [[nodiscard]] bool registerAll(lua_State* L) const;

private:
    std::array<ScriptModuleRegistration, SCRIPT_MODULE_COUNT> registrations_;
};

} // namespace kv
