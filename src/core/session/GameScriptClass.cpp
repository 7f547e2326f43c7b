/*
 * Publishes the game session to scripts as the class `Game` and the global `game`. Most script
 * calls land in a small lambda that forwards to the session, to the file and tools.ini functions
 * or to the settings, and hands back a plain value. The methods that take a save's index work on
 * the list that dir_build makes, and they reach a record through listedSave, so a bad index is
 * logged together with the script's call site. Failures come back as false, a marker text or an
 * error code, not as Lua errors raised here.
 */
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
    // The upper bound is the last valid index, so three saves give [0..2] and an empty listing
    // gives [0..-1].
    logger().error("%s: Invalid index in directory [0..%i]", action, listing.count() - 1);
    return nullptr;
}

// Shared body of dir_date, dir_id and dir_time, which differ only in their messages and in the
// member pointer `text` that picks the field to copy. The index is checked before the variable, so
// a call that is wrong in both reports the index alone. listedSave prints the call site itself,
// which is why printCallInfo appears here only for the null variable.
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

// Registered directly as the method `load`: the Game parameter receives the object before the
// colon. The loadEnabled test comes before anything is touched, so a refused call leaves the
// running scene as it was.
bool loadScene(Game& game, const char* name)
{
    if (!game.loadEnabled())
        return logger().error("Load NOT enabled from this script execution point (called from SCENE object event "
                              "handler), use delayed call instead)");
    // The stage's own result is dropped. Success is read from game.loaded() afterwards, the same
    // flag that the script method `state` reports.
    platform::runGuardedStage("Exception at load scene", [&] { return game.loadScene(name); });
    if (game.loaded())
        return true;
    return logger().error("Can't load scene [%s]", name);
}

// category() and variable() answer references, not pointers, so there is no null to test;
// hasValue() tells whether the default applies. The result is a copy, independent of the settings
// tree.
std::string iniValue(IniConfig& settings, const char* key, const std::string& defaultValue)
{
    const IniVariable& variable = settings.category("script").variable(key, false);
    return variable.hasValue() ? variable.value() : defaultValue;
}

} // namespace

