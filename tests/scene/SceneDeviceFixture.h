// A render core over the null device whose scene-kind managers are the scene
// code's, as in the game: the scene data it holds is read as .ms4. The
// sprite "screen" the test scenes place is there, read from kvscene's
// bytes (there is no package to find it in).
#pragma once

#include "core/resource/ResourceEntry.h"
#include "core/time/CurrentTime.h"
#include "core/resource/ResourceManagerCore.h"
#include "kvscene/PlainEffectSource.h"
#include "render/device/DeviceFixture.h"
#include "scene/Scene.h"
#include "scene/kinds/SceneKindFactory.h"
#include "support/SceneFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::test {

// Made before the render core that asks it, and gone after it.
struct SceneKindsFirst {
    SceneKindFactory sceneKinds;
};

struct SceneDeviceFixture : SceneKindsFirst, DeviceFixture {
    SceneDeviceFixture() : DeviceFixture(&sceneKinds) { (void)provideSprite("screen", compiledSprite()); }

    // The sprite resource `name` holding the sprite file `bytes`.
    ResourceEntry* provideSprite(const std::string& name, const std::string& bytes)
    {
        return provide(render.sprites(), name, bytes);
    }
    // The model data resource `name` holding the model header file `bytes`.
    ResourceEntry* provideModel(const std::string& name, const std::string& bytes)
    {
        return provide(render.models(), name, bytes);
    }
    // One frame drawn with `scene` current (it stays the host's scene), then
    // a step of `seconds` of game time.
    void frameAndStep(Scene& scene, double seconds)
    {
        host.scene = &scene;
        ASSERT_TRUE(render.renderFrame());
        ASSERT_TRUE(device().endScene());
        CurrentTime time;
        time.game.delta = seconds;
        (void)scene.simulate(time, 0);
        (void)scene.update(time, 0);
    }
    // The particle effect resource `name` compiled from its plain `source`.
    ResourceEntry* provideEffect(const std::string& name, const char* source)
    {
        SceneSourceResult made = compilePlainEffect(source);
        EXPECT_TRUE(made.written) << source;
        return made.written ? provide(render.particles(), name, contentsOf(made.bytes)) : nullptr;
    }

private:
    static ResourceEntry* provide(ResourceManagerCore& manager, const std::string& name, const std::string& bytes)
    {
        ResourceEntry* entry = manager.findOrCreate(name, false);
        if (!entry)
            return nullptr;
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        MemoryStream stream = memoryStreamOf(bytes);
        return entry->slot().loadHeader(&stream) ? entry : nullptr;
    }
};

} // namespace kv::test
