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

namespace kv {
namespace {

// The name the world's messages give its type and itself.
constexpr const char* TYPE_NAME = "ScriptWorld";
constexpr const char* OBJECT_NAME = "world";

struct NamedValue {
    const char* name;
    int32_t value;
};

// Object kinds, camera modes (8 and 12 have no constant), weather, time of day.
constexpr NamedValue WORLD_CONSTANTS[] = {
    {"OBJ_PARTICLE", 0}, {"OBJ_OBJECT", 1}, {"OBJ_LIGHT", 9}, {"OBJ_SPRITE", 11}, {"OBJ_WAYPOINT", 14},
    {"Observer", 0}, {"Game", 1}, {"Dialog", 2}, {"DialogCursor", 3}, {"Fixed", 4}, {"Movie", 5},
    {"Stillframe", 6}, {"Editor", 7}, {"Sprite", 9}, {"Auto", 10}, {"GTA", 11},
    {"Clear", 0}, {"Clouds", 1}, {"Rain", 2}, {"Fog", 3},
    {"Morning", 0}, {"Day", 1}, {"Evening", 2}, {"Night", 3},
};

} // namespace

void ScriptWorld::quitGame()
{
    logger().info("Called exit from script");
    host_.requestExit(EXIT_SCRIPT_QUIT);
    logger().systemInfo("Exit");
    logger().flush(true);
}

std::string ScriptWorld::locales() const
{
    return paths_.get(PATH_LANGUAGE);
}

bool ScriptWorld::setEvent(int32_t event, const char* handler)
{
    return host_.worldEvents().set(event, handler, TYPE_NAME, OBJECT_NAME);
}

const char* ScriptWorld::getEvent(int32_t event) const
{
    return host_.worldEvents().get(event);
}

bool ScriptWorld::raiseEvent(int32_t event)
{
    return ScriptEventSlot::call(host_.worldScriptState(), host_.worldEventsBlocked(), host_.worldEvents(), event,
        {bind::typeIdOf<ScriptWorld>(), this, TYPE_NAME, OBJECT_NAME, false});
}

const std::string& ScriptWorld::clipboardText()
{
    if (!getClipboardText(host_.clipboard(), clipboardText_, CLIPBOARD_LIMIT))
        clipboardText_.clear();
    return clipboardText_;
}

void ScriptWorld::setClipboardText(const char* text)
{
    kv::setClipboardText(host_.clipboard(), text ? text : "");
}

void ScriptWorld::registerScript(lua_State* L)
{
    bind::ClassBuilder<ScriptTime>(L, "Time")
        .classof("Time")
        .property("pause", &ScriptTime::paused, &ScriptTime::setPaused)
        .note("`pause` stops and restarts the game clock alone, without the game's pause.");

    bind::ClassBuilder<ScriptWorld> world(L, "World");
    world.classof("World")
        .property("time", [](ScriptWorld& self) -> ScriptTime& { return self.time(); })
        .property("pause", [](const ScriptWorld& self) { return self.host_.worldPaused(); },
            [](ScriptWorld& self, bool on) { self.host_.pauseWorld(on); })
        .property("picker_enable", [](const ScriptWorld&) { return false; }, [](ScriptWorld&, bool) {})
        .property("clipboard", [](ScriptWorld& self) { return self.clipboardText(); },
            [](ScriptWorld& self, const char* text) { self.setClipboardText(text); })
        .method("quitGame", &ScriptWorld::quitGame)
        .method("locales", &ScriptWorld::locales)
        .method("setEvent", &ScriptWorld::setEvent)
        .method("getEvent", [](const ScriptWorld& self, int32_t event) { return std::string(self.getEvent(event)); })
        .method("importExternalTexture",
            [](ScriptWorld& self, const char* path) { return self.host_.importExternalTexture(path); })
        .property("camera", [](const ScriptWorld& self) { return self.host_.worldCameraMode(); },
            [](ScriptWorld& self, int32_t mode) { self.host_.setWorldCameraMode(mode); })
        .property("camera_mask", [](const ScriptWorld& self) { return self.host_.worldCameraMask(); },
            [](ScriptWorld& self, const char* mask) { self.host_.setWorldCameraMask(mask); })
        .method("setMainCharacter",
            [](ScriptWorld& self, const char* name) { return self.host_.setMainCharacter(name); })
        .method("setLightSet",
            [](ScriptWorld& self, const char* name, int32_t mode) { return self.host_.setLightSet(name, mode); })
        .method("rain", [](ScriptWorld& self, bool visible) {
            self.host_.visible_rain(visible);
            return true;
        })
        .method("build_rain", [](ScriptWorld& self) {
            (void)self.host_.buildRainMap();
            return true;
        })
        .method("enum_obj", [](ScriptWorld& self, int32_t kind) { return self.host_.enumObjCount(kind); })
        .method("enum_obj_name",
            [](ScriptWorld& self, int32_t kind, int32_t number) { return self.host_.enumObjName(kind, number - 1); })
        .method("enum_obj_find",
            [](ScriptWorld& self, int32_t kind, const char* name) { return self.host_.enumObjFind(name, kind) + 1; })
        .method("camera_effect",
            [](ScriptWorld& self, const char* effect) { return self.host_.cameraEffect(effect); })
        .method("getActionModel", [](ScriptWorld& self) { return self.host_.actionModel(); })
        .method("testObjectAim", [](ScriptWorld& self, const char* name) { return self.host_.testObjectAim(name); })
        .method("getActionName", [](ScriptWorld& self) { return self.host_.actionName(); })
        .method("getCursorInCurrentArea", [](ScriptWorld& self) { return self.host_.cursorInCurrentArea(); })
        .method("getActionLayer", [](ScriptWorld& self) { return self.host_.actionLayer(); })
        .property("sky", [](ScriptWorld& self) { return self.host_.isSkyVisible(); },
            [](ScriptWorld& self, bool visible) { self.host_.setSkyVisible(visible); })
        .property("light", [](ScriptWorld& self) { return self.host_.skyLightMode(); },
            [](ScriptWorld& self, int32_t mode) { (void)self.host_.setSkyLightMode(mode); })
        .property("weather", [](ScriptWorld& self) { return self.host_.skyWeather(); },
            [](ScriptWorld& self, int32_t weather) { (void)self.host_.setSkyWeather(weather); })
        .method("setTriggerLightSet", [](ScriptWorld& self, const char* area, const char* lightSet, int32_t mode) {
            return self.host_.setTriggerLightSet(area, lightSet, mode);
        })
        .method("catchAim", [](ScriptWorld& self, const char* name) { return self.host_.catchAim(name); })
        .method("alignAim", [](ScriptWorld& self, const char* name, const char* target, const char* source) {
            return self.host_.moveAim(name, target, source);
        })
        .method("alignAim",
            [](ScriptWorld& self, const char* name, const char* target) { return self.host_.alignAim(name, target); })
        .method("collision", [](ScriptWorld& self, const char* element, bool visible) {
            return self.host_.setCollisionVisible(element, visible);
        })
        .method("link_objects", [](ScriptWorld& self, const char* model, const char* master, const char* bone) {
            return self.host_.link_objects(model, master, bone);
        })
        .method("unlink_object", [](ScriptWorld& self, const char* model) { return self.host_.unlink_object(model); })
        .method("setGroupVisibility", [](ScriptWorld& self, int32_t kind, const char* pattern, bool show) {
            return self.host_.setGroupVisibility(kind, pattern, show);
        })
        .method("setCameraPose", [](ScriptWorld& self, const char* waypoint, float scale) {
            return self.host_.setCameraPose(waypoint, scale);
        })
        .method("set_fps_pose",
            [](ScriptWorld& self, float x, float y, float z) { self.host_.setFirstPersonOffset(x, y, z); })
        .method("set_fps_offset",
            [](ScriptWorld& self, float distance) { self.host_.setFirstPersonDistance(distance); })
        .method("distance2object", [](ScriptWorld& self, const char* first, const char* second) {
            return self.host_.distance2object(first, second);
        })
        .note("`clipboard` reads the desktop's text in the game's 8-bit code page, cut to 1,000 bytes. `camera` "
              "switches the game's camera mode (World.Game, World.Stillframe, ...); enum_obj_name counts from 1 and "
              "enum_obj_find gives 0 when nothing of that name is found. `light` and `weather` are the sky's time of "
              "day and weather (World.Morning .., World.Clear ..). alignAim takes (aim, target) from the main "
              "character or (aim, target, source); catchAim never picks a point and gives false. object, light, "
              "particle and sprite come with their script classes.");
    for (const NamedValue& constant : WORLD_CONSTANTS)
        world.constant(constant.name, constant.value);
    bind::Module(L).global("world", *this);
}

} // namespace kv
