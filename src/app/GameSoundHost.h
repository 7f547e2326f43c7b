// What the sound system asks of the game: the current scene's name for its
// alias table, the global script variables, the listener's pose, the state
// word and the scene's waypoints.
#pragma once

#include "sound/SoundHost.h"

#include <functional>

namespace kv {

class SaveGame;
class ScriptContext;
class VariablesCore;
struct PoseMatrix;
struct RenderCamera;

class GameSoundHost final : public SoundHost {
public:
    // `camera` gives the current scene's camera, or none.
    GameSoundHost(const SaveGame& session, VariablesCore& variables, const uint32_t& stateFlags,
        std::function<const RenderCamera*()> camera)
        : session_(session), variables_(variables), stateFlags_(stateFlags), camera_(std::move(camera))
    {
    }

    std::string currentSceneName() const override;
    ScriptVariable* globalVariables() override;
    bool listenerPose(SoundListenerPose& pose) override;
    uint32_t stateFlags() const override { return stateFlags_; }
    bool findWaypoint(const std::string& name, platform::AudioVector& position) override;
    bool scriptEventsBlocked() const override;
    void setScriptEventsBlocked(bool blocked) override;
    void dispatchScriptEvents() override;
    // The scripts whose event block and queue the sounds reach; none blocks
    // nothing and queues nothing.
    void setScripts(ScriptContext* scripts) { scripts_ = scripts; }
    // Where the current scene's waypoints are found; none finds none.
    void setWaypoints(std::function<const PoseMatrix*(const char* name)> waypoints)
    {
        waypoints_ = std::move(waypoints);
    }

private:
    const SaveGame& session_;
    VariablesCore& variables_;
    const uint32_t& stateFlags_;
    std::function<const RenderCamera*()> camera_;
    std::function<const PoseMatrix*(const char* name)> waypoints_;
    ScriptContext* scripts_ = nullptr;
};

} // namespace kv
