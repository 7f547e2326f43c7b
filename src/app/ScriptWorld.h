// The object behind the scripts' global `world`. For now it offers what the
// game needs to end itself; the scene commands join it with the scenes.
#pragma once

#include <cstdint>
#include <string>

struct lua_State;

namespace kv {

class PathTable;

// What the world object asks of the game around it.
class WorldHost {
public:
    // Ends the pump; the first reason given is the one the process reports.
    virtual void requestExit(int32_t exitCode) = 0;

protected:
    ~WorldHost() = default;
};

class ScriptWorld {
public:
    ScriptWorld(WorldHost& host, const PathTable& paths) : host_(host), paths_(paths) {}

    // Ends the game: the pump stops after this frame.
    void quitGame();
    // The current language (path slot 22).
    std::string locales() const;

    // Binds the classes World and Time and publishes `world`.
    void registerScript(lua_State* L);

private:
    WorldHost& host_;
    const PathTable& paths_;
};

} // namespace kv
