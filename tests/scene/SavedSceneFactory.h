// Makes a saved game's objects again as the game does: scenes by the
// repository, models, lights, particles and sprites by their scene under
// their saved links. Other kinds are not made.
#pragma once

#include "core/math/PoseMatrix.h"
#include "scene/Light.h"
#include "scene/ObjectRepository.h"
#include "scene/Particle.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"

#include <memory>
#include <string>

namespace kv::test {

struct SavedSceneFactory final : GameObjectFactory {
    explicit SavedSceneFactory(ObjectRepository& repository) : into(repository) {}
    GameObject* createForLoading(int32_t kind, const std::string& name, int32_t, int32_t sceneIndex,
        int32_t link) override
    {
        if (kind == OBJECT_SCENE) {
            std::unique_ptr<GameObject> scene = into.makeScene(name);
            GameObject* placed = scene.get();
            return into.allocate(scene, link) == link ? placed : nullptr;
        }
        Scene* scene = into.scene(sceneIndex);
        if (!scene)
            return nullptr;
        if (kind == OBJECT_MODEL)
            return scene->restoreModel(name, link);
        if (kind == OBJECT_LIGHT)
            return scene->addLight(name, name, nullptr, false, link);
        // The particle's own name comes with its record.
        if (kind == OBJECT_PARTICLE)
            return scene->createParticle(name, nullptr, 1.0f, PoseMatrix::identity(), link);
        return kind == OBJECT_SPRITE ? scene->createSprite(name, name, PoseMatrix::identity(), link) : nullptr;
    }
    ObjectRepository& into;
};

} // namespace kv::test
