/*
 * Runs one game session: it swaps scenes, drives the progress screen, calls the script handlers,
 * resets the game and stores or restores the session record. Scenes are integer links in scenes_,
 * currentScene_ is an index into that list, and the work on them goes through host_. A load takes
 * the old scene off, opens the progress, finds or creates the new scene, pushes it and restores
 * its resources, and allocateSceneResources closes the progress at the end. Script events are
 * blocked meanwhile and let through around the handlers. The "game" settings are shared by all
 * instances.
 */
#include "core/session/SaveGame.h"

#include "core/log/Logger.h"
#include "core/script/ScriptContext.h"
#include "core/script/ScriptEngine.h"
#include "core/session/SaveListing.h"
#include "core/session/SessionHost.h"
#include "core/settings/IniConfig.h"
#include "core/settings/IniVariable.h"
#include "core/settings/SettingsAccess.h"
#include "core/stream/ExactIo.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "platform/crash/StageGuard.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string_view>

namespace kv {
namespace {

const std::string SCENE_LINE(107, '-');
// Progress smaller than a thousandth of the whole load is not counted as movement.
constexpr float PROGRESS_STEP = 0.001f;
constexpr uint32_t LOADING_LOCK_SLEEP_MS = 5;

// Section "game" as read at start.
struct SessionSettings {
    // Optional, so that a missing key, which startQuest reports as null, differs from a key with
    // an empty text.
    std::optional<std::string> startQuest;
    int32_t screenshotWidth = SaveGame::DEFAULT_SCREENSHOT_WIDTH;
    int32_t screenshotHeight = SaveGame::DEFAULT_SCREENSHOT_HEIGHT;
};

// One object for the static accessors; until readSettings has run they return the defaults above.
SessionSettings& sessionSettings()
{
    static SessionSettings settings;
    return settings;
}

// A whole-number setting; the default without a value.
int32_t readIntSetting(const IniConfig& settings, const char* section, const char* key, int32_t defaultValue)
{
    float value = 0.0f;
    const IniVariable* variable = findSetting(settings, section, key);
    if (!variable || !variable->hasValue() || !variable->readFloat(value, static_cast<float>(defaultValue)))
        return defaultValue;
    // Clamped before the cast, because converting a float outside the int32_t range is undefined.
    // The fraction is dropped: 800.7 gives 800.
    return static_cast<int32_t>(std::clamp(value, -2.0e9f, 2.0e9f));
}

// Stored as a 4-byte length and the bytes without a terminator, so "test" takes 8 bytes. Returns
// the bytes written or the failing step's negative result.
int32_t writeText(DataStream& out, const std::string& text)
{
    const int32_t length = static_cast<int32_t>(text.size());
    const int32_t head = writeExactValue(out, length);
    if (head < 0)
        return head;
    const int32_t body = writeExact(out, text.data(), length);
    return body < 0 ? body : head + body;
}

int32_t readText(DataStream& in, std::string& text)
{
    int32_t length = 0;
    const int32_t head = readExactValue(in, length);
    if (head < 0)
        return head;
    // The length comes from the file and is checked before memory is taken for it: with 10 bytes
    // left, a length of 12 is refused. The upper limit is the one write applies, so a text that
    // write accepts passes here.
    if (length < 0 || length >= SaveGame::MAX_RECORD_TEXT || length > in.size() - in.tell())
    {
        logger().error("Broken session record: text of %i bytes", length);
        return -1;
    }
    // Read into a local first, so `text` keeps its old value when the bytes can't be read.
    std::string value(static_cast<size_t>(length), '\0');
    const int32_t body = readExact(in, value.data(), length);
    if (body < 0)
        return body;
    text = std::move(value);
    return head + length;
}

} // namespace

const std::array<float, SaveGame::PROGRESS_STAGE_COUNT> SaveGame::STAGE_WEIGHTS = {
    0.0f, 0.4f, 0.04f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.005f, 0.005f, 0.05f, 0.0f, 0.0f, 0.0f, 0.5f,
};

SaveGame::SaveGame() : saveList_(std::make_unique<SaveListing>()), loadingLock_(LOADING_LOCK_SLEEP_MS) {}

// Deletes no scenes, only reports those left over; newGame is what empties the list. Without a
// host the report is made as well.
SaveGame::~SaveGame()
{
    if (!scenes_.empty() && !(host_ && host_->shuttingDown()))
        logger().error(" Can't release game save core: Not all scene released");
}

void SaveGame::readSettings(IniConfig& settings)
{
    SessionSettings& session = sessionSettings();
    // Cleared first, so reading settings without the key drops the quest of an earlier read.
    session.startQuest.reset();
    if (const IniVariable* quest = findSetting(settings, "game", "start_quest"))
        session.startQuest = quest->value();
    session.screenshotWidth = readIntSetting(settings, "game", "screenshot_width", DEFAULT_SCREENSHOT_WIDTH);
    session.screenshotHeight = readIntSetting(settings, "game", "screenshot_height", DEFAULT_SCREENSHOT_HEIGHT);
}

// The pointer leads into the shared settings and holds only until the next readSettings.
const std::string* SaveGame::startQuest()
{
    const SessionSettings& session = sessionSettings();
    return session.startQuest ? &*session.startQuest : nullptr;
}

int32_t SaveGame::screenshotWidth()
{
    return sessionSettings().screenshotWidth;
}

int32_t SaveGame::screenshotHeight()
{
    return sessionSettings().screenshotHeight;
}

void SaveGame::setLoadEnabled(bool enabled)
{
    if (enabled)
        flags_ |= FLAG_LOAD_ENABLED;
    else
        flags_ &= ~FLAG_LOAD_ENABLED;
}

ScriptEngine& SaveGame::engine()
{
    return host_->sessionScripts().engine();
}

void SaveGame::setEventsBlocked(bool blocked)
{
    host_->sessionScripts().setEventsBlocked(blocked);
}

// `handler` is the name of a script function. A missing or failing handler is only logged, so no
// caller's sequence stops because of it.
void SaveGame::callHandler(const std::string& handler, const char* missingMessage)
{
    if (handler.empty())
        logger().scriptError("%s", missingMessage);
    else
        // run logs a handler that fails or does not exist.
        (void)engine().run(handler.c_str());
}

// The link of the current scene, or 0 when there is none. Because currentScene_ may come from a
// session record and the host may have dropped the scene, the index and the link are both checked
// on each call. An index of 3 with two scenes gives 0.
int32_t SaveGame::currentSceneLink() const
{
    if (!host_ || currentScene_ < 0 || currentScene_ >= static_cast<int32_t>(scenes_.size()))
        return 0;
    const int32_t link = scenes_[static_cast<size_t>(currentScene_)];
    return link != 0 && host_->sceneExists(link) ? link : 0;
}

// Returns an index into scenes_, not a link, or -1. Links of 0 and scenes the host no longer has
// are passed over; of two scenes with the same name the first wins.
int32_t SaveGame::findScene(const std::string& name) const
{
    for (size_t i = 0; i < scenes_.size(); ++i) {
        if (scenes_[i] != 0 && host_->sceneExists(scenes_[i]) && host_->sceneName(scenes_[i]) == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// ---- progress ----

void SaveGame::setProgress(int32_t stage, float fraction)
{
    // Outside startProgress and finishProgress a call has no effect, so loading code may report
    // its stage at any time.
    if (!(flags_ & FLAG_PROGRESS_ACTIVE))
        return;
    const double now = host_->sessionClocks().real.peek(1.0);
    // The renderer's frame-rate limit of the progress screen.
    const float fps = host_->progressMaxFps();
    // Kept in a member because redrawProgress decides by it as well. At a limit of 20 frames a
    // second, more than 0.05 s must have passed; a limit of 0 or less makes any elapsed time
    // enough.
    progressFrameDue_ = now - lastProgressTime_ > (fps > 0.0f ? 1.0 / fps : 0.0);
    if (progressFrameDue_)
        lastProgressTime_ = now;

    bool moved = false;
    // PROGRESS_REFRESH only redraws and leaves the value alone. A stage outside the table sums to
    // 0.
    if (stage != PROGRESS_REFRESH) {
        float sum = 0.0f;
        if (stage >= 0 && stage < PROGRESS_STAGE_COUNT) {
            for (int32_t i = 0; i < stage; ++i)
                sum += STAGE_WEIGHTS[static_cast<size_t>(i)];
            sum += fraction * STAGE_WEIGHTS[static_cast<size_t>(stage)];
        }
        // The value only rises here: a sum that is lower, or higher by less than the step, is
        // ignored.
        if (sum - progress_ >= PROGRESS_STEP) {
            progress_ = sum;
            moved = true;
        }
    }

    std::lock_guard<SpinLock> guard(loadingLock_);
    setEventsBlocked(false);
    // When no frame is due, progress_ has moved on all the same, and the script learns of it only
    // at a later call that moves it again.
    if (moved && progressFrameDue_)
        callHandler(handlers.onProgress, "Event [game.onProgress] NOT initialized");
    redrawProgress();
    setEventsBlocked(true);
}

void SaveGame::redrawProgress()
{
    platform::runGuardedStage("update progress bar", [this] {
        std::lock_guard<SpinLock> guard(loadingLock_);
        TimeCore& clocks = host_->sessionClocks();
        // The real clock advances on each call, due or not, while the two world clocks advance
        // only together with a drawn frame.
        clocks.real.advance(1.0);
        if (!progressFrameDue_)
            return;
        clocks.world.advance(1.0);
        clocks.worldSpare.advance(1.0);
        const CurrentTime time(clocks, -1.0);
        host_->drawProgressFrame(time);
    });
}

// Opens the progress phase; finishProgress has to close it. The flag comes first, or the
// setProgress call at the end would return at once. Starting from -1 makes that call count as
// movement: 0 - (-1) is above the step.
void SaveGame::startProgress()
{
    flags_ |= FLAG_PROGRESS_ACTIVE;
    progress_ = -1.0f;
    setEventsBlocked(false);
    callHandler(handlers.onStartProgress, "Event [game.onStartProgress] not initialized");
    setEventsBlocked(true);
    // Taken after the handler, so the time the handler needs doesn't count towards the next frame.
    lastProgressTime_ = host_->sessionClocks().real.peek(1.0);
    setProgress(0, 0.0f);
}

// Closes the phase that startProgress opened and leaves events unblocked. The active flag falls
// only after the handler, so setProgress still works while the handler runs.
void SaveGame::finishProgress()
{
    progress_ = -1.0f;
    loading_ = false;
    if (const int32_t scene = currentSceneLink())
        host_->settleScene(scene, CurrentTime(host_->sessionClocks(), -1.0));
    setEventsBlocked(false);
    callHandler(handlers.onFinishProgress, "Event [game.onFinishProgress] not initialized");
    flags_ &= ~FLAG_PROGRESS_ACTIVE;
}

// ---- scenes ----

void SaveGame::logSceneLine(const char* what, const std::string& name)
{
    logger().systemInfo("%s", SCENE_LINE.c_str());
    logger().systemInfo("%s load scene [%s]", what, name.c_str());
    logger().flush(false);
}

// `index` is the scene that was current before the failed load. If that scene no longer exists,
// nothing is pushed and the active sound scene becomes 0.
void SaveGame::restoreAfterFailure(int32_t index)
{
    currentScene_ = index;
    const int32_t scene = currentSceneLink();
    // Already failing: putting the scene back is all that is left; the host
    // logs a scene it cannot push.
    if (scene)
        (void)host_->pushScene(scene);
    host_->setActiveSoundScene(scene);
}

// Makes the named scene current, reusing it if the session already holds it; null stands for
// "test". From the event block on, each way out has to undo what was done so far: loading_, the
// event block, the open progress, the pushed scene and the sound scene.
bool SaveGame::loadScene(const char* requested)
{
    const std::string name = requested ? requested : "test";
    flags_ &= ~FLAG_LOADED;
    if (!loadEnabled())
        logger().error("Load NOT enabled from this execution point (called from SCENE object event handler), use "
                       "delayed call instead)");
    // Events already waiting are delivered before the block below.
    engine().dispatchEvents();
    host_->setActiveSoundScene(0);
    setEventsBlocked(true);
    loading_ = true;

    texts.sceneName = name;
    logSceneLine("Start to", texts.sceneName);
    host_->setActiveSoundScene(0);

    const int32_t found = findScene(texts.sceneName);
    // Undoes loading_ and the event block only; scene, sound and progress are left to the branch
    // that gives up.
    const auto giveUp = [this] {
        loading_ = false;
        setEventsBlocked(false);
        return false;
    };
    if (found >= 0 && found == currentScene_) {
        // The sound scene was set to 0 above and has to be put back, since the current scene
        // simply stays.
        host_->setActiveSoundScene(currentSceneLink());
        giveUp();
        return logger().error("Can't load scene [%s]: Already loaded", texts.sceneName.c_str());
    }

    // On a first load there is no current scene, and nothing has to be popped.
    if (const int32_t current = currentSceneLink()) {
        if (!host_->popScene(current)) {
            // Already failing: the host logs a scene it cannot push back.
            (void)host_->pushScene(current);
            host_->setActiveSoundScene(current);
            return giveUp();
        }
    }
    if (!finalizeScene()) {
        logger().error(" Can't finalize game scene [%s]", "current");
        logger().flush(false);
        restoreAfterFailure(currentScene_);
        return giveUp();
    }

    startProgress();
    // Remembered before currentScene_ changes, for restoreAfterFailure.
    const int32_t previous = currentScene_;
    if (found >= 0) {
        currentScene_ = found;
    } else {
        const int32_t created = host_->createScene(texts.sceneName);
        if (created == 0) {
            restoreAfterFailure(previous);
            finishProgress();
            logger().error("Can't create new scene [%s]", texts.sceneName.c_str());
            setEventsBlocked(false);
            return false;
        }
        // Listed and made current before it is initialized, so currentSceneLink already finds it
        // during initialization.
        scenes_.push_back(created);
        currentScene_ = static_cast<int32_t>(scenes_.size()) - 1;
        if (!host_->initializeScene(created)) {
            logger().error("\r\n\r\n>>CRITICAL ERROR:\r\n\r\n Failed scene [%s] initialization",
                           texts.sceneName.c_str());
            finishProgress();
            // The new scene leaves both the host and the list, so no dead link stays behind. The
            // previous index is still right, because the new scene was added at the end.
            host_->deleteScene(created);
            scenes_.pop_back();
            restoreAfterFailure(previous);
            finishProgress();
            return giveUp();
        }
    }

    const int32_t scene = currentSceneLink();
    if (!scene) {
        restoreAfterFailure(previous);
        finishProgress();
        logger().error("Scene not created.");
        return giveUp();
    }
    // From here on the host's own name for the scene is used, not the requested one.
    texts.sceneName = host_->sceneName(scene);
    if (!host_->pushScene(scene)) {
        restoreAfterFailure(previous);
        giveUp();
        return logger().error("Fail push current game scene");
    }
    // Success also ends the progress and unblocks events, through allocateSceneResources. A
    // failure returns before that point, so the branch below closes the progress itself.
    if (!restoreScene()) {
        host_->setActiveSoundScene(scene);
        finishProgress();
        logger().error(" Can't initialize game scene [%s]", texts.sceneName.c_str());
        return giveUp();
    }
    logSceneLine("Success", texts.sceneName);
    host_->setActiveSoundScene(scene);
    flags_ |= FLAG_LOADED;
    loading_ = false;
    return true;
}

// Silences the scene, lets the host finalize its resources and then delivers the events that have
// gathered. No step here reports a failure, so the result is true.
bool SaveGame::finalizeScene()
{
    host_->setActiveSoundScene(0);
    host_->finalizeSceneResources();
    engine().dispatchEvents();
    logger().flush(false);
    return true;
}

// Only missing device data makes this fail; trouble with resources or sounds is logged and the
// scene goes on without them. Unreferenced resources are released before new ones are allocated.
bool SaveGame::restoreScene()
{
    if (!host_->restoreSceneDeviceData())
        return logger().error(" Can't restore render misc game objects");
    releaseUnreferencedResources();
    // Each failed kind is logged; the scene restores with what could be allocated.
    (void)allocateSceneResources();
    if (const int32_t scene = currentSceneLink()) {
        if (!host_->restoreSceneSounds(scene, CurrentTime(host_->sessionClocks(), -1.0))) {
            logger().error("Fail to restore scene sounds");
            logger().flush(false);
        }
    }
    logger().flush(false);
    return true;
}

void SaveGame::releaseUnreferencedResources()
{
    host_->releaseUnreferencedResources();
    logger().flush(false);
}

// Events are opened just for onInitialize, which runs before anything is allocated. Returns false
// if any kind failed, yet tries them all.
bool SaveGame::allocateSceneResources()
{
    setEventsBlocked(false);
    callHandler(handlers.onInitialize, "Event [game.onInitialize] not initialized");
    setEventsBlocked(true);
    bool ok = true;
    // logger().error returns false, so `ok` drops while the next kinds still get their turn.
    if (!host_->allocateRenderData())
        ok = logger().error("Fail to allocate render data");
    host_->allocateTexturesAndMovies();
    if (!host_->allocateAnimations())
        ok = logger().error("Fail to allocate animation data");
    if (!host_->allocateSounds())
        ok = logger().error("Fail to allocate sound data");
    // The normal end of a load's progress, reached whether or not the allocations worked.
    finishProgress();
    return ok;
}

// Empties the session but keeps the handlers, so scripts needn't set them again. Without a host
// there is nothing to reset, and that counts as success.
bool SaveGame::newGame()
{
    if (!host_)
        return true;
    host_->resetQuests();
    host_->setActiveSoundScene(0);
    for (size_t i = 0; i < scenes_.size(); ++i) {
        const int32_t link = scenes_[i];
        if (link != 0 && host_->sceneExists(link))
            host_->deleteScene(link);
        else
            logger().error("Can't find scene object [%i]", static_cast<int32_t>(i));
    }
    // Cleared only after the loop has used the links. currentScene_ goes to -1 below, so
    // currentSceneLink gives 0 until the next load.
    scenes_.clear();
    texts.sceneName.clear();
    texts.modelName.clear();
    texts.saveFileName.clear();
    currentScene_ = -1;
    host_->flushInput();
    host_->releaseAllObjects();
    host_->releaseTimersAndPhysics();
    return finalizeScene();
}

bool SaveGame::gameOver()
{
    if (!loadEnabled())
        logger().error("Game over NOT  enabled from this execution point (called from SCENE object event handler), "
                       "use delayed call instead)");
    host_->setActiveSoundScene(0);
    logger().systemInfo("----------------- Finalize current game ----------------------");
    // Each failure of the reset is logged where it happens; the game ends regardless.
    (void)newGame();
    // Globals are reset after newGame, whose finalizeScene still delivers events; whatever those
    // change in the globals is reset too.
    logger().info("Reset globals variables values");
    if (!host_->resetGlobals())
        logger().error("Can't reset globals data");
    logger().systemInfo("------------ Current game successfully finalized -------------");
    return true;
}

// restoreScene looks up the current scene, so currentScene_ and scenes_ must already hold the
// loaded session. It also ends in finishProgress, which calls onFinishProgress and unblocks
// events.
bool SaveGame::afterLoad(const CurrentTime& time)
{
    host_->flushInput();
    host_->resetInputCameras(time);
    return restoreScene();
}

// ---- the session record ----

int32_t SaveGame::write(DataStream& out)
{
    // All four texts are checked before the first byte goes out, so a text that is too long leaves
    // the stream untouched.
    for (const std::string* text :
         {&texts.sceneName, &handlers.onProgress, &handlers.onStartProgress, &handlers.onFinishProgress}) {
        if (text->size() >= static_cast<size_t>(MAX_RECORD_TEXT)) {
            logger().error("Can't save session: text of %i bytes", static_cast<int32_t>(text->size()));
            return -1;
        }
    }
    int32_t total = 0;
    const auto add = [&total](int32_t result) {
        if (result < 0)
            return false;
        total += result;
        return true;
    };
    // read takes the fields in this same order, so the two must change together. With the scene
    // name "test", empty handlers and two scenes the record has 8 + 4 + 8 + 12 + 4 + 8 = 44 bytes.
    // The reload handlers and onInitialize are not part of it.
    const bool ok = add(writeExactValue(out, gameTime_)) && add(writeExactValue(out, currentScene_)) &&
                    add(writeText(out, texts.sceneName)) && add(writeText(out, handlers.onProgress)) &&
                    add(writeText(out, handlers.onStartProgress)) && add(writeText(out, handlers.onFinishProgress)) &&
                    add(writeExactValue(out, static_cast<int32_t>(scenes_.size())));
    if (!ok)
        return -1;
    for (const int32_t link : scenes_) {
        if (!add(writeExactValue(out, link)))
            return -1;
    }
    progress_ = 0.0f;
    return total;
}

// Everything is read into locals and moved into the session at the end, so a broken record leaves
// the session as it was.
int32_t SaveGame::read(DataStream& in)
{
    int32_t total = 0;
    int32_t result = 0;
    const auto add = [&total, &result](int32_t step) {
        result = step;
        if (step < 0)
            return false;
        total += step;
        return true;
    };
    double time = 0.0;
    int32_t current = -1;
    std::string scene, onProgressName, onStartName, onFinishName;
    int32_t count = 0;
    if (!(add(readExactValue(in, time)) && add(readExactValue(in, current)) && add(readText(in, scene)) &&
          add(readText(in, onProgressName)) && add(readText(in, onStartName)) && add(readText(in, onFinishName)) &&
          add(readExactValue(in, count))))
        return result < 0 ? result : -1;
    // Dividing the bytes left, rather than multiplying the count, avoids an overflow: with 11
    // bytes left, at most 2 links are accepted. It also bounds the allocation below.
    if (count < 0 || count > (in.size() - in.tell()) / 4)
    {
        logger().error("Broken session record: %i scenes", count);
        return -1;
    }
    std::vector<int32_t> links(static_cast<size_t>(count));
    for (int32_t& link : links) {
        if (!add(readExactValue(in, link)))
            return result;
    }
    gameTime_ = time;
    // Taken over without a range check; currentSceneLink treats an index outside the list as no
    // scene.
    currentScene_ = current;
    texts.sceneName = std::move(scene);
    handlers.onProgress = std::move(onProgressName);
    handlers.onStartProgress = std::move(onStartName);
    handlers.onFinishProgress = std::move(onFinishName);
    scenes_ = std::move(links);
    progress_ = 0.0f;
    return total;
}

// ---- device reset, window and host ----

void SaveGame::onStartReload()
{
    progress_ = 0.0f;
    callHandler(handlers.onStartReload, "Event [game.onStartReload] NOT initialized");
}

void SaveGame::onFinishReload()
{
    callHandler(handlers.onFinishReload, "Event [game.onFinishReload] NOT initialized");
}

void SaveGame::pauseGame(bool on)
{
    logger().info("Pause-> [%s]", on ? "Enable" : "disable");
    host_->setGamePaused(on);
}

bool SaveGame::isWindowed()
{
    return !host_->windowFullScreen();
}

// Game mode simply means that the host's input isn't locked.
bool SaveGame::isGameMode()
{
    return !host_->inputLocked();
}

// A null address is passed on as an empty text. The window yields only once the address was
// opened, so a failure leaves the game in front.
bool SaveGame::openWeb(const char* address)
{
    const bool opened = host_->openWebAddress(address ? address : "");
    if (opened)
        host_->yieldWindow();
    return opened;
}

void SaveGame::recreateWindow()
{
    host_->recreateWindow();
}

} // namespace kv
