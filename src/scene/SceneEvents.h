// What a scene raises on the game around it: the world's script events,
// which its camera raises when the object under the cursor changes.
#pragma once

#include <cstdint>

namespace kv {

// The world's event slots the camera raises.
inline constexpr int32_t WORLD_EVENT_ACTION_OVER = 7;
inline constexpr int32_t WORLD_EVENT_ACTION_OUT = 8;
inline constexpr int32_t WORLD_EVENT_ACTION_LAYER_OVER = 9;
inline constexpr int32_t WORLD_EVENT_ACTION_LAYER_OUT = 10;

class SceneEvents {
public:
    virtual void raiseWorldEvent(int32_t event) = 0;

protected:
    ~SceneEvents() = default;
};

} // namespace kv
