// The finders and creators of the current scene's particle effects, sprites
// and lights, its screen's names and the screen switch. Each finder reports
// a miss only when asked to.
#include "app/GameCommands.h"

#include "core/log/Logger.h"
#include "core/util/StringUtils.h"
#include "model/Model.h"
#include "scene/Light.h"
#include "scene/Particle.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/trigger/TriggerStatic.h"
#include "scene/waypoint/WaypointDataRef.h"

#include <algorithm>

namespace kv {

// Null answers a miss. The bounded form of the name serves both the lookup and the message, so the
// log shows the name that was really searched for.
Particle* GameCommands::scene_findParticle(const char* name, bool report)
{
    Scene* scene = currentScene();
    if (!scene) {
        // Without a scene the miss has no words.
        logger().error("%s", "");
        return nullptr;
    }
    Particle* particle = scene->findParticle(boundedName(name));
    if (!particle && report)
        logger().error("Can't find particle with name [%s]", boundedName(name).c_str());
    return particle;
}

// A null or empty name stands for the current scene's screen name, which is how
// scene_screenSpriteTest gets the screen's sprite. No scene, or a scene whose screen name is
// empty, answers null without a message even when report is set; only a lookup that was really
// made is reported.
Sprite* GameCommands::scene_findSprite(const char* name, bool report)
{
    Scene* scene = currentScene();
    if (!scene)
        return nullptr;
    // No name: the sprite of the scene's screen.
    const std::string wanted = name && *name ? boundedName(name) : scene->screenName();
    if (wanted.empty())
        return nullptr;
    Sprite* sprite = scene->findSprite(wanted);
    if (!sprite && report)
        logger().error("Can't find game sprite with name [%s]", wanted.c_str());
    return sprite;
}

// False means the current screen's sprite hides the linked object; every doubtful case answers
// true, including a missing screen sprite, a link without an object and a type with no hidden
// list. With hiddenParticles holding 7 and 9, a particle whose own link is 9 gives false and one
// with link 8 gives true.
bool GameCommands::scene_screenSpriteTest(int32_t link)
{
    const Sprite* screen = scene_findSprite(nullptr, true);
    const GameObject* object = GameObjectLink(link).object();
    if (!screen || !object)
        return true;
    const std::vector<int32_t>* hidden = nullptr;
    // The two lists hold links of different object types, so the type picks the list; a model's
    // link is never looked for among the particles.
    if (object->type() == OBJECT_PARTICLE)
        hidden = &screen->hiddenParticles;
    else if (object->type() == OBJECT_MODEL)
        hidden = &screen->hiddenObjects;
    return !hidden || std::find(hidden->begin(), hidden->end(), object->selfLink()) == hidden->end();
}

Light* GameCommands::scene_findLight(const char* name, bool report)
{
    Scene* scene = currentScene();
    // No scene and no such light take the same path here, so with report set both log the same
    // message.
    Light* light = scene ? scene->findLight(boundedName(name)) : nullptr;
    if (!light && report)
        logger().error("Can't find game light with name [%s]", boundedName(name).c_str());
    return light;
}

std::string GameCommands::scene_screenName()
{
    Scene* scene = currentScene();
    return scene ? scene->screenName() : std::string();
}

std::string GameCommands::scene_triggerName(const char* name)
{
    // The scene only decides whether there is an answer; the text itself comes from the name
    // alone.
    return currentScene() ? modelTriggerName(boundedName(name).c_str()) : std::string();
}

Trigger* GameCommands::scene_findTrigger(const char* name)
{
    Scene* scene = currentScene();
    // The lookup takes two steps: find turns the name into a position, and at turns that position
    // into the trigger, so a miss also passes through at.
    return scene ? scene->triggers().at(scene->triggers().find(name)) : nullptr;
}

TriggerStatic* GameCommands::scene_createModelTrigger(const KvPose_Model& pose)
{
    Scene* scene = currentScene();
    return scene ? scene->triggers().addModelTrigger(pose) : nullptr;
}

WaypointDataInstance* GameCommands::scene_waypointsData()
{
    Scene* scene = currentScene();
    // A scene may have no waypoint set, so the set is tested apart from the scene before its data
    // is asked for.
    WaypointDataRef* set = scene ? scene->waypointSet() : nullptr;
    return set ? set->data() : nullptr;
}

bool GameCommands::switchScreen()
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Invalid screen switch signal");
    if ((state_.debugFlags & DEBUG_CAMERA_LOG) != 0)
        logger().info("Switch current screen to [%s]", scene->actions().selectedScreen());
    return true;
}

Particle* GameCommands::scene_createParticle(const char* name, const char* data, const PoseMatrix& pose)
{
    Scene* scene = currentScene();
    if (!scene)
        return nullptr;
    const std::string instance = boundedName(name);
    // A null name stays null instead of becoming an empty string, so the scene can tell an unnamed
    // particle from a named one. The local string keeps the characters alive for the length of the
    // call.
    return scene->createParticle(boundedName(data), name ? instance.c_str() : nullptr, 1.0f, pose);
}

Light* GameCommands::scene_addLight(const char* data, const char* name, const PoseMatrix& placement)
{
    Scene* scene = currentScene();
    return scene ? scene->addLight(boundedName(data), boundedName(name), &placement) : nullptr;
}

Model* GameCommands::scene_createModel(const char* data, const char* name, const PoseMatrix& pose, int32_t createFlags,
    int32_t requestedLink)
{
    Scene* scene = currentScene();
    // The cast keeps the bit pattern of the signed flags: -1 arrives as 0xFFFFFFFF, with every bit
    // set.
    return scene ? scene->createModel(boundedName(data), boundedName(name), pose, static_cast<uint32_t>(createFlags),
                              requestedLink)
                 : nullptr;
}

bool GameCommands::play3dParticle(const char* name, const char* data)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't play 3d particle [%s]: scene not loaded", boundedName(name).c_str());
    const std::string instance = boundedName(name);
    // The caller gives no place, so the effect is made with the identity pose.
    Particle* particle = scene->createParticle(boundedName(data), instance.c_str(), 1.0f, PoseMatrix::identity());
    if (!particle)
        return false;
    // The flag is added with OR, so owner flags that creation has already set stay in place.
    particle->ownerFlags |= PARTICLE_WATCH_END;
    return true;
}

} // namespace kv
