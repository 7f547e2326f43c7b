/*
 * Gives Lua the global `world`, a bound class with many members that turn straight into calls on
 * the host behind host_. registerScript describes the classes Time and World, adds the constants
 * and publishes this object. Handlers named through setEvent land in event slots the host
 * supplies; raiseEvent later calls them out of the same slots, heeding the host's blocking flag.
 * The clipboard text last read is kept in a member, because it is handed out by reference.
 */
#include "app/ScriptWorld.h"

#include "app/ClipboardText.h"
#include "app/GameState.h"
#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/script/EventSlots.h"
#include "core/script/ScriptEventSlot.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "model/Model.h"
#include "scene/Light.h"
#include "scene/Particle.h"
#include "scene/Sprite.h"

namespace kv {
namespace {

// The name the world's messages give its type and itself.
constexpr const char* TYPE_NAME = "ScriptWorld";
constexpr const char* OBJECT_NAME = "world";

// One row of the constants table below; registerScript hands the three fields to the class builder
// as they stand, so a new constant needs only a new row. Values repeat between the groups:
// OBJ_PARTICLE, Observer, Clear and Morning are all 0. A number therefore has a meaning only
// together with the call or property it is given to.
struct NamedValue {
    const char* name;
    int32_t value;
    const char* description;
};

// Object kinds, camera modes (8 and 12 have no constant), weather, time of day.
constexpr NamedValue WORLD_CONSTANTS[] = {
    {"OBJ_PARTICLE", 0, "Object kind: particle effects (enum_obj, setGroupVisibility)."},
    {"OBJ_OBJECT", 1, "Object kind: models."},
    {"OBJ_LIGHT", 9, "Object kind: lights."},
    {"OBJ_SPRITE", 11, "Object kind: sprites."},
    {"OBJ_WAYPOINT", 14, "Object kind: waypoints (enum_obj_find only)."},
    {"Observer", 0, "Camera mode 0, Observer: the pointer camera, which the mouse turns and the walking keys fly."},
    {"Game", 1, "Camera mode 1, Game: the scene's camera for play."},
    {"Dialog", 2, "Camera mode 2, Dialog: the camera of a dialog."},
    {"DialogCursor", 3, "Camera mode 3: a dialog's camera, the cursor following the mouse."},
    {"Fixed", 4, "Camera mode 4: the fixed camera that setCameraPose places."},
    {"Movie", 5, "Camera mode 5: while a movie plays."},
    {"Stillframe", 6, "Camera mode 6: the 2D screens alone, without the scene; the cursor follows the mouse."},
    {"Editor", 7, "Camera mode 7: the editor's camera; the cursor follows the mouse."},
    {"Sprite", 9, "Camera mode 9, 2d: 2D screens over the scene, its sprites in the 2D layer."},
    {"Auto", 10, "Camera mode 10, 3d."},
    {"GTA", 11, "Camera mode 11: the camera behind the main character."},
    {"Clear", 0, "Weather: clear sky."},
    {"Clouds", 1, "Weather: clouds."},
    {"Rain", 2, "Weather: rain."},
    {"Fog", 3, "Weather: fog."},
    {"Morning", 0, "Time of day: morning (also the light-set mode of setLightSet)."},
    {"Day", 1, "Time of day: day."},
    {"Evening", 2, "Time of day: evening."},
    {"Night", 3, "Time of day: night."},
};

} // namespace

void ScriptWorld::quitGame()
{
    logger().info("Called exit from script");
    // This is a request and it returns, so the lines after it still run and the script goes on
    // after the call.
    host_.requestExit(EXIT_SCRIPT_QUIT);
    logger().systemInfo("Exit");
    // The flush comes last so that it covers both messages written here.
    logger().flush(true);
}

std::string ScriptWorld::locales() const
{
    // The language is held as a slot of the path table and read at each call, so a later change of
    // that slot shows at once.
    return paths_.get(PATH_LANGUAGE);
}

bool ScriptWorld::setEvent(int32_t event, const char* handler)
{
    // The slots are not this object's own: setEvent, getEvent and raiseEvent each ask the host for
    // them, which is why a handler named here is found when the event is raised. The two names go
    // along for the slots' messages.
    return host_.worldEvents().set(event, handler, TYPE_NAME, OBJECT_NAME);
}

const char* ScriptWorld::getEvent(int32_t event) const
{
    // The script binding builds a std::string from this pointer, so an event without a handler has
    // to give empty text and not null.
    return host_.worldEvents().get(event);
}

bool ScriptWorld::raiseEvent(int32_t event)
{
    // The blocking flag and the Lua state are read at the moment of the raise, not when the
    // handler was named. The braces describe the object the handler is called with: its bound
    // type, this pointer and the names used in messages.
    return ScriptEventSlot::call(host_.worldScriptState(), host_.worldEventsBlocked(), host_.worldEvents(), event,
        {bind::typeIdOf<ScriptWorld>(), this, TYPE_NAME, OBJECT_NAME, false});
}

const std::string& ScriptWorld::clipboardText()
{
    // The text stays in the member because a reference to it is returned; the next call overwrites
    // it, so a caller that needs it longer takes a copy. A failed read may not leave the text of
    // an earlier call standing, hence the clear.
    if (!getClipboardText(host_.clipboard(), clipboardText_, CLIPBOARD_LIMIT))
        clipboardText_.clear();
    return clipboardText_;
}

void ScriptWorld::setClipboardText(const char* text)
{
    // The kv:: is needed: inside the class the plain name finds this member, which hides the free
    // function of the same name. Null is passed on as empty text.
    kv::setClipboardText(host_.clipboard(), text ? text : "");
}

void ScriptWorld::registerScript(lua_State* L)
{
    // The `time` property of World hands scripts a ScriptTime, so that type needs a binding of its
    // own. Its `pause` goes through ScriptTime, while the `pause` of World below asks the host for
    // the game's pause.
    bind::ClassBuilder<ScriptTime>(L, "Time")
        .classof("Time")
        .property("pause", &ScriptTime::paused, &ScriptTime::setPaused,
            "Whether the game clock stands: timers and the scene stop, the frame goes on.")
        .note("`pause` stops and restarts the game clock alone, without the game's pause.");

    // Kept in a variable, unlike the Time builder above, because the constants are added in a loop
    // after the chain of calls.
    bind::ClassBuilder<ScriptWorld> world(L, "World");
    // The lambdas may use the private host_ because they are written inside a member function.
    // Object numbers shift by one on the way: enum_obj_name turns the script's 3 into index 2, and
    // enum_obj_find turns index 2 back into 3 and -1 into 0. The setters of `light` and `weather`
    // drop the host's answer, as an assignment in Lua yields no result; a script reads the
    // property again to see what holds.
    world.classof("World")
        .property("time", [](ScriptWorld& self) -> ScriptTime& { return self.time(); }, "The game clock.")
        .property("pause", [](const ScriptWorld& self) { return self.host_.worldPaused(); },
            [](ScriptWorld& self, bool on) { self.host_.pauseWorld(on); },
            "The game's pause: while true no frame runs but the display is kept alive; logged.")
        .property("picker_enable", [](const ScriptWorld&) { return false; }, [](ScriptWorld&, bool) {},
            "Always false: there is no picking of points in the scene.")
        .property("clipboard", [](ScriptWorld& self) { return self.clipboardText(); },
            [](ScriptWorld& self, const char* text) { self.setClipboardText(text); },
            "The desktop's clipboard text in the game's 8-bit code page, cut to 1,000 bytes.")
        .method("quitGame", &ScriptWorld::quitGame,
            "Ends the game after this frame; the process exits with status 0.")
        .method("locales", &ScriptWorld::locales, "The language code in force (game.ini's [game] lang, \"en\").")
        .method("setEvent", &ScriptWorld::setEvent,
            "(event, name): names the global function called with the world for an event (7 onActionOver, 8 "
            "onActionOut, 9 onActionLayerOver, 10 onActionLayerOut); each slot is set once.")
        .method("getEvent", [](const ScriptWorld& self, int32_t event) { return std::string(self.getEvent(event)); },
            "The function named for the event, \"\" for none.")
        .method("importExternalTexture",
            [](ScriptWorld& self, const char* path) { return self.host_.importExternalTexture(path); },
            "Makes a picture file of .texture/default/ beside the game a texture named after the file without "
            "its extension (\"badge.png\" gives badge); false, logged, for a path that leaves that folder.")
        .property("camera", [](const ScriptWorld& self) { return self.host_.worldCameraMode(); },
            [](ScriptWorld& self, int32_t mode) { self.host_.setWorldCameraMode(mode); },
            "The game's camera mode (World.Game, World.Stillframe, ...); a mode outside 0..12 is refused and "
            "logged.")
        .property("camera_mask", [](const ScriptWorld& self) { return self.host_.worldCameraMask(); },
            [](ScriptWorld& self, const char* mask) { self.host_.setWorldCameraMask(mask); },
            "Which camera areas count (\"auto\" at first, or names separated by ';').")
        .method("setMainCharacter",
            [](ScriptWorld& self, const char* name) { return self.host_.setMainCharacter(name); },
            "Makes the scene's model of that name the one the player drives; false, logged, without a "
            "controller.")
        .method("setLightSet",
            [](ScriptWorld& self, const char* name, int32_t mode) { return self.host_.setLightSet(name, mode); },
            "(name, time): the scene's light set for a time of day (World.Morning ..); false, logged, for one "
            "the library does not know.")
        .method("rain", [](ScriptWorld& self, bool visible) {
            // The host's call returns nothing, so the true that follows is fixed and says nothing
            // about whether a scene or its rain was there.
            self.host_.visible_rain(visible);
            return true;
        }, "Shows or hides the scene's rain; true.")
        .method("build_rain", [](ScriptWorld& self) {
            (void)self.host_.buildRainMap();
            // The host's own answer is dropped above, so a script cannot learn from this value
            // whether a map was made.
            return true;
        }, "Makes the scene's rain map from its rain setup file (logged when there is none); true.")
        .method("enum_obj", [](ScriptWorld& self, int32_t kind) { return self.host_.enumObjCount(kind); },
            "How many objects of a kind (World.OBJ_OBJECT, ...) the scene has; 0 without a scene.")
        .method("enum_obj_name",
            [](ScriptWorld& self, int32_t kind, int32_t number) { return self.host_.enumObjName(kind, number - 1); },
            "(kind, number): the name of that object of the kind, counted from 1; \"INVALID\", logged, outside.")
        .method("enum_obj_find",
            [](ScriptWorld& self, int32_t kind, const char* name) { return self.host_.enumObjFind(name, kind) + 1; },
            "(kind, name): the number (from 1) of the object of that name and kind; 0 when there is none.")
        .method("camera_effect",
            [](ScriptWorld& self, const char* effect) { return self.host_.cameraEffect(effect); },
            "Gives the current camera an effect, \"none\" or \"crazy\"; false, logged, for another or without "
            "a camera.")
        .method("sprite", [](ScriptWorld& self, const char* name) { return self.host_.findSprite(name); },
            "The current scene's sprite of that name; nil (logged) when there is none.")
        .method("particle", [](ScriptWorld& self, const char* name) { return self.host_.findParticle(name); },
            "The current scene's particle effect of that name; nil (logged) when there is none.")
        .method("object", [](ScriptWorld& self, const char* name) { return self.host_.findObject(name); },
            "The current scene's model of that name; nil (logged) when there is none.")
        .method("getActionModel", [](ScriptWorld& self) { return self.host_.actionModel(); },
            "The object the camera's cursor rests on; \"none\" when it rests on nothing.")
        .method("testObjectAim", [](ScriptWorld& self, const char* name) { return self.host_.testObjectAim(name); },
            "Whether the scene has the aim waypoint of that object (aim_<name>).")
        .method("getActionName", [](ScriptWorld& self) { return self.host_.actionName(); },
            "The name of the action under the cursor; \"\" for none.")
        .method("getCursorInCurrentArea", [](ScriptWorld& self) { return self.host_.cursorInCurrentArea(); },
            "Whether the camera's cursor is inside its current area.")
        .method("getActionLayer", [](ScriptWorld& self) { return self.host_.actionLayer(); },
            "The layer of the screen's actions under the cursor; \"none\" for none.")
        .property("sky", [](ScriptWorld& self) { return self.host_.isSkyVisible(); },
            [](ScriptWorld& self, bool visible) { self.host_.setSkyVisible(visible); },
            "Whether the scene's sky is drawn; false without a scene.")
        .property("light", [](ScriptWorld& self) { return self.host_.skyLightMode(); },
            [](ScriptWorld& self, int32_t mode) { (void)self.host_.setSkyLightMode(mode); },
            "The sky's time of day (World.Morning, World.Day, World.Evening, World.Night); refused, logged, "
            "without a scene.")
        // Also a method: `world:light(name)` calls it on the value read.
        .method("light", [](ScriptWorld& self, const char* name) { return self.host_.findLight(name); },
            "The current scene's light of that name; nil (logged) when there is none. (`world.light` is the "
            "time of day; `world:light(name)` this.)")
        .property("weather", [](ScriptWorld& self) { return self.host_.skyWeather(); },
            [](ScriptWorld& self, int32_t weather) { (void)self.host_.setSkyWeather(weather); },
            "The sky's weather (World.Clear, World.Clouds, World.Rain, World.Fog); refused, logged, without a "
            "scene.")
        .method("setTriggerLightSet", [](ScriptWorld& self, const char* area, const char* lightSet, int32_t mode) {
            // The mode takes the numbers of World.Morning to World.Night, 0 to 3. An empty area
            // name is passed on as it is; the choice of the scene's default is not made here.
            return self.host_.setTriggerLightSet(area, lightSet, mode);
        }, "(area, lightSet, time): the light set of a trigger's area, of a screen's camera area, or with \"\" the "
           "scene's default, for a time of day.")
        .method("catchAim", [](ScriptWorld& self, const char* name) { return self.host_.catchAim(name); },
            "Places the aim waypoint at the point a pick under the pointer yields; with no physics scene to pick "
            "in, none: false, the waypoint made at the identity when new.")
        .method("alignAim", [](ScriptWorld& self, const char* name, const char* target, const char* source) {
            // alignAim is bound twice, and the number of names tells the forms apart: with three,
            // as in alignAim(aim, target, source), the host's moveAim runs; with two, the host's
            // alignAim in the binding below. Both forms need to stay under the one name for
            // scripts to use either.
            return self.host_.moveAim(name, target, source);
        }, "(aim, target, source): places the aim waypoint at source facing target; \"+\" or \"-\" before the "
           "target steps 0.5 towards or away, \"~\" turns it round.")
        .method("alignAim",
            [](ScriptWorld& self, const char* name, const char* target) { return self.host_.alignAim(name, target); },
            "(aim, target): the same from the main character (the origin without one).")
        .method("collision", [](ScriptWorld& self, const char* element, bool visible) {
            // An empty element name, meaning all of them, goes through unchanged. The host's
            // answer reaches the script here, unlike with the rain calls above.
            return self.host_.setCollisionVisible(element, visible);
        }, "(element, visible): shows or hides the scene's physics element of that name (\"\" for all); false, "
           "logged, without a physics model.")
        .method("link_objects", [](ScriptWorld& self, const char* model, const char* master, const char* bone) {
            // The names are in the order the host expects, follower first and master second;
            // swapped, the master would be made to follow the model.
            return self.host_.link_objects(model, master, bone);
        }, "(model, master, bone): the model follows the master object, or its bone; false, logged, without the "
           "model.")
        .method("unlink_object", [](ScriptWorld& self, const char* model) { return self.host_.unlink_object(model); },
            "Sets the model free where it is; false, logged, without it.")
        .method("setGroupVisibility", [](ScriptWorld& self, int32_t kind, const char* pattern, bool show) {
            // The kind is one of the OBJ_ constants: 0 for particle effects, 1 for models, 11 for
            // sprites. Lights (9) and waypoints (14) have constants too, but are among the other
            // kinds that give false.
            return self.host_.setGroupVisibility(kind, pattern, show);
        }, "(kind, fragment, show): shows or hides every particle effect, model or sprite whose name holds the "
           "fragment; false for another kind or without a scene.")
        .method("setCameraPose", [](ScriptWorld& self, const char* waypoint, float scale) {
            // This lambda does not touch the `camera` property; World.Fixed, 4, is the mode whose
            // camera is placed here.
            return self.host_.setCameraPose(waypoint, scale);
        }, "(waypoint, scale): places the fixed camera on the camera waypoint; false, logged, when there is none.")
        .method("set_fps_pose",
            [](ScriptWorld& self, float x, float y, float z) { self.host_.setFirstPersonOffset(x, y, z); },
            "(x, y, z): the first-person camera's offset from the character.")
        .method("set_fps_offset",
            [](ScriptWorld& self, float distance) { self.host_.setFirstPersonDistance(distance); },
            "The first-person camera's distance from the character.")
        .method("distance2object", [](ScriptWorld& self, const char* first, const char* second) {
            // The script gets a plain number even when a name was not found, so the value alone
            // does not show the failure. `position` gives nil for such a name and can be asked
            // first.
            return self.host_.distance2object(first, second);
        }, "(first, second): the distance between two objects, bones (\"model:bone\"), waypoints or "
           "\"%CAMERA%\"; a name not found counts as the origin, logged.")
        .method("position", [](ScriptWorld& self, const char* name, lua_State* state) {
            // This method takes the Lua state and pushes its results itself, because it gives
            // either one value or three; PushedResults tells the binding how many are on the
            // stack.
            float x = 0.0f;
            float y = 0.0f;
            float z = 0.0f;
            // On failure a single nil is pushed and the zeros above are not used, so a script can
            // tell a missing entity from one that stands at 0, 0, 0.
            if (!self.host_.entityPosition(name, x, y, z)) {
                lua_pushnil(state);
                return bind::PushedResults{1};
            }
            // The order of this list is the order of the results: for an entity at 1, 2, 3 the
            // stack ends with 3 on top, and `x, y, z = world:position(name)` reads 1, 2 and 3.
            for (const float value : {x, y, z})
                lua_pushnumber(state, static_cast<lua_Number>(value));
            // The count has to match the pushes in the loop. Lua takes the topmost values as
            // results, so a count of 2 would lose x and give the script y and z.
            return bind::PushedResults{3};
        }, "(entity): x, y and z of an object, a bone (\"model:bone\") or a waypoint (an aim too), as "
           "distance2object measures; nil, logged, when the name maps to none.")
        .method("catchGroundAim", [](ScriptWorld& self, const char* name) { return self.host_.catchGroundAim(name); },
            "Places the aim waypoint on the walkable ground under the pointer (the centre of the path-grid cell "
            "there, or on blocked ground of the walkable cell nearest to it within 1.5, facing away from the main "
            "character), for a character to walk to; false, the waypoint left where it was, when the pointer "
            "shows no ground or none walkable that near.")
        .note("`clipboard` reads the desktop's text in the game's 8-bit code page, cut to 1,000 bytes. `camera` "
              "switches the game's camera mode (World.Game, World.Stillframe, ...); enum_obj_name counts from 1 and "
              "enum_obj_find gives 0 when nothing of that name is found. `light` and `weather` are the sky's time of "
              "day and weather (World.Morning .., World.Clear ..). alignAim takes (aim, target) from the main "
              "character or (aim, target, source); catchGroundAim picks the ground on the scene's path grid. object, light, "
              "particle and sprite come with their script classes.");
    // The constants belong to the class and not to the object, so scripts write World.Game with
    // the capital letter, while methods are called on `world`.
    for (const NamedValue& constant : WORLD_CONSTANTS)
        world.constant(constant.name, constant.value, constant.description);
    // Published last, when the class has its methods, properties and constants. The global stands
    // for this very object, so it has to live as long as scripts can reach `world`.
    bind::Module(L).global("world", *this, "The game's world: ending the game, the camera, the current scene.");
}

} // namespace kv
