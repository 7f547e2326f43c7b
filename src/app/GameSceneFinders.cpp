// The finders and creators of the current scene's particle effects, sprites
// and lights, its screen's names and the screen switch. Each finder reports
// a miss only when asked to.
#include "app/GameCore.h"

#include "core/log/Logger.h"
#include "core/util/StringUtils.h"
#include "model/Model.h"
#include "scene/Particle.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

#include <cstring>

namespace kv {

Particle* GameCore::scene_findParticle(const char* name, bool report)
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

Sprite* GameCore::scene_findSprite(const char* name, bool report)
{
    Scene* scene = currentScene();
    if (!scene)
        return nullptr;
    // No name: the sprite of the scene's screen.
    const std::string wanted = name && *name ? boundedName(name) : scene->actions().name();
    if (wanted.empty())
        return nullptr;
    Sprite* sprite = scene->findSprite(wanted);
    if (!sprite && report)
        logger().error("Can't find game sprite with name [%s]", wanted.c_str());
    return sprite;
}

GameObject* GameCore::scene_findLight(const char* name, bool report)
{
    // The debug scenes have no lights.
    if (currentScene() && report)
        logger().error("Can't find game light with name [%s]", boundedName(name).c_str());
    return nullptr;
}

std::string GameCore::scene_screenName()
{
    Scene* scene = currentScene();
    return scene ? scene->actions().name() : std::string();
}

std::string GameCore::scene_triggerName(const char* name)
{
    return currentScene() ? "^" + boundedName(name) : std::string();
}

bool GameCore::switchScreen()
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Invalid screen switch signal");
    if ((debugFlags_ & DEBUG_CAMERA_LOG) != 0)
        logger().info("Switch current screen to [%s]", scene->actions().name().c_str());
    return true;
}

Particle* GameCore::scene_createParticle(const char* name, const char* data, const PoseMatrix& pose)
{
    Scene* scene = currentScene();
    return scene ? scene->createParticle(boundedName(name), boundedName(data), pose) : nullptr;
}

Model* GameCore::scene_createModel(const char* name, const char*, const PoseMatrix& pose)
{
    Scene* scene = currentScene();
    return scene ? scene->createModel(boundedName(name), pose) : nullptr;
}

bool GameCore::play3dParticle(const char* name, const char* data)
{
    Scene* scene = currentScene();
    if (!scene)
        return logger().error("Can't play 3d particle [%s]: scene not loaded", boundedName(name).c_str());
    Particle* particle = scene->createParticle(boundedName(name), boundedName(data), PoseMatrix::identity());
    if (!particle)
        return false;
    particle->releaseWhenDone = true;
    return true;
}

} // namespace kv
