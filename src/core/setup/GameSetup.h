// Stand-in until the user's setup records are built: loading the game
// settings reads setup.ini from the user folder over game.ini and user.ini,
// whose keys stay locked.
#pragma once

namespace kv {

class IniConfig;
class PathTable;

class GameSetup {
public:
    // Reads setup.ini into the settings tree (a missing file is not an error).
    static void loadSettings(IniConfig& settings, const PathTable& paths);
    // Default game settings (section setup-defaults).
    static void readDefaults(IniConfig& settings);
};

} // namespace kv
