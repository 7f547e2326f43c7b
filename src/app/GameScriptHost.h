// What the script context asks of the game: the debug switches, whether a
// saved game may be loaded now, and where the scripts' sources are read.
#pragma once

#include "app/GameState.h"
#include "core/script/ScriptHost.h"

namespace kv {

class SaveGame;

class GameScriptHost final : public ScriptHost {
public:
    GameScriptHost(const GameProcessState& state, SaveGame& session, ScriptSourceProvider& sources)
        : state_(state), session_(session), sources_(sources)
    {
    }

    uint32_t debugFlags() const override { return state_.debugFlags; }
    bool loadEnabled() const override;
    void setLoadEnabled(bool enabled) override;
    ScriptSourceProvider* scriptSources() override { return &sources_; }

private:
    const GameProcessState& state_;
    SaveGame& session_;
    ScriptSourceProvider& sources_;
};

} // namespace kv
