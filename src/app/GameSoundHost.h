// What the sound system asks of the game: the current scene's name for its
// alias table, the global script variables, the listener's pose and the
// state word.
#pragma once

#include "sound/SoundHost.h"

namespace kv {

class SaveGame;
class VariablesCore;

class GameSoundHost final : public SoundHost {
public:
    GameSoundHost(const SaveGame& session, VariablesCore& variables, const uint32_t& stateFlags)
        : session_(session), variables_(variables), stateFlags_(stateFlags)
    {
    }

    std::string currentSceneName() const override;
    ScriptVariable* globalVariables() override;
    bool listenerPose(SoundListenerPose& pose) override;
    uint32_t stateFlags() const override { return stateFlags_; }

private:
    const SaveGame& session_;
    VariablesCore& variables_;
    const uint32_t& stateFlags_;
};

} // namespace kv
