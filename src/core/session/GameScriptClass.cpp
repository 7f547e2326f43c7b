#include "core/session/GameScriptClass.h"

#include "core/log/Logger.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/script/ScriptEngine.h"
#include "core/script/bind/ClassBuilder.h"
#include "core/script/bind/Module.h"
#include "core/session/GameHostFunctions.h"
#include "core/session/SaveGame.h"
#include "core/session/SaveListing.h"
#include "core/settings/IniCategory.h"
#include "core/settings/IniConfig.h"
#include "core/settings/IniVariable.h"
#include "core/variables/ScriptVariable.h"
#include "platform/crash/StageGuard.h"

#include <string_view>

namespace kv {
namespace {

using Game = SaveGame;

// The listed save at `index`, or null after the call-site block and
// "<action>: Invalid index in directory [0..<highest index>]".
SaveRecord* listedSave(ScriptEngine& engine, Game& game, int32_t index, const char* action)
{
    SaveListing& listing = game.saveList();
    if (SaveRecord* record = listing.record(index))
        return record;
    engine.printCallInfo();
    logger().error("%s: Invalid index in directory [0..%i]", action, listing.count() - 1);
    return nullptr;
}

bool storeListingText(ScriptEngine& engine, Game& game, int32_t index, ScriptVariable* variable,
                      const char* indexAction, const char* nullMessage, std::u16string SaveRecord::*text)
{
    SaveRecord* record = listedSave(engine, game, index, indexAction);
    if (!record)
        return false;
    if (!variable) {
        engine.printCallInfo();
        return logger().error("%s", nullMessage);
    }
    variable->setWideText(record->*text);
    return true;
}

bool loadScene(Game& game, const char* name)
{
    if (!game.loadEnabled())
        return logger().error("Load NOT enabled from this script execution point (called from SCENE object event "
                              "handler), use delayed call instead)");
    platform::runGuardedStage("Exception at load scene", [&] { return game.loadScene(name); });
    if (game.loaded())
        return true;
    return logger().error("Can't load scene [%s]", name);
}

std::string iniValue(IniConfig& settings, const char* key, const std::string& defaultValue)
{
    const IniVariable& variable = settings.category("script").variable(key, false);
    return variable.hasValue() ? variable.value() : defaultValue;
}

} // namespace

void registerGameScript(lua_State* L, const GameScriptServices& services)
{
    ScriptEngine* engine = services.engine;
    PathTable* paths = services.paths;
    IniConfig* settings = services.settings;
    const std::function<bool(const std::string&)> cameraCommands = services.cameraCommands;
    const auto text = [](std::string Game::Texts::*field) {
        return [field](const Game& game) { return game.texts.*field; };
    };
    const auto handler = [](std::string Game::Handlers::*field) {
        return std::make_pair([field](const Game& game) { return game.handlers.*field; },
                              [field](Game& game, const std::string& value) { game.handlers.*field = value; });
    };
    const auto onProgress = handler(&Game::Handlers::onProgress);
    const auto onStartProgress = handler(&Game::Handlers::onStartProgress);
    const auto onFinishProgress = handler(&Game::Handlers::onFinishProgress);
    const auto onStartReload = handler(&Game::Handlers::onStartReload);
    const auto onFinishReload = handler(&Game::Handlers::onFinishReload);
    const auto onInitialize = handler(&Game::Handlers::onInitialize);

    bind::ClassBuilder<Game>(L, "Game")
        .property("name", text(&Game::Texts::gameId))
        .property("scene", text(&Game::Texts::sceneName))
        .property("model", text(&Game::Texts::modelName))
        .property("sf", text(&Game::Texts::sfName))
        .property("save_file", text(&Game::Texts::saveFileName))
        .property("onProgress", onProgress.first, onProgress.second)
        .property("onStartProgress", onStartProgress.first, onStartProgress.second)
        .property("onFinishProgress", onFinishProgress.first, onFinishProgress.second)
        .property("onStartReload", onStartReload.first, onStartReload.second)
        .property("onFinishReload", onFinishReload.first, onFinishReload.second)
        .property("onInitialize", onInitialize.first, onInitialize.second)
        .property("progress", [](const Game& game) { return game.progress(); })
        .classof("Game")
        .note("`camera` answers false until the camera modes exist; a scene that `load` loads is an empty debug "
              "scene until the scenes exist.")
        .method("refresh", [](Game&) { return true; })
        .method("camera",
                [cameraCommands](Game&, const std::string& commands) {
                    return cameraCommands ? cameraCommands(commands) : false;
                })
        .method("load", &loadScene)
        .method("restore",
                [](Game& game, const char* name) {
                    return platform::runGuardedStage("Exception at load game", [&] { return game.loadGame(name); });
                })
        .method("state", [](const Game& game) { return game.loaded() ? 1 : 0; })
        .method("isWindow", [](Game& game) { return game.isWindowed(); })
        .method("pause_game", [](Game& game, bool on) { game.pauseGame(on); })
        .method("getFullPath",
                [paths](Game&) { return paths->get(PATH_DATA_ROOT) + "/" + paths->get(PATH_EXECUTABLE_NAME); })
        .method("getExeName", [paths](Game&) { return paths->get(PATH_EXECUTABLE_NAME); })
        .method("recreateWindow", [](Game& game) { game.recreateWindow(); })
        .method("save", [](Game& game, const char* name) { return game.save(name, nullptr); })
        .method("save",
                [](Game& game, const char* name, ScriptVariable* displayName) { return game.save(name, displayName); })
        .method("buildScreenShot", [](Game& game) { game.buildScreenShot(); })
        .method("delete", [](Game& game, const char* name) { return game.deleteSave(name); })
        .method("gameOver", [](Game& game) { return game.gameOver(); })
        .method("openWeb", [](Game& game, const char* address) { return game.openWeb(address); })
        .method("isGameMode", [](Game& game) { return game.isGameMode(); })
        .method("dir_build", [](Game& game) { return game.listSaves(); })
        .method("dir_count", [](Game& game) { return game.saveList().count(); })
        .method("dir_name",
                [engine](Game& game, int32_t index) -> std::string {
                    const SaveRecord* record =
                        listedSave(*engine, game, index, "Can't get save directory name");
                    return record ? record->name : "INVALID INDEX";
                })
        .method("dir_map",
                [engine](Game& game, int32_t index, int32_t slot) {
                    SaveRecord* record =
                        listedSave(*engine, game, index, "Can't map save directory texture");
                    if (!record)
                        return false;
                    if (slot < 0 || slot >= SaveGame::SAVE_SLOT_COUNT) {
                        engine->printCallInfo();
                        return logger().error("Can't map save directory texture: Invalid slot index [0..3]");
                    }
                    return game.showSaveScreenshot(*record, slot);
                })
        .method("dir_date",
                [engine](Game& game, int32_t index, ScriptVariable* variable) {
                    return storeListingText(*engine, game, index, variable,
                                            "Can't set save directory data",
                                            "Can't get directory data: Variable NULL ptr", &SaveRecord::dateText);
                })
        .method("dir_id",
                [engine](Game& game, int32_t index, ScriptVariable* variable) {
                    return storeListingText(*engine, game, index, variable,
                                            "Can't set save directory ID",
                                            "Can't get directory ID: Variable NULL ptr", &SaveRecord::displayName);
                })
        .method("dir_time",
                [engine](Game& game, int32_t index, ScriptVariable* variable) {
                    return storeListingText(*engine, game, index, variable,
                                            "Can't set save directory time",
                                            "Can't get directory time: Variable NULL ptr", &SaveRecord::timeText);
                })
        .method("first_quest", [](Game&) -> const char* {
            const std::string* quest = SaveGame::startQuest();
            return quest ? quest->c_str() : nullptr;
        })
        .method("get_ini_var", [settings](Game&, const char* key, const std::string& defaultValue) {
            return iniValue(*settings, key, defaultValue);
        })
        .method("read_tools_var",
                [paths](Game&, const char* section, const char* key, const std::string& defaultValue) {
                    return readToolsVariable(paths->get(PATH_TOOLS_INI), section, key, defaultValue);
                })
        .method("write_tools_var",
                [paths](Game&, const char* section, const char* key, const std::string& value) {
                    return writeToolsVariable(paths->get(PATH_TOOLS_INI), section, key, value);
                })
        .method("file_copy",
                [paths](Game&, const char* source, const char* destination) {
                    return copyGameFile(paths->get(PATH_WORK_FOLDER), source, destination);
                })
        .method("dir_create", [](Game&, const char* path) { return createGameDirectory(path); })
        .method("GetFolderPath", [](Game&, int32_t folder) { return gameFolderPath(folder); });
    bind::Module(L).global("game", *services.session);
}

} // namespace kv
