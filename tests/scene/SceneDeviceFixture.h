// A render core over the null device whose scene-kind managers are the scene
// code's, as in the game: the scene data it holds is read as .ms4.
#pragma once

#include "render/device/DeviceFixture.h"
#include "scene/kinds/SceneKindFactory.h"

namespace kv::test {

// Made before the render core that asks it, and gone after it.
struct SceneKindsFirst {
    SceneKindFactory sceneKinds;
};

struct SceneDeviceFixture : SceneKindsFirst, DeviceFixture {
    SceneDeviceFixture() : DeviceFixture(&sceneKinds) {}
};

} // namespace kv::test
