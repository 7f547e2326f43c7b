// The game around the 2D layer as tests set it: the pointer, its input
// class, swapped buttons, the script state, the camera mode and the clock.
#pragma once

#include "ui/StillFrameHost.h"

namespace kv::test {

struct StillFrameHostFake : StillFrameHost {
    int32_t inputClass() const override { return pointerInputClass; }
    int32_t cameraMode() const override { return mode; }
    float cursorX() const override { return pointerX; }
    float cursorY() const override { return pointerY; }
    bool mouseButtonsSwapped() const override { return swapped; }
    CurrentTime currentTime() const override { return time; }
    lua_State* scriptState() const override { return L; }
    bool eventsBlocked() const override { return blocked; }
    void printCallSite() override { ++callSites; }
    bool lowDetail() const override { return low; }
    bool blurEnabled() const override { return blur; }
    int32_t textureQuality() const override { return 0; }

    // Advances the game clock by `seconds` and answers the frame's time.
    CurrentTime step(double seconds)
    {
        time.game.delta = seconds;
        time.game.time += seconds;
        time.world = time.game;
        time.real = time.game;
        return time;
    }

    int32_t pointerInputClass = 2;
    int32_t mode = 0;
    float pointerX = 0.0f;
    float pointerY = 0.0f;
    bool swapped = false;
    lua_State* L = nullptr;
    bool blocked = false;
    int32_t callSites = 0;
    bool low = false;
    bool blur = true;
    CurrentTime time;
};

} // namespace kv::test
