// The commands on the current scene's weather and light: rain, the sky's
// visibility, weather and time of day, the light sets, and the physics
// elements shown for debugging. Each refuses, logged, without a scene.
#include "app/GameCommands.h"

#include "character/PhysicsModel.h"
#include "core/log/Logger.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "core/util/StringUtils.h"
#include "scene/Scene.h"
#include "scene/SceneSky.h"

#include <cstring>

namespace kv {

bool GameCommands::setLightSet(const char* name, int32_t mode)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't set scene lightset: Create scene first");
    return scene->setDefaultLightSet(boundedName(name), mode);
}

// Picks the target from the area text: null or empty sets the scene's default, as setLightSet
// does; a name that is also a trigger's waypoint sets that area; each other name goes to the
// camera light sets.
bool GameCommands::setTriggerLightSet(const char* area, const char* lightSet, int32_t mode)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't set scene lightset: Create scene first");
    if (!area || !*area)
        return scene->setDefaultLightSet(boundedName(lightSet), mode);
    // A trigger's waypoint places a box area; another name is a screen's.
    if (scene->findWaypointOfKind(KVPOSE_TRIGGER, boundedName(area).c_str()))
        return scene->setAreaLightSet(boundedName(area), mode, boundedName(lightSet));
    return scene->setCameraLightSet(boundedName(area), mode, boundedName(lightSet));
}

bool GameCommands::buildRainMap()
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't generate rain map: load scene first");
    if (!scene->generateRainMap())
        return logger().error("Fail to generate rain map");
    return true;
}

void GameCommands::visible_rain(bool visible)
{
    if (Scene* scene = currentScene())
        (void)scene->showRain(visible); // a failure is logged
    else
        logger().error("Can't change rain visibility: load scene first");
}

bool GameCommands::isSkyVisible()
{
    const Scene* scene = currentScene();
    // The flag marks a hidden sky, so a clear bit means visible. Without a scene the answer is
    // false.
    return scene && (scene->sky().flags & SceneSky::FLAG_HIDDEN) == 0;
}

void GameCommands::setSkyVisible(bool visible)
{
    if (Scene* scene = currentScene())
        scene->setSkyVisible(visible);
}

int32_t GameCommands::scene_skyValue()
{
    const Scene* scene = currentScene();
    // Without a scene the answer is 1, itself within the 0 to 3 that setSkyLightMode expects, and
    // not the 0 that skyWeather falls back to.
    return scene ? scene->sky().timeOfDay : 1;
}

int32_t GameCommands::skyWeather()
{
    const Scene* scene = currentScene();
    return scene ? scene->sky().weather : 0;
}

bool GameCommands::setSkyWeather(int32_t weather)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't set sky weather: load scene first");
    // Checked before anything is changed, so a refused weather leaves the scene and its lightmaps
    // as they were.
    if (!SceneSky::validWeather(weather))
        return logger().error("Can't set sky weather [%i]: expected 0 (clear) to 3 (fog)", weather);
    scene->setSkyWeather(weather);
    scene->applyLightmaps();
    return true;
}

// Changes the time of day and then refreshes what goes with it, in this order: lightmaps, lights,
// time stamps, random characters.
bool GameCommands::setSkyLightMode(int32_t mode)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't set sky light mode: load scene first");
    if (!SceneSky::validTimeOfDay(mode))
        return logger().error("Can't set sky light mode [%i]: expected 0 (morning) to 3 (night)", mode);
    scene->setSkyLightMode(mode);
    scene->applyLightmaps();
    // Set before relight, so the flag is already up when the lights are redone; the |= leaves the
    // byte's other flags alone.
    scene->flagByte |= Scene::FLAG_LIGHT_STATE_DIRTY;
    scene->relight();
    // One reading of the clocks serves both stamps below: clockStamp takes game time and
    // lastNpcRandomization takes world time. Two readings could put them at different moments.
    const CurrentTime now(cores_.clocks, -1.0);
    scene->clockStamp = now.game.time;
    // The characters of the new time of day, and the frame's period starts
    // again from here.
    scene->lastNpcRandomization = now.world.time;
    scene->recreateRandomNpcs();
    return true;
}

bool GameCommands::setCollisionVisible(const char* element, bool visible)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't change scene physics elements visibility: Create scene first");
    // A scene can exist without a physics model, so the pointer is tested apart from the scene
    // before it is used below.
    if (!scene->physicsModel)
        return logger().error("Can't change scene physics elements visibility: Create scene physics model first");
    return scene->physicsModel->setVisible(visible, element);
}

} // namespace kv
