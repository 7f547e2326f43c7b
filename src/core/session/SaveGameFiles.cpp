// Saved games of the session: saving, loading, deleting, the listing of the
// save folder and the screenshots shown next to it.
#include "core/session/SaveGame.h"

#include "core/file/FilePath.h"
#include "core/file/FileReplacement.h"
#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/script/ScriptContext.h"
#include "core/script/ScriptEngine.h"
#include "core/session/SaveFile.h"
#include "core/session/SaveListing.h"
#include "core/session/SessionHost.h"
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"
#include "core/time/CurrentTime.h"
#include "core/time/TimeCore.h"
#include "core/util/TextEncoding.h"
#include "core/variables/ScriptVariable.h"
#include "platform/fs/FileSystem.h"

#include <string>
#include <string_view>

namespace kv {
namespace {

constexpr int32_t SAVE_STATE_RESERVE = 32 << 20;

// A save writes "<name>.jpg" and, until it commits, "<name>.jpg.tmp". Both
// keep within a path component, or the path table cuts the name and it names
// another save.
constexpr size_t MAX_SAVE_NAME = FilePath::MAX_COMPONENT - std::char_traits<char>::length(PathTable::SAVE_EXTENSION) -
                                 std::char_traits<char>::length(FileReplacement::TEMPORARY_SUFFIX);

// A save name names one file in the save folder: no folder part, no way up,
// and short enough to be held whole.
bool validSaveName(std::string_view name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    if (name.size() > MAX_SAVE_NAME) {
        return logger().error("Save name of %zu characters is longer than %zu: the save folder cannot hold it whole",
                              name.size(), MAX_SAVE_NAME);
    }
    return true;
}

// No save is larger: its screenshot is small and its state unpacks to at
// most SAVE_MAX_STATE_SIZE bytes.
constexpr int32_t SAVE_MAX_FILE_SIZE = static_cast<int32_t>(SAVE_MAX_STATE_SIZE) + (16 << 20);

bool readWholeFile(FileStream& file, const std::string& path, MemoryStream& out)
{
    const int32_t size = file.size();
    if (size > SAVE_MAX_FILE_SIZE)
        return logger().error("Save file [%s] of %i bytes is larger than any save", path.c_str(), size);
    if (size < 0 || !out.reserve(size))
        return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (size > 0 && file.read(bytes.data(), size) != size)
        return false;
    if (size > 0 && out.write(bytes.data(), size) != size)
        return false;
    out.setPosition(0);
    return true;
}

// Why a save file could not be read whole: it did not open, or it opened
// and could not be read.
enum class SaveFileRead { READ, NOT_OPENED, NOT_READ };

SaveFileRead readWholeSaveFile(const std::string& path, MemoryStream& out)
{
    std::unique_ptr<FileStream> file = FileStream::openRead(path);
    if (!file)
        return SaveFileRead::NOT_OPENED;
    return readWholeFile(*file, path, out) ? SaveFileRead::READ : SaveFileRead::NOT_READ;
}

} // namespace

void SaveGame::quietInput(CurrentTime& time)
{
    time = CurrentTime(host_->sessionClocks(), -1.0);
    host_->flushInput();
    host_->resetInputCameras(time);
    host_->clearInputState();
}

std::string SaveGame::saveFilePath(const std::string& name)
{
    PathTable& paths = host_->sessionPaths();
    const std::string previous = paths.get(PATH_SAVE_NAME);
    paths.set(PATH_SAVE_NAME, name);
    std::string path = paths.get(PATH_SAVE_FILE);
    // A path that fills its slot may have been cut.
    if (path.size() < PathTable::SLOT_CAPACITY)
        return path;
    paths.set(PATH_SAVE_NAME, previous);
    logger().error("Save folder [%s] cannot hold save [%s] whole: its path is longer than %zu characters",
                   paths.get(PATH_SAVE_FOLDER).c_str(), name.c_str(), PathTable::SLOT_CAPACITY - 1);
    return {};
}

bool SaveGame::save(const char* requested, ScriptVariable* displayNameVariable)
{
    const std::string name = requested ? requested : "";
    if (!validSaveName(name))
        return logger().error("Can't save game: invalid save name [%s]", name.c_str());
    // Loading a game pushes its current scene and fails without one, so a
    // save without a scene could never be restored: none is written.
    if (!currentSceneLink())
        return logger().error("Can't save game [%s]: Current scene not selected", name.c_str());
    CurrentTime time;
    quietInput(time);
    const std::string path = saveFilePath(name);
    if (path.empty())
        return logger().error("Can't save game: invalid save name [%s]", name.c_str());
    // A folder that cannot be made shows as the save file failing to open below.
    (void)createPathDirectories(path);

    SaveHeader header;
    if (screenshot_.hasPixels()) {
        if (!header.image.copyFrom(screenshot_))
            return logger().error("Can't save game: no memory for the screenshot");
    } else if (!takeScreenshot(header.image, false)) {
        return false;
    }
    // The time of the game clock at saving, which a load shows again.
    gameTime_ = host_->sessionClocks().game.time;
    header.gameTime = gameTime_;

    MemoryStream state;
    // Only a hint: writing grows the stream anyway.
    (void)state.reserve(SAVE_STATE_RESERVE);
    if (host_->saveAll(state) < 0)
        return logger().error("Fail to save game data");

    std::u16string displayName = multiByteToWide(name);
    if (displayNameVariable)
        displayName = displayNameVariable->asWideText();

    std::unique_ptr<FileReplacement> file = FileReplacement::create(path);
    if (!file)
        return logger().error("Fail to create file [%s]", path.c_str());
    switch (SaveFile::writeSave(file->stream(), header, state, displayName)) {
    case SAVE_WRITE_HEADER_FAILED:
        return logger().error("Can't save game header to file [%s]", path.c_str());
    case SAVE_WRITE_STATE_FAILED:
        return logger().error("Can't save game data to file [%s]", path.c_str());
    case SAVE_WRITE_FOOTER_FAILED:
        return logger().error("Can't save game footer to file [%s]", path.c_str());
    case SAVE_WRITE_OK:
        break;
    }
    if (!file->commit())
        return logger().error("Fail to create file [%s]", path.c_str());
    host_->resetInput(time);
    return true;
}

bool SaveGame::loadGame(const char* requested)
{
    const std::string name = requested ? requested : "";
    flags_ &= ~FLAG_LOADED;
    if (!loadEnabled())
        logger().error("Load SAVED GAME NOT enabled from this execution point (called from SCENE object event "
                       "handler), use delayed call instead)");
    engine().dispatchEvents();
    host_->setActiveSoundScene(0);
    setEventsBlocked(true);
    loading_ = true;
    const auto giveUp = [this] {
        loading_ = false;
        setEventsBlocked(false);
        return false;
    };

    std::string path;
    if (fileExists(name))
        path = name;
    else if (validSaveName(name))
        path = saveFilePath(name);
    if (path.empty()) {
        logger().error("Fail to open save file [%s]", name.c_str());
        logger().flush(false);
        return giveUp();
    }

    MemoryStream file;
    if (readWholeSaveFile(path, file) != SaveFileRead::READ) {
        logger().error("Fail to open save file [%s]", path.c_str());
        logger().flush(false);
        return giveUp();
    }
    SaveHeader header;
    if (SaveFile::readHeader(file, header) < 0) {
        giveUp();
        return logger().error("Can't load game header [%s]: Save file is broken", path.c_str());
    }
    gameTime_ = header.gameTime;

    MemoryStream state;
    if (!SaveFile::readState(file, state)) {
        releaseUnreferencedResources();
        giveUp();
        return logger().error("Can't read save data");
    }
    logger().systemInfo("----------------------------------- LOAD GAME [%s] "
                        "---------------------------------------------",
                        name.c_str());
    if (host_->loadAll(state) < 0) {
        logger().error("Fail to load game from file [%s]", path.c_str());
        // Already failing: the reset only clears what the broken load left behind.
        (void)newGame();
        releaseUnreferencedResources();
        return giveUp();
    }
    logger().systemInfo("----------------------------------- SUCCESS LOADED GAME [%s] "
                        "---------------------------------------------",
                        name.c_str());
    host_->setActiveSoundScene(currentSceneLink());
    flags_ |= FLAG_LOADED;
    loading_ = false;
    host_->clearMainControllerInput(currentSceneLink());
    setEventsBlocked(false);
    return true;
}

bool SaveGame::deleteSave(const char* requested)
{
    const std::string name = requested ? requested : "";
    CurrentTime time;
    quietInput(time);
    const std::string path = validSaveName(name) ? saveFilePath(name) : std::string();
    if (path.empty() || !fileExists(path))
        return logger().error("Can't find save file [%s]", name.c_str());
    if (!platform::removeFile(path))
        return logger().error("Can't delete save file [%s]: IO error", name.c_str());
    // The save is gone either way; a failed listing logs itself.
    (void)listSaves();
    return true;
}

bool SaveGame::takeScreenshot(ImageBuffer& out, bool prepared)
{
    return host_->takeScreenshot(out, prepared);
}

void SaveGame::buildScreenShot()
{
    screenshot_.release();
    // Without this screenshot, saving takes one itself.
    (void)takeScreenshot(screenshot_, true);
}

bool SaveGame::listSaves()
{
    return saveList_->rebuild(host_->sessionPaths().get(PATH_SAVE_FOLDER), [this](const std::string& path) {
        // The handler is optional; run logs it when it fails.
        (void)engine().run("game_broken_save_file", path.c_str());
    });
}

bool SaveGame::showSaveScreenshot(SaveRecord& record, int32_t slot)
{
    MemoryStream file;
    switch (readWholeSaveFile(record.path, file)) {
    case SaveFileRead::NOT_OPENED:
        return logger().error("Can't open save file [%s]", record.path.c_str());
    case SaveFileRead::NOT_READ:
        return logger().error("Fail to load file [%s]", record.path.c_str());
    case SaveFileRead::READ:
        break;
    }
    if (SaveFile::readHeader(file, record.header) < 0)
        return logger().error("Can't read save file header [%s]", record.path.c_str());
    // The image's failures are logged where they happen, one line each.
    const bool shown = host_->showSaveImage(slot, record.header.image);
    record.header.image.release();
    return shown;
}

} // namespace kv
