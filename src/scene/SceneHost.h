// What a scene asks of the game around it, beyond the world events its
// camera raises: the loading progress its set-up and pushes report. The
// application implements it; scene code reaches no other part of the game.
#pragma once

#include "scene/SceneEvents.h"

#include <cstdint>

namespace kv {

class SceneHost : public SceneEvents {
public:
    // The loading progress stage that keeps the stage and only redraws.
    static constexpr int32_t PROGRESS_REFRESH = 16;
    // The stage of the scene's loading, whose fraction its set-up and push
    // move on.
    static constexpr int32_t PROGRESS_SCENE = 1;

    // The progress display's stage and the fraction within it (PROGRESS_REFRESH
    // keeps both and redraws).
    virtual void reportProgress(int32_t stage, float fraction) = 0;

protected:
    ~SceneHost() = default;
};

} // namespace kv
