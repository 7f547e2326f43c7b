// What the 2D layer asks of the game around it: who takes the pointer now,
// where the pointer is, the script engine its items call handlers on, the
// game clock its effects run on, and the video settings its drawing follows.
// The game core implements it; tests fake it.
#pragma once

#include "core/time/CurrentTime.h"
#include "ui/StillFrameParticleSystem.h"

#include <cstdint>
#include <memory>
#include <string>

struct lua_State;

namespace kv {

// What a model link an item follows resolves to: a point; a model without
// that action item (the item stays where it is); nothing; another object.
enum class StillFrameModelPoint : int32_t { FOUND, NO_POINT, BROKEN, NOT_A_MODEL };

class StillFrameHost {
public:
    virtual ~StillFrameHost() = default;

    // The input class of the effective camera mode: items take the pointer
    // only in classes 2 and 3.
    virtual int32_t inputClass() const = 0;
    // The effective camera mode (6 suppresses the effect layer).
    virtual int32_t cameraMode() const = 0;
    // The virtual pointer on the 1024 x 768 screen.
    virtual float cursorX() const = 0;
    virtual float cursorY() const = 0;
    // Whether the desktop swaps the primary and secondary mouse buttons.
    virtual bool mouseButtonsSwapped() const = 0;
    // The game clock as it stands, for drawing.
    virtual CurrentTime currentTime() const = 0;

    // The script state handlers run on (none: nothing is called).
    virtual lua_State* scriptState() const = 0;
    virtual bool eventsBlocked() const = 0;
    // Logs the script's current call position, before a refusal.
    virtual void printCallSite() = 0;

    virtual bool lowDetail() const = 0;
    // Whether the blur copies of effects are drawn.
    virtual bool blurEnabled() const = 0;
    virtual int32_t textureQuality() const = 0;

    // Items that follow models of the current scene, and scroll knobs that
    // hold the pointer to their travel. A game without scenes answers none.
    // The link of the current scene's model of that name; 0 without a
    // scene or such a model.
    virtual uint32_t findModel(const char* /*name*/) { return 0; }
    // The index of that model's action item of that name; -1 for none.
    virtual int32_t findActionItem(uint32_t /*model*/, const char* /*action*/) { return -1; }
    // The model's action item on the virtual screen of the active camera.
    virtual StillFrameModelPoint actionItemPoint(uint32_t /*model*/, int32_t /*item*/, float& /*x*/, float& /*y*/)
    {
        return StillFrameModelPoint::BROKEN;
    }
    // The pointer's travel; a negative limit keeps its current coordinate.
    virtual void setPointerLimits(float /*minX*/, float /*minY*/, float /*maxX*/, float /*maxY*/) {}

    // Items' particle effects. One made outside any scene, named after the
    // item; none when the game cannot make it.
    virtual std::unique_ptr<StillFrameParticleSystem> createParticle(const std::string& /*effect*/,
        const std::string& /*itemName*/)
    {
        return nullptr;
    }
    // A seeded source for which mask points emit and how they are shuffled,
    // so that a run repeats.
    virtual uint32_t particleRandom() { return 0; }
    // The engine's uniform numbers in [0, 1], for where in its cell a mask
    // point lies.
    virtual float particleUnit() { return 0.5f; }

    // The text input box's script calls. Queues a call of the global
    // function `function` without arguments; `source` names the sender in
    // the log.
    virtual void addScriptEvent(const char* /*function*/, const char* /*source*/) {}
    // Calls the global function `function` at once without arguments;
    // whether it answered true.
    virtual bool callScriptTest(const char* /*function*/) { return false; }
};

} // namespace kv
