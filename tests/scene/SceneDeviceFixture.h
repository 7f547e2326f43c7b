// A render core over the null device whose scene-kind managers are the scene
// code's, as in the game: the scene data it holds is read as .ms4. The
// sprite "screen" the test scenes place is there, read from kvscene's
// bytes (there is no package to find it in).
#pragma once

#include "core/resource/ResourceEntry.h"
#include "core/resource/ResourceManagerCore.h"
#include "render/device/DeviceFixture.h"
#include "scene/kinds/SceneKindFactory.h"
#include "support/SceneFiles.h"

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
        ResourceEntry* entry = render.sprites().findOrCreate(name, false);
        if (!entry)
            return nullptr;
        entry->slot().clearFlags(SLOT_UNAVAILABLE);
        MemoryStream stream = memoryStreamOf(bytes);
        return entry->slot().loadHeader(&stream) ? entry : nullptr;
    }
};

} // namespace kv::test
