// Stand-in until the game session is built: a session with no scenes. It
// keeps the switch that lets queued script events load, the game id and its
// settings reader, and its loading lock is already the real one.
#pragma once

#include "core/thread/SpinLock.h"

#include <string>

namespace kv {

class IniConfig;
class GameObject;

class SaveGame {
public:
    SaveGame() : loadingLock_(5) {}
    // Releases the scenes and their objects and resets the progress.
    bool newGame() { return true; }
    // The current scene, or null.
    GameObject* currentScene() { return nullptr; }

    bool loadEnabled() const { return loadEnabled_; }
    void setLoadEnabled(bool enabled) { loadEnabled_ = enabled; }
    void setGameId(const std::string& id) { gameId_ = id; }
    const std::string& gameId() const { return gameId_; }
    SpinLock& loadingLock() { return loadingLock_; }

    // Start quest, intro, outro and screenshot size (section game).
    static void readSettings(IniConfig& settings);

private:
    SpinLock loadingLock_;
    bool loadEnabled_ = false;
    std::string gameId_ = "undefined";
};

} // namespace kv
