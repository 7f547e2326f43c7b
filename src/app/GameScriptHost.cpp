/*
 * Passes the scripts' reading and setting of the load permission to the game session.
 */
#include "app/GameScriptHost.h"

#include "core/session/SaveGame.h"

namespace kv {

bool GameScriptHost::loadEnabled() const
{
    return session_.loadEnabled();
}

void GameScriptHost::setLoadEnabled(bool enabled)
{
    session_.setLoadEnabled(enabled);
}

} // namespace kv
