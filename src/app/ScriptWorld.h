// The object behind the scripts' global `world`. For now it offers what the
// game needs to end itself; the scene commands join it with the scenes.
#pragma once

#include <string>

struct lua_State;

namespace kv {

class GameCore;

class ScriptWorld {
public:
    explicit ScriptWorld(GameCore& core) : core_(core) {}

    // Ends the game: the pump stops after this frame.
    void quitGame();
    // The current language (path slot 22).
    std::string locales() const;

    // Binds the classes World and Time and publishes `world`.
    void registerScript(lua_State* L);

private:
    GameCore& core_;
};

} // namespace kv
