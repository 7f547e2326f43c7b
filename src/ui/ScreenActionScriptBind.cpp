// The binding of "ScreenActions". `visible` is both a method (the grids of
// the whole screen shown) and a property (the current action's grid): a
// read gives the method, so `actions:visible(true)` calls it, and an
// assignment runs the property's setter.
#include "ui/ScreenActionScript.h"

#include "core/script/bind/Binding.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "core/script/bind/ObjectHeader.h"

namespace kv {

namespace {

// actions:visible(bool); nothing is raised, a call on anything else does
// nothing.
int showScreenGrids(lua_State* L)
{
    // Slot 1 holds the object of a colon call, so the flag sits in slot 2. Lua's own truth rule
    // applies: a missing argument, nil or false hides the grids, and any other value shows them,
    // the number 0 included. So `actions:visible()` hides and `actions:visible(0)` shows.
    const bool show = lua_toboolean(L, 2) != 0;
    // The object check below works through the binding found for this Lua state; when there is
    // none, the call ends quietly instead of raising a Lua error.
    const bind::Binding* binding = bind::Binding::find(L);
    void* object = nullptr;
    // The order of the tests matters: the binding is dereferenced for the fetch, so it is tested
    // first, and `object` is looked at only after the fetch has answered FETCH_OK. The type id and
    // the cast must name the same class, because `object` is a void pointer and the id is all that
    // ties it to ScreenActionScript. With a dot instead of a colon, as in `actions.visible(true)`,
    // slot 1 holds a boolean and nothing is shown or hidden.
    if (binding && bind::fetchObject(L, 1, *binding, bind::typeIdOf<ScreenActionScript>(), object) == bind::FETCH_OK &&
        object)
        static_cast<ScreenActionScript*>(object)->showScreen(show);
    // Zero results go back to Lua, so an assignment from the call gives nil, and a script can't
    // tell a refused object from a call that went through.
    return 0;
}

} // namespace

// Describes the class first and then publishes this object as the global. Scripts act on the
// object itself, so the current action name in layer_ and the host are shared between scripts and
// C++ callers, and the object has to stay alive for as long as scripts can reach `actions`.
void ScreenActionScript::registerScript(lua_State* L)
{
    using S = ScreenActionScript;
    // Script names are separate from C++ names, so renaming a member here breaks scripts while
    // renaming the C++ method does not. Near-twins differ in target and failure value:
    // `layer_getOrder` acts on the current action and answers -1 without one, `get_layer_order`
    // takes a name and answers 0. Lambdas stand where a member doesn't fit directly: the colour
    // readers fix the component, so `layer_getColorG` becomes layerGetColor(1), and `layer` is
    // wrapped in a std::string. The builder is a temporary, so it is destroyed at the closing
    // semicolon, before the global is set.
    bind::ClassBuilder<S>(L, "ScreenActions")
        .classof("ScreenActions")
        .property("screen", [](S& self) { return self.screen(); }, [](S& self, const char* name) { self.setScreen(name); },
            "The selected screen of the current scene (\"\" without a scene); setting it selects a screen of the "
            "scene's screen-action data, an unknown name is logged and the selection kept.")
        .property("layer", [](const S& self) { return std::string(self.layer()); },
            [](S& self, const char* name) { self.setLayer(name); },
            "The current action's name (cut to 127 characters), taken unchecked; the editing members act on it.")
        .property("visible", [](S& self) { return self.layerVisible(); },
            [](S& self, bool visible) { self.setLayerVisible(visible); },
            "Assigning shows (true) or hides the current action's grid, logged; read it as "
            "actions:get_layer_visible(actions.layer).")
        .rawMethod("visible", showScreenGrids,
            "(bool): shows or hides the action grids of the current scene's screen; logged without a scene.")
        .method("screen_count", &S::screenCount, "The number of screens of the scene's data; -1 without data.")
        .method("screen_name", &S::screenName,
            "The name of screen index (1-based); \"INVALID\" without data, \"INVALID_INDEX\" outside 1..count.")
        .method("screen_test", &S::screenTest, "Whether a screen of that name exists; false without data.")
        .method("screen_rename", &S::screenRename,
            "Renames the selected screen, keeping its actions and the selection; an empty or used name is refused.")
        .method("screen_add", &S::screenAdd, "Adds an empty screen (not selected); an empty or used name is refused.")
        .method("screen_del", &S::screenDel, "Deletes the selected screen and clears the selection.")
        .method("get_screen_x", &S::screenX,
            "The x of the origin of the scene's sprite named as screen index; 0 when there is none.")
        .method("get_screen_y", &S::screenY,
            "The y of the origin of the scene's sprite named as screen index; 0 when there is none.")
        .method("layer_count", &S::layerCount, "The number of actions of the selected screen; -1 without one.")
        .method("layer_name", &S::layerName, "The name of action index (1-based) in name order.")
        .method("layer_sorted_name", &S::layerSortedName,
            "The name of action index (1-based) by descending order value, equal orders in name order.")
        .method("layer_test", &S::layerTest, "Whether the selected screen has an action of that name.")
        .method("layer_rename", &S::layerRename,
            "Renames the current action and keeps it current; an empty or used name is refused.")
        .method("layer_add", &S::layerAdd,
            "Adds an action (not made current) with the next palette colour, order 0, help point (0, 0) and a "
            "clear grid; an empty or used name is refused.")
        .method("layer_del", &S::layerDel, "Deletes the current action; the current name becomes empty.")
        .method("layer_getOrder", &S::layerGetOrder, "The current action's order; -1 without one.")
        .method("layer_setOrder", &S::layerSetOrder,
            "Sets the current action's order; a negative order or one another action holds is refused.")
        .method("layer_getX", &S::layerGetX, "The x of the current action's help point; -1 without one.")
        .method("layer_getY", &S::layerGetY, "The y of the current action's help point; -1 without one.")
        .method("layer_setXY", &S::layerSetXY, "Sets the current action's help point; x and y in 0..1024.")
        .method("layer_set", &S::layerSet, "(x, y, bool): sets or clears grid cell (0..255, 0..191) of the action.")
        .method("layer_setColor", &S::layerSetColor, "(r, g, b): the current action's grid colour, 0 to 1.")
        .method("layer_getColorR", [](S& self) { return self.layerGetColor(0); },
            "The red of the current action's colour; -1 without one.")
        .method("layer_getColorG", [](S& self) { return self.layerGetColor(1); },
            "The green of the current action's colour; -1 without one.")
        .method("layer_getColorB", [](S& self) { return self.layerGetColor(2); },
            "The blue of the current action's colour; -1 without one.")
        .method("get_layer_order", &S::getLayerOrder, "The order of the named action; 0 when there is none.")
        .method("get_layer_x", &S::getLayerX, "The help point x of the named action; 0 when there is none.")
        .method("get_layer_y", &S::getLayerY, "The help point y of the named action; 0 when there is none.")
        .method("set_layer_order", &S::setLayerOrder,
            "(name, order): sets the named action's order, unchecked for sign and uniqueness.")
        .method("get_layer_colorR", [](S& self, const char* name) { return self.getLayerColor(name, 0); },
            "The red of the named action's colour.")
        .method("get_layer_colorG", [](S& self, const char* name) { return self.getLayerColor(name, 1); },
            "The green of the named action's colour.")
        .method("get_layer_colorB", [](S& self, const char* name) { return self.getLayerColor(name, 2); },
            "The blue of the named action's colour.")
        .method("get_layer_visible", &S::getLayerVisible, "1 when the named action's grid is shown, else 0.")
        .method("set_layer_visible", &S::setLayerVisibleByName, "(name, bool): shows or hides the named action's grid.")
        .method("beginDraw", &S::beginDraw, "(bool): marks action drawing begun (true) or ended (false).")
        .method("endDraw", &S::endDraw, "Clears the marks of action drawing.")
        .method("setCursor", &S::setCursor, "Keeps a cursor number in the scene's screen actions (saved with it).")
        .method("export", &S::exportActions, "Logs \"Export scene actions\"; edits are never written: false.")
        .method("test", &S::test, "The 1-based index of the selected screen's action under the pointer, 0 for none.");
    // Passing *this hands over the existing object rather than making one, so its host and its
    // current action name are what scripts see. Every member above therefore works on the one
    // selection that this object and its host hold.
    bind::Module(L).global("actions", *this,
        "The screen actions of the current scene: the selected screen, the action under the pointer and an editor.");
}

} // namespace kv
