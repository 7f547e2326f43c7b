// The script class Game: the session's texts and event handlers as
// properties, scene and game loading, saving and the save-folder listing, a
// few host functions (paths, settings, tools.ini, copying files, making
// folders, web pages) and pausing. One instance, the session, published as
// the global `game`.
#pragma once

#include <functional>
#include <string>

struct lua_State;

namespace kv {

class IniConfig;
class PathTable;
class SaveGame;
class ScriptEngine;

struct GameScriptServices {
    SaveGame* session = nullptr;
    ScriptEngine* engine = nullptr;
    PathTable* paths = nullptr;
    IniConfig* settings = nullptr;
    // The game core's camera commands (game.camera).
    std::function<bool(const std::string& commands)> cameraCommands;
};

void registerGameScript(lua_State* L, const GameScriptServices& services);

} // namespace kv
