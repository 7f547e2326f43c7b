/*
 * Two adapters join the world object and the scenes to the running game. GameWorldHost forwards:
 * exit and pause go to the process control, the clock pause to the time core, events and the Lua
 * state to the script context, and scene commands to the game commands. GameSceneHost answers out
 * of its parts; the ones tested here may be absent, and then a null, an empty string or no action
 * stands in. Scene events take the way back, from raiseWorldEvent into the ScriptWorld, which
 * calls the script's handler.
 */
#include "app/GameWorldHost.h"

#include "app/GameCommands.h"
#include "app/GameProcessControl.h"
#include "app/ThisMainWindow.h"
#include "core/path/PathSlot.h"
#include "core/math/PoseMatrix.h"
#include "core/path/PathTable.h"
#include "core/script/ScriptContext.h"
#include "core/script/ScriptEngine.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "input/InputCore.h"
#include "model/anim/AnimationCore.h"
#include "core/variables/VariablesCore.h"
#include "platform/window/WindowSystem.h"
#include "render/frame/RenderCore.h"
#include "render/resource/texture/TextureManager.h"

namespace kv {

void GameWorldHost::requestExit(int32_t code)
{
    process_.requestExit(code);
}

bool GameWorldHost::worldPaused() const
{
    return process_.paused();
}

void GameWorldHost::pauseWorld(bool on)
{
    process_.pause(on);
}

// Reads the game clock's own flag in the time core, whereas worldPaused asks the process control;
// a caller has to pick the pause it means.
bool GameWorldHost::gameClockPaused() const
{
    return clocks_.game.paused;
}

void GameWorldHost::setGameClockPaused(bool on)
{
    clocks_.game.paused = on;
}

platform::Clipboard* GameWorldHost::clipboard()
{
    // The host holds a reference to the owning pointer, so a window made later is seen here
    // without telling the host. Until then, or without a window system, the clipboard is null and
    // callers must expect that.
    platform::WindowSystem* system = window_ ? window_->windowSystem() : nullptr;
    return system ? &system->clipboard() : nullptr;
}

bool GameWorldHost::importExternalTexture(const char* path)
{
    // A null path is refused before it reaches the texture manager; for the rest the answer is the
    // registration's own.
    return path && render_.textures().registerExternal(path, true);
}

EventSlots& GameWorldHost::worldEvents()
{
    // A reference into the script context's published state, so a handler set through it is the
    // one a later raise finds.
    return script_.published().worldEvents;
}

lua_State* GameWorldHost::worldScriptState()
{
    return script_.engine().state();
}

bool GameWorldHost::worldEventsBlocked() const
{
    return script_.eventsBlocked();
}

int32_t GameWorldHost::worldCameraMode() const
{
    return process_.state().cameraMode;
}

// The change is stamped with a time made from the clocks at this call. The commands' answer is
// dropped, so a caller that needs to know which mode holds reads worldCameraMode afterwards.
void GameWorldHost::setWorldCameraMode(int32_t mode)
{
    (void)commands_.setCameraMode(mode, CurrentTime(clocks_, -1.0));
}

std::string GameWorldHost::worldCameraMask() const
{
    return process_.state().cameraMask;
}

void GameWorldHost::setWorldCameraMask(const char* mask)
{
    commands_.setCameraMask(mask);
}

bool GameWorldHost::setMainCharacter(const char* name) { return commands_.setMainCharacter(name); }
bool GameWorldHost::setLightSet(const char* name, int32_t mode) { return commands_.setLightSet(name, mode); }
bool GameWorldHost::buildRainMap() { return commands_.buildRainMap(); }
void GameWorldHost::visible_rain(bool visible) { commands_.visible_rain(visible); }
int32_t GameWorldHost::enumObjCount(int32_t kind) { return commands_.enumObjCount(kind); }
// The index counts from 0 here: ScriptWorld takes one off the script's number, so its object 1
// arrives as index 0.
std::string GameWorldHost::enumObjName(int32_t kind, int32_t index) { return commands_.enumObjName(kind, index); }
// ScriptWorld adds one to this answer, so -1 becomes the 0 that scripts read as not found, and
// index 0 becomes their number 1.
int32_t GameWorldHost::enumObjFind(const char* name, int32_t kind) { return commands_.enumObjFind(name, kind); }
float GameWorldHost::distance2object(const char* first, const char* second)
{
    return commands_.distance2object(first, second);
}
bool GameWorldHost::entityPosition(const char* name, float& x, float& y, float& z)
{
    PoseMatrix pose;
    // On a failed lookup x, y and z keep what the caller had in them, so the result must be tested
    // before they are used.
    if (!commands_.get_pose(pose, name, nullptr, 0))
        return false;
    x = pose.origin.x;
    y = pose.origin.y;
    z = pose.origin.z;
    return true;
}
bool GameWorldHost::cameraEffect(const char* effect) { return commands_.cameraEffect(effect); }
std::string GameWorldHost::actionModel() { return commands_.actionModel(); }
bool GameWorldHost::testObjectAim(const char* name) { return commands_.testObjectAim(name); }
std::string GameWorldHost::actionName() { return commands_.actionName(); }
bool GameWorldHost::cursorInCurrentArea() { return commands_.cursorInCurrentArea(); }
std::string GameWorldHost::actionLayer() { return commands_.actionLayer(); }
Sprite* GameWorldHost::findSprite(const char* name) { return commands_.scene_findSprite(name, true); }
Particle* GameWorldHost::findParticle(const char* name) { return commands_.scene_findParticle(name, true); }
Model* GameWorldHost::findObject(const char* name) { return commands_.scene_findObject(name, true); }

Light* GameWorldHost::findLight(const char* name) { return commands_.scene_findLight(name, true); }
bool GameWorldHost::isSkyVisible() { return commands_.isSkyVisible(); }
void GameWorldHost::setSkyVisible(bool visible) { commands_.setSkyVisible(visible); }
int32_t GameWorldHost::skyLightMode() { return commands_.scene_skyValue(); }
bool GameWorldHost::setSkyLightMode(int32_t mode) { return commands_.setSkyLightMode(mode); }
int32_t GameWorldHost::skyWeather() { return commands_.skyWeather(); }
bool GameWorldHost::setSkyWeather(int32_t weather) { return commands_.setSkyWeather(weather); }
bool GameWorldHost::setTriggerLightSet(const char* area, const char* lightSet, int32_t mode)
{
    return commands_.setTriggerLightSet(area, lightSet, mode);
}
bool GameWorldHost::catchAim(const char* name) { return commands_.catchAim(name); }
bool GameWorldHost::catchGroundAim(const char* name) { return commands_.catchGroundAim(name); }
bool GameWorldHost::moveAim(const char* name, const char* target, const char* source)
{
    return commands_.moveAim(name, target, source);
}
bool GameWorldHost::alignAim(const char* name, const char* target) { return commands_.alignAim(name, target); }
bool GameWorldHost::setCollisionVisible(const char* element, bool visible)
{
    return commands_.setCollisionVisible(element, visible);
}
bool GameWorldHost::link_objects(const char* model, const char* master, const char* bone)
{
    return commands_.link_objects(model, master, bone);
}
bool GameWorldHost::unlink_object(const char* model) { return commands_.unlink_object(model); }
bool GameWorldHost::setGroupVisibility(int32_t kind, const char* pattern, bool show)
{
    return commands_.setGroupVisibility(kind, pattern, show);
}
bool GameWorldHost::setCameraPose(const char* waypoint, float scale) { return commands_.setCameraPose(waypoint, scale); }
void GameWorldHost::setFirstPersonOffset(float x, float y, float z) { commands_.setFirstPersonOffset(x, y, z); }
void GameWorldHost::setFirstPersonDistance(float distance) { commands_.setFirstPersonDistance(distance); }

void GameSceneHost::pointerPosition(float& x, float& y) const
{
    // Without an input core the base class answers, and the virtual devices are not touched.
    if (!parts_.input) {
        SceneHost::pointerPosition(x, y);
        return;
    }
    const InputVirtualPointer& cursor = parts_.input->virtualDevices().cursor();
    x = cursor.x;
    y = cursor.y;
}

int32_t GameSceneHost::worldCameraKind() const
{
    // The kind is worked out from the mode at each call and not stored, so the two cannot drift
    // apart. parts_.cameraMode must be set: it is called without a test, and an empty
    // std::function throws.
    return GameCommands::cameraKindOfMode(parts_.cameraMode());
}

AnimationDataManager* GameSceneHost::animations()
{
    // As with the three getters below, the pointer is borrowed from the animation core and null
    // when there is none, so the scenes must test it.
    return parts_.animation ? &parts_.animation->animations() : nullptr;
}

AnimationTrackerMapManager* GameSceneHost::trackerMaps()
{
    return parts_.animation ? &parts_.animation->trackerMaps() : nullptr;
}

AnimCtrlRulesManager* GameSceneHost::animationRules()
{
    return parts_.animation ? &parts_.animation->rules() : nullptr;
}

MorphDataManager* GameSceneHost::morphs()
{
    return parts_.animation ? &parts_.animation->morphs() : nullptr;
}

std::string GameSceneHost::pathOf(int32_t slot) const
{
    // Slots run from 0 to PATH_SLOT_COUNT - 1; a negative slot or PATH_SLOT_COUNT itself gives an
    // empty string and never reaches the path table.
    return slot >= 0 && slot < PATH_SLOT_COUNT ? world_.paths().get(slot) : std::string();
}

void GameSceneHost::raiseWorldEvent(int32_t event)
{
    (void)world_.raiseEvent(event);
}

void GameSceneHost::reportProgress(int32_t stage, float fraction)
{
    // The progress display is optional: without one the report is dropped and the load carries on.
    if (parts_.progress)
        parts_.progress(stage, fraction);
}

ScriptVariable* GameSceneHost::globalVariables()
{
    // The root is asked for at each call and not kept here; null without a variables core.
    return parts_.variables ? parts_.variables->globals().root() : nullptr;
}

} // namespace kv
