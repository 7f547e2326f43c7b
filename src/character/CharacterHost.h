// What a character asks of the game beyond its model: the debug switch of
// its walk log, whether a load is under way, how the current camera routes
// the player's input, the character camera rigs, the held walking buttons,
// the path objects it walks on and the teleport points it leaves for
// companions. (Waypoints, models and script events come through the
// controllers' own host.) The application
// installs one at start; until then (and in tools) a default answers that
// nothing is there: no camera, no buttons, no path objects.
#pragma once

#include "core/math/PoseMatrix.h"
#include "core/math/Vector3.h"
#include "core/object/GameObjectLink.h"

#include <cstdint>

namespace kv {

class CurrentTime;
class Model;
class PathObject;

class CharacterHost {
public:
    // The two character camera rigs: from the eyes, and from behind.
    static constexpr int32_t RIG_FIRST_PERSON = 0;
    static constexpr int32_t RIG_THIRD_PERSON = 1;
    // The walking buttons.
    enum class Button { FORWARD, BACK, LEFT, RIGHT };

    virtual ~CharacterHost() = default;

    // The walk states log each change (debug flag character_animator_log).
    virtual bool animatorLog() const { return false; }
    // A scene or a saved game is being loaded.
    virtual bool loading() const { return false; }

    // The pointer route of the current scene's current camera; -1 without
    // one.
    virtual int32_t currentCameraKind() const { return -1; }
    // The camera mode in effect; -1 without a game.
    virtual int32_t effectiveCameraMode() const { return -1; }
    // A character camera rig's pose; false without a game.
    virtual bool rigPose(int32_t rig, PoseMatrix& out) const
    {
        (void)rig;
        (void)out;
        return false;
    }
    // The main character was placed: both rigs start their turn smoothing
    // again at its facing.
    virtual void restartRigs(const Model& model, const CurrentTime& time)
    {
        (void)model;
        (void)time;
    }
    virtual bool buttonHeld(Button button) const
    {
        (void)button;
        return false;
    }

    // The path object of a walking model: made in the model's scene under
    // the model's name (0 when the scene cannot), found by its link (null
    // when it no longer resolves to one), and deleted from the scene.
    virtual GameObjectLink createPathObject(Model& model)
    {
        (void)model;
        return GameObjectLink {};
    }
    virtual PathObject* pathObject(GameObjectLink link);
    virtual void deletePathObject(Model& model, GameObjectLink link)
    {
        (void)model;
        (void)link;
    }
    // A place a companion may be brought to: offered to the teleport points
    // of the model's scene.
    virtual void offerTeleportPoint(Model& model, const Vector3& position, double time)
    {
        (void)model;
        (void)position;
        (void)time;
    }
};

// The installed host, or the default one.
CharacterHost& characterHost();
// Installs a host (null: back to the default); the previous one, or null.
CharacterHost* setCharacterHost(CharacterHost* host);

} // namespace kv