// Call once per Lua state, after the binding layer is attached to it and before scripts run;
// binding the class a second time throws. `services` itself is needed only during the call, but
// the engine, paths, settings and session it points to are used by later script calls and must
// live as long as scripts can run.
void registerGameScript(lua_State* L, const GameScriptServices& services)
{
    // Copied into locals so that the lambdas below capture the pointers by value. Capturing
    // `services` by reference would leave them dangling once this function returns.
    ScriptEngine* engine = services.engine;
    PathTable* paths = services.paths;
    IniConfig* settings = services.settings;
    const std::function<bool(const std::string&)> cameraCommands = services.cameraCommands;
    // Makes a getter for one field of Game::Texts. The inner lambda captures the member pointer by
    // value because the parameter is gone when the outer one returns. It answers a copy of the
    // text, and as no setter goes with it, these properties are read-only for scripts.
    const auto text = [](std::string Game::Texts::*field) {
        return [field](const Game& game) { return game.texts.*field; };
    };
    // Makes the getter and setter for one field of Game::Handlers as a pair. What is stored is a
    // text, the global function's name, so a script assigns "onLoad" and not the function itself.
    const auto handler = [](std::string Game::Handlers::*field) {
        return std::make_pair([field](const Game& game) { return game.handlers.*field; },
                              [field](Game& game, const std::string& value) { game.handlers.*field = value; });
    };
    // Each pair is kept in a variable because property() takes its two halves as separate
    // arguments.
    const auto onProgress = handler(&Game::Handlers::onProgress);
    const auto onStartProgress = handler(&Game::Handlers::onStartProgress);
    const auto onFinishProgress = handler(&Game::Handlers::onFinishProgress);
    const auto onStartReload = handler(&Game::Handlers::onStartReload);
    const auto onFinishReload = handler(&Game::Handlers::onFinishReload);
    const auto onInitialize = handler(&Game::Handlers::onInitialize);

    // Each callable takes the Game first, which is the object before the colon in
    // `game:save(...)`; the rest are the script's arguments. Two registrations under one name, as
    // with `save`, form overloads that are chosen by the arguments. The texts are the descriptions
    // for the API reference, so they have to change together with the behaviour they describe.
    bind::ClassBuilder<Game>(L, "Game")
        .property("name", text(&Game::Texts::gameId),
            "The game's id, game.ini's [game] id (\"undefined\" without it).")
        .property("scene", text(&Game::Texts::sceneName),
            "The scene being loaded or last loaded (\"mainmenu\" before the first load).")
        .property("model", text(&Game::Texts::modelName), "Empty: nothing sets it.")
        .property("sf", text(&Game::Texts::sfName), "Empty: nothing sets it.")
        .property("save_file", text(&Game::Texts::saveFileName), "Empty: nothing sets it.")
        .property("onProgress", onProgress.first, onProgress.second,
            "The global function called as a scene or a save loads, about every progress step; saved with the game.")
        .property("onStartProgress", onStartProgress.first, onStartProgress.second,
            "The global function called as a load begins; saved with the game.")
        .property("onFinishProgress", onFinishProgress.first, onFinishProgress.second,
            "The global function called as a load ends; saved with the game.")
        .property("onStartReload", onStartReload.first, onStartReload.second,
            "The global function called before the display device is made again.")
        .property("onFinishReload", onFinishReload.first, onFinishReload.second,
            "The global function called once the display device is back.")
        .property("onInitialize", onInitialize.first, onInitialize.second,
            "The global function called once a loaded scene's data is in, before its resources are made.")
        .property("progress", [](const Game& game) { return game.progress(); },
            "How far a load has come, 0 to 1; -1 when no load runs.")
        .classof("Game")
        .note("`camera` answers false until the camera modes exist; a scene that `load` loads is an empty debug "
              "scene until the scenes exist.")
        .method("refresh", [](Game&) { return true; }, "Does nothing; true.")
        .method("camera",
                [cameraCommands](Game&, const std::string& commands) {
                    // Calling an empty std::function throws std::bad_function_call, so without a
                    // camera service the method answers false instead.
                    return cameraCommands ? cameraCommands(commands) : false;
                },
            "Plays a camera command text (\"2 [5 cam_tower] 1 [3 cam_quay *keeper]\") on the current camera; false, logged, for a "
            "text that does not parse or without a camera.")
        .method("load", &loadScene,
            "Loads the scene of that name and makes it current (a name with no scene data loads an empty debug "
            "scene); only from a queued call (sendEvent), else false, logged.")
        .method("restore",
                [](Game& game, const char* name) {
                    // Unlike loadScene, this passes on the result of the guarded stage rather than
                    // asking game.loaded().
                    return platform::runGuardedStage("Exception at load game", [&] { return game.loadGame(name); });
                },
            "Ends the running game and loads the save of that name (see the introduction for what it ends); only "
            "from a queued call. False, logged, when it cannot be read.")
        .method("state", [](const Game& game) { return game.loaded() ? 1 : 0; },
            "1 when the last load of a scene or save succeeded, else 0.")
        .method("isWindow", [](Game& game) { return game.isWindowed(); }, "Whether the game plays in a window.")
        .method("pause_game", [](Game& game, bool on) { game.pauseGame(on); },
            "Pauses (true) or resumes the game; logged.")
        .method("getFullPath",
                [paths](Game&) { return paths->get(PATH_DATA_ROOT) + "/" + paths->get(PATH_EXECUTABLE_NAME); },
            "The path of the game's executable.")
        .method("getExeName", [paths](Game&) { return paths->get(PATH_EXECUTABLE_NAME); },
            "The executable's file name (\"game\").")
        .method("recreateWindow", [](Game& game) { game.recreateWindow(); },
            "Applies the display settings setup:apply() wrote: makes the window and the device again, calling "
            "onStartReload and onFinishReload.")
        .method("save", [](Game& game, const char* name) { return game.save(name, nullptr); },
            "Saves the game as save/<name>.jpg in the user folder; needs a current scene, else false, logged "
            "(\"Current scene not selected\"). A failed save keeps the old one.")
        .method("save",
                [](Game& game, const char* name, ScriptVariable* displayName) { return game.save(name, displayName); },
            "(name, title): the same, the title variable's text (a locales text, say) shown by the save listing.")
        .method("buildScreenShot", [](Game& game) { game.buildScreenShot(); },
            "Takes the next save's picture now, with the 2D layer over the scene (a save takes one of the scene "
            "alone otherwise).")
        .method("delete", [](Game& game, const char* name) { return game.deleteSave(name); },
            "Deletes the save of that name; false, logged, when there is none.")
        .method("gameOver", [](Game& game) { return game.gameOver(); },
            "Ends the running game (as restore does) and sets the globals back to their packaged values; true.")
        .method("openWeb", [](Game& game, const char* address) { return game.openWeb(address); },
            "Opens an http or https address in the desktop's browser; false, logged, for another.")
        .method("isGameMode", [](Game& game) { return game.isGameMode(); }, "Whether input is not locked.")
        .method("dir_build", [](Game& game) { return game.listSaves(); },
            "Lists the saves of the user folder again (a save that cannot be read calls game_broken_save_file); "
            "true.")
        .method("dir_count", [](Game& game) { return game.saveList().count(); }, "How many saves dir_build listed.")
        .method("dir_name",
                [engine](Game& game, int32_t index) -> std::string {
                    // The record is used only within this call. Keeping the pointer would be
                    // wrong, since dir_build lists the saves again.
                    const SaveRecord* record =
                        listedSave(*engine, game, index, "Can't get save directory name");
                    // A bad index gives a text rather than nil, so a script can tell it only by
                    // comparing with exactly this text.
                    return record ? record->name : "INVALID INDEX";
                },
            "The name of the listed save at the index (from 0); \"INVALID INDEX\", logged, outside.")
        .method("dir_map",
                [engine](Game& game, int32_t index, int32_t slot) {
                    SaveRecord* record =
                        listedSave(*engine, game, index, "Can't map save directory texture");
                    // listedSave has already logged the reason, so nothing more is printed here.
                    if (!record)
                        return false;
                    // The index is checked first and the slot second. Slots count from 0, so with
                    // the four slots 0 to 3 a slot of 4 is the first one refused.
                    if (slot < 0 || slot >= SaveGame::SAVE_SLOT_COUNT) {
                        engine->printCallInfo();
                        // The range is written out in the message, so a change of SAVE_SLOT_COUNT
                        // has to be made here as well.
                        return logger().error("Can't map save directory texture: Invalid slot index [0..3]");
                    }
                    // Reached only with a listed record and a slot in range, so the record can be
                    // passed by reference.
                    return game.showSaveScreenshot(*record, slot);
                },
            "(index, slot): shows the listed save's picture in the texture procSaveScreenShot<slot> (slots 0 to 3) "
            "for 2D items to show.")
        .method("dir_date",
                [engine](Game& game, int32_t index, ScriptVariable* variable) {
                    // Hands over the member pointer for the date; a null variable is handled in
                    // storeListingText, not here.
                    return storeListingText(*engine, game, index, variable,
                                            "Can't set save directory data",
                                            "Can't get directory data: Variable NULL ptr", &SaveRecord::dateText);
                },
            "(index, variable): puts the listed save's date into the variable as text.")
        .method("dir_id",
                [engine](Game& game, int32_t index, ScriptVariable* variable) {
                    // The title shown to the player, not the name from dir_name. `restore` and
                    // `delete` take the name.
                    return storeListingText(*engine, game, index, variable,
                                            "Can't set save directory ID",
                                            "Can't get directory ID: Variable NULL ptr", &SaveRecord::displayName);
                },
            "(index, variable): puts the listed save's title (the one save gave it) into the variable.")
        .method("dir_time",
                [engine](Game& game, int32_t index, ScriptVariable* variable) {
                    return storeListingText(*engine, game, index, variable,
                                            "Can't set save directory time",
                                            "Can't get directory time: Variable NULL ptr", &SaveRecord::timeText);
                },
            "(index, variable): puts the listed save's time of day into the variable as text.")
        .method("first_quest", [](Game&) -> const char* {
            const std::string* quest = SaveGame::startQuest();
            // The null pointer is what becomes nil in Lua; a std::string result would give "" and
            // hide that no quest is set. The text stays owned by the session class and is copied
            // when it is pushed.
            return quest ? quest->c_str() : nullptr;
        }, "game.ini's [game] start_quest; nil without it.")
        .method("get_ini_var", [settings](Game&, const char* key, const std::string& defaultValue) {
            // Looked up on each call, so a script sees the settings as they are now and not as
            // they were at registration.
            return iniValue(*settings, key, defaultValue);
        }, "(key, default): the key's value in the settings' [script] section, else default.")
        .method("read_tools_var",
                [paths](Game&, const char* section, const char* key, const std::string& defaultValue) {
                    // The path is read from the table at each call, here and in write_tools_var,
                    // so a later change of PATH_TOOLS_INI takes effect without registering again.
                    return readToolsVariable(paths->get(PATH_TOOLS_INI), section, key, defaultValue);
                },
            "(section, key, default): the key's value in tools.ini beside the game, else default.")
        .method("write_tools_var",
                [paths](Game&, const char* section, const char* key, const std::string& value) {
                    return writeToolsVariable(paths->get(PATH_TOOLS_INI), section, key, value);
                },
            "(section, key, value): writes the key into tools.ini beside the game (\"\" removes it); false, logged, "
            "on failure.")
        .method("file_copy",
                [paths](Game&, const char* source, const char* destination) {
                    // The result is a number, and in Lua 0 counts as true, so scripts must compare
                    // it with 0 instead of testing it directly. The same holds for dir_create and
                    // `state`.
                    return copyGameFile(paths->get(PATH_WORK_FOLDER), source, destination);
                },
            "(source, destination): copies a file of the game's folder (source begins with '/') to destination "
            "(%NAME% references expanded); 0 on success, else the system's error code.")
        .method("dir_create", [](Game&, const char* path) { return createGameDirectory(path); },
            "Makes the folder (%NAME% references expanded; its parent must exist); 0, 183 when it was there, else "
            "the system's error code.")
        .method("GetFolderPath", [](Game&, int32_t folder) { return gameFolderPath(folder); },
            "The user's folder of a Windows folder number (5 documents, 26 application data, ...), from the XDG "
            "folders; \"\" for none.");
    // Comes after the class is built, because publishing an object of an unbound class throws. The
    // global holds a reference: Lua never frees the session, so it has to outlive the scripts that
    // use it.
    bind::Module(L).global("game", *services.session,
        "The game session: loading scenes, saving and restoring, the save listing.");
}

} // namespace kv
