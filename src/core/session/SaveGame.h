// The game session: the scenes the running game has loaded and which one is
// current, the loading progress with its script events and its lock, and the
// operations that start a new game, load a scene, end the game, and save,
// list, load and delete saved games.
//
// Everything runs on the main thread. Before a scene is released, popped or
// created the session clears the sound core's active scene, so the sound
// thread never looks at a scene in the middle of a change.
#pragma once

#include "core/image/ImageBuffer.h"
#include "core/thread/SpinLock.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class CurrentTime;
class DataStream;
class IniConfig;
class SaveListing;
class SaveRecord;
class ScriptEngine;
class ScriptVariable;
class SessionHost;

class SaveGame {
public:
    // Bits of flags().
    static constexpr uint32_t FLAG_LOADED = 0x1;
    static constexpr uint32_t FLAG_LOAD_ENABLED = 0x2;
    static constexpr uint32_t FLAG_PROGRESS_ACTIVE = 0x4;

    // Progress stages; stage 16 only refreshes the display.
    static constexpr int32_t PROGRESS_STAGE_COUNT = 15;
    static constexpr int32_t PROGRESS_REFRESH = 16;
    static const std::array<float, PROGRESS_STAGE_COUNT> STAGE_WEIGHTS;

    // A saved text of this many bytes or more is a broken record.
    static constexpr int32_t MAX_RECORD_TEXT = 2048;
    static constexpr int32_t DEFAULT_SCREENSHOT_WIDTH = 320;
    static constexpr int32_t DEFAULT_SCREENSHOT_HEIGHT = 240;
    static constexpr int32_t SAVE_SLOT_COUNT = 4;

    SaveGame();
    ~SaveGame();
    SaveGame(const SaveGame&) = delete;
    SaveGame& operator=(const SaveGame&) = delete;

    // The engine around the session; set once by the application.
    void attach(SessionHost& host) { host_ = &host; }

    // Section "game": start_quest, screenshot_width and screenshot_height.
    static void readSettings(IniConfig& settings);
    static const std::string* startQuest();
    static int32_t screenshotWidth();
    static int32_t screenshotHeight();

    // Scenes.
    int32_t currentSceneLink() const;
    int32_t findScene(const std::string& name) const;
    const std::vector<int32_t>& scenes() const { return scenes_; }
    int32_t currentSceneIndex() const { return currentScene_; }

    // Progress.
    void setProgress(int32_t stage, float fraction);
    void startProgress();
    void finishProgress();
    void redrawProgress();
    float progress() const { return progress_; }

    // Scene loading and the game's life.
    [[nodiscard]] bool loadScene(const char* name);
    bool gameOver();
    [[nodiscard]] bool newGame();
    [[nodiscard]] bool afterLoad(const CurrentTime& time);
    [[nodiscard]] bool restoreScene();
    [[nodiscard]] bool allocateSceneResources();
    void releaseUnreferencedResources();
    [[nodiscard]] bool finalizeScene();

    // Saved games.
    [[nodiscard]] bool save(const char* name, ScriptVariable* displayNameVariable);
    [[nodiscard]] bool loadGame(const char* name);
    [[nodiscard]] bool deleteSave(const char* name);
    [[nodiscard]] bool takeScreenshot(ImageBuffer& out, bool prepared);
    void buildScreenShot();
    [[nodiscard]] bool listSaves();
    [[nodiscard]] bool showSaveScreenshot(SaveRecord& record, int32_t slot);
    const SaveListing& saveList() const { return *saveList_; }
    SaveListing& saveList() { return *saveList_; }

    // The session record of a saved game.
    [[nodiscard]] int32_t write(DataStream& out);
    [[nodiscard]] int32_t read(DataStream& in);

    // Around a reset of the drawing device.
    void onStartReload();
    void onFinishReload();

    void pauseGame(bool on);
    bool isWindowed();
    bool isGameMode();
    bool openWeb(const char* address);
    void recreateWindow();

    // State.
    uint32_t flags() const { return flags_; }
    bool loaded() const { return (flags_ & FLAG_LOADED) != 0; }
    bool loadEnabled() const { return (flags_ & FLAG_LOAD_ENABLED) != 0; }
    void setLoadEnabled(bool enabled);
    bool loading() const { return loading_; }
    SpinLock& loadingLock() { return loadingLock_; }
    double gameTime() const { return gameTime_; }
    ImageBuffer& screenshot() { return screenshot_; }

    void setGameId(const std::string& id) { texts.gameId = id; }
    const std::string& gameId() const { return texts.gameId; }

    // The texts scripts read (game.name, scene, model, sf, save_file).
    struct Texts {
        std::string gameId = "zp6";
        std::string sceneName = "mainmenu";
        std::string modelName;
        std::string sfName;
        std::string saveFileName;
    } texts;
    // Names of the global script functions called on the session's events.
    struct Handlers {
        std::string onProgress;
        std::string onStartProgress;
        std::string onInitialize;
        std::string onFinishProgress;
        std::string onStartReload;
        std::string onFinishReload;
    } handlers;

private:
    // Calls a handler by name, or reports the empty one as `eventName`.
    void callHandler(const std::string& handler, const char* missingMessage);
    void setEventsBlocked(bool blocked);
    ScriptEngine& engine();
    // Puts the scene at `index` (if any) back on the stack and the listener.
    void restoreAfterFailure(int32_t index);
    // The long dash line, then "<what> load scene [<name>]".
    void logSceneLine(const char* what, const std::string& name);
    // The input reset before saving or deleting; the time it used.
    void quietInput(CurrentTime& time);
    // The save's path from the path table; "" (logged) when the table would
    // cut it.
    std::string saveFilePath(const std::string& name);

    SessionHost* host_ = nullptr;
    uint32_t flags_ = 0;
    double lastProgressTime_ = 0.0;
    std::vector<int32_t> scenes_;
    int32_t currentScene_ = -1;
    std::unique_ptr<SaveListing> saveList_;
    float progress_ = 0.0f;
    bool loading_ = false;
    double gameTime_ = 0.0;
    SpinLock loadingLock_;
    bool progressFrameDue_ = false;
    ImageBuffer screenshot_;
};

} // namespace kv
