// Variable stores loaded from packages, and the members that work with files:
// restore_from_resource, dump, tools_save and tools_load, and the title.
#include "VariableFixture.h"
#include "core/path/PathSlot.h"
#include "core/resource/DataManager.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeCore.h"
#include "core/settings/IniConfig.h"
#include "core/variables/GameTitle.h"
#include "core/script/LuaTestState.h"
#include "core/variables/SingleFileLoader.h"
#include "core/variables/VariableDump.h"
#include "core/variables/VariableFileMembers.h"
#include "core/variables/VariableScriptClass.h"
#include "core/variables/VariablesCore.h"
#include "support/PackageGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

using test::recordOf;
using test::sourceOf;

// Package rules shared by the tests below: the two store folders have rules of their own, and the
// pieces folder serves the kind that is read file by file.
const std::string RULES = "[data#.pak]\n"
                          "var.ptxt4 >> variables\n"
                          "loc.ptxt4 >> locale\n"
                          "var.txt4 >> pieces\n";

// Written exactly as sourceOf prints a tree, because tests compare the printed store with this
// whole text. The colon in the title matters too: the title test expects it replaced in the path
// value and kept in the window text.
const char* const GLOBALS = "system array\n"
                            "  SF_ui_title string \"Harbour: Night\"\n"
                            "  mm_exit wstring \"\xD0\x92\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4\"\n" // Выход
                            "sound array\n"
                            "  volume number 0.5\n"
                            "  steps array\n"
                            "    \"\" string \"step1.wav\"\n"
                            "    \"\" string \"step2.wav\"\n";

// A game whose packages hold the two stores; `globals` and `locale` are the
// single files' bytes ("" leaves the file out).
struct VariableGame : test::PackageGame {
    // The loose files have to be in place before build, and build has to come before open. The log
    // is emptied last, so that a test counts only the records of its own steps.
    VariableGame(const std::string& globals, const std::string& locale) : PackageGame(RULES)
    {
        if (!globals.empty())
            loose("variables/globals.ptxt4", globals);
        if (!locale.empty())
            loose("locale/locale.ptxt4", locale);
        loose("pieces/unused.txt4", "");
        EXPECT_TRUE(build());
        EXPECT_TRUE(open()) << log->lastText();
        log->clear();
    }
    // Looks through the whole log for an exact text, since one failed load writes several records
    // and the last one alone would not show them.
    bool logged(const std::string& text)
    {
        for (int32_t i = 0; i < log->recordCount(); ++i) {
            if (log->record(i).text == text)
                return true;
        }
        return false;
    }
};

TEST(VariableLoading, BothStoresLoadFromTheirSingleFiles)
{
    VariableGame game(recordOf(GLOBALS), recordOf("menu array\n  exit string \"Exit\"\n"));
    VariablesCore core;
    EXPECT_TRUE(core.initialize(*game.db));
    // Printing the loaded tree must give the source text back, which checks names, types, values,
    // order and the two unnamed cells under steps at once.
    EXPECT_EQ(sourceOf(*core.globals().root()), GLOBALS);
    EXPECT_EQ(core.locales().root()->get("menu.exit")->text(), "Exit");
    // A load that succeeds leaves nothing in the log.
    EXPECT_EQ(game.log->recordCount(), 0);
}

TEST(VariableLoading, AMissingOrDamagedFileFailsItsStoreOnly)
{
    const std::string globals = recordOf(GLOBALS);
    // Dropping three bytes cuts into the end of the record, behind the system cells, which can
    // therefore still be read. The empty second argument leaves the locale file out, so one run
    // covers both a damaged and a missing file.
    VariableGame game(globals.substr(0, globals.size() - 3), "");
    VariablesCore core;
    EXPECT_FALSE(core.initialize(*game.db));
    // The messages of both stores are expected, so the failure of globals must not stop initialize
    // from trying locales.
    for (const char* message : {
             "Can't read single-file variables [globals] data",
             "Can't read single file data from package [Game global variables data](file [globals])",
             "Can't initialize Game global variables data from single file",
             "\t\tFailed load resource [locale.ptxt4] with mask [loc]: NOT FOUND",
             "Expected single file data for package [Game locales variables data]",
             "Can't initialize Game locales variables data from single file",
         })
        EXPECT_TRUE(game.logged(message)) << message;
    // What was read before the damage stays.
    ASSERT_NE(core.globals().root(), nullptr);
    EXPECT_EQ(core.globals().root()->get("system.SF_ui_title")->text(), "Harbour: Night");
    // The missing file leaves its store without a root, while the damaged one keeps a partly
    // filled tree. Code that uses a store after a failed load has to expect either.
    EXPECT_EQ(core.locales().root(), nullptr);
}

// A data kind without a single file, read file by file.
const DataManagerInfo PIECES = {".xls", ".txt4", 99, "Pieces", "var", "", 0, true, ".ptxt4", "", nullptr};

// Notes the names it is asked to read, in order, so a test can see which files were visited and
// whether a failure ended the walk.
class PieceManager final : public DataManager {
public:
    explicit PieceManager(ResourceContext& context) : DataManager(context, PIECES) {}
    // An empty stream answers -1 and so counts as a failed read; otherwise the result is the
    // stream's size.
    int32_t readResource(DataStream& stream, const char* name, int32_t) override
    {
        names.emplace_back(name);
        return stream.size() > 0 ? stream.size() : -1;
    }
    bool preload() override { return true; }
    void releaseAll() override {}
    std::vector<std::string> names;
};

TEST(VariableLoading, AKindWithoutSingleFileReadsEveryFile)
{
    // The lock and the clocks are declared ahead of both contexts built from them and so outlive
    // them.
    SpinLock loadingLock{5};
    TimeCore clocks;
    test::PackageGame game(RULES);
    game.loose("pieces/a.txt4", "x");
    // The empty file sits between two good ones to show what happens after a failure in the
    // middle.
    game.loose("pieces/b.txt4", "");
    game.loose("pieces/c.txt4", "yy");
    ASSERT_TRUE(game.build());
    ASSERT_TRUE(game.open());
    game.log->clear();
    ResourceContext context{*game.db, loadingLock, clocks};
    PieceManager pieces(context); // an extension alone does not make a single file
    // The failure of b makes the whole call return false, yet c is still read after it, as the
    // list of names shows.
    EXPECT_FALSE(initSubsystemsFromSingleFile(*game.db, pieces, 0));
    EXPECT_EQ(pieces.names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(game.log->lastText(), "Can't read resource [b] data");

    // With no files of the kind there is nothing that can fail, so the call returns true without a
    // single readResource.
    test::PackageGame empty(RULES);
    ASSERT_TRUE(empty.build());
    ASSERT_TRUE(empty.open());
    ResourceContext emptyContext{*empty.db, loadingLock, clocks};
    PieceManager none(emptyContext);
    EXPECT_TRUE(initSubsystemsFromSingleFile(*empty.db, none, 0));
    EXPECT_TRUE(none.names.empty());
}

TEST(VariableLoading, TemporaryRootCountFromTheSettings)
{
    struct Case {
        const char* ini;
        int32_t count;
    };
    // A missing key and a key with an empty value both give the default of 10, while a written 0
    // is taken as it stands and means no temporary roots.
    const Case cases[] = {
        {"", 10}, {"[script]\ntemp_vars_count = 0\n", 0}, {"[script]\ntemp_vars_count = 3\n", 3},
        {"[script]\ntemp_vars_count =\n", 10},
    };
    for (const Case& c : cases) {
        ScopedLogger log;
        IniConfig settings;
        MemoryStream text = test::memoryStreamOf(c.ini);
        EXPECT_GE(settings.parse(text, true), 0);
        VariablesCore core;
        // The value 99 matches no expected count, so a case passes only if readSettings stores a
        // count itself, also when it falls back to the default.
        core.setTempRootCount(99);
        core.readSettings(settings);
        EXPECT_EQ(core.tempRootCount(), c.count) << c.ini;
        // The key must exist and be locked after the settings were read, even in the case where
        // the ini text is empty.
        const IniVariable* key = settings.category("script").findVariable("temp_vars_count");
        ASSERT_NE(key, nullptr);
        EXPECT_TRUE(key->locked());
    }
}

// Spoils a loaded subtree in several ways, then checks that a restore undoes them, and after that
// tries cells that have no counterpart in a file.
TEST(VariableLoading, RestoreGivesBackTheFileValuesAndSubtree)
{
    VariableGame game(recordOf(GLOBALS), recordOf("menu array\n  exit string \"Exit\"\n"));
    VariablesCore core;
    ASSERT_TRUE(core.initialize(*game.db));
    ScriptVariable& sound = *core.globals().root()->get("sound");
    // The changes cover a leaf's value and persistent mark, an added child, and the emptied steps
    // array, which is childAt(1) because volume comes first.
    sound.get("volume")->setNumber(0.9f);
    sound.get("volume")->setPersistent(true);
    sound.appendChild("extra");
    sound.childAt(1)->clear();
    sound.setPersistent(true);

    EXPECT_TRUE(restoreFromResource(sound, core, *game.db));
    // The whole store is compared, so the restore must also drop the extra child, refill steps and
    // leave the system cells next to sound alone.
    EXPECT_EQ(sourceOf(*core.globals().root()), GLOBALS);
    // The restored cell keeps its own persistent mark, but the cells below it do not. The child is
    // looked up again here instead of being held over the restore.
    EXPECT_TRUE(sound.persistent());
    EXPECT_FALSE(sound.get("volume")->persistent());

    // A single leaf of the other store can be restored as well, so the cell's own store decides
    // which file is read.
    ScriptVariable& exit = *core.locales().root()->get("menu.exit");
    exit.setText("Quit");
    EXPECT_TRUE(restoreFromResource(exit, core, *game.db));
    EXPECT_EQ(exit.text(), "Exit");

    // A temporary root belongs to neither file. The call must fail without touching the text the
    // cell already holds.
    core.makeTempRoots();
    ScriptVariable& scratch = *core.tempRoot(0);
    scratch.setText("kept");
    EXPECT_FALSE(restoreFromResource(scratch, core, *game.db));
    EXPECT_EQ(scratch.text(), "kept");

    // This cell does hang under globals, but the file has no such path, so there is nothing to
    // restore it from.
    EXPECT_TRUE(core.globals().root()->create("made.at.runtime"));
    EXPECT_FALSE(restoreFromResource(*core.globals().root()->get("made.at.runtime"), core, *game.db));
}

// A path table over a temporary user folder, with the stores installed.
struct TitledGame {
    // Members are built in this order and destroyed in reverse, so the folder and the log are
    // there before the core and the path table and outlast them.
    test::TempDir dir;
    ScopedLogger log;
    ScopedVariablesCore core;
    PathTable paths;

    // The files are written before the path table is initialized from them, and the log is emptied
    // afterwards so that record counts start at zero.
    TitledGame()
    {
        dir.write("game/bin/quorel", "");
        dir.write("game/data.txt", "[data#.pak]\n");
        paths.initialize({dir.file("game/bin/quorel"), dir.file("share"), false});
        log->clear();
    }
    // Fills the installed globals store from source text, with ensureRoot giving the root to parse
    // into. A test that skips this call runs without loaded globals.
    void load(const char* source)
    {
        VariableSourceError error;
        EXPECT_TRUE(parseVariableSource(source, core->globals().ensureRoot(), error)) << error.message;
    }
};

TEST(VariableTitle, TheTitleNamesTheUserFolderAndTheWindow)
{
    TitledGame game;
    game.load(GLOBALS);
    setGameTitle(game.core.get(), game.paths);
    // The colon turns into a space for use in a folder name. With the space that already follows
    // it, "Harbour: Night" becomes "Harbour  Night" with two spaces.
    EXPECT_EQ(game.paths.get(PATH_GAME_TITLE), "Harbour  Night");
    EXPECT_EQ(game.paths.get(PATH_USER_FOLDER), game.dir.file("share/Bellmoray/Harbour  Night"));
    const WindowTexts texts = readWindowTexts(game.core.get());
    // The window gets the title as it is in the store, colon included, and the wide exit text
    // comes back as UTF-8.
    EXPECT_EQ(texts.title, "Harbour: Night");
    EXPECT_EQ(texts.closeText, "\xD0\x92\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4");
    EXPECT_EQ(game.log->recordCount(), 0);
}

TEST(VariableTitle, WithoutGlobalsEverythingStaysGame)
{
    TitledGame game;
    setGameTitle(game.core.get(), game.paths);
    EXPECT_EQ(game.paths.get(PATH_GAME_TITLE), "Game");
    const WindowTexts texts = readWindowTexts(game.core.get());
    EXPECT_EQ(texts.title, "Game");
    EXPECT_EQ(texts.closeText, "Exit");
    // The count covers both calls above. Missing variables are reported but do not keep either
    // call from giving its defaults.
    EXPECT_EQ(game.log->recordCount(), 2);
    EXPECT_EQ(game.log->lastText(), "\n\nCan't find script variable [globals.system.SF_ui_title]");
}

TEST(VariableDumpFile, DumpsGoToTheVariableLogFolder)
{
    TitledGame game;
    game.load(GLOBALS);
    ScriptVariable& volume = *game.core->globals().root()->get("sound.volume");
    // The flag picks between two files: false writes one named after the cell's path, true one
    // with "__value" added. Neither overwrites the other.
    EXPECT_TRUE(dumpVariable(volume, false, game.paths, game.core.get()));
    EXPECT_TRUE(dumpVariable(volume, true, game.paths, game.core.get()));
    EXPECT_EQ(game.paths.get(PATH_VARIABLE_DUMP), "globals.root.sound.volume");
    // No title was set in this test, so the user folder still carries the default name Game.
    const std::string folder = "share/Bellmoray/Game/.log/var/";
    EXPECT_NE(game.dir.read(folder + "globals.root.sound.volume.xml").find("<value>0.500000</value>"),
              std::string::npos);
    EXPECT_NE(game.dir.read(folder + "globals.root.sound.volume__value.xml"), "");
    EXPECT_EQ(game.log->record(0).text, "Dump script variable [volume]");

    // The dot that joins the path meets the two dots of the name, so the mapped name is
    // "globals.root", then "__.", seven underscores and "x". With no slash left, the file stays in
    // the dump folder.
    ScriptVariable& hostile = game.core->globals().root()->appendChild("../../../x");
    EXPECT_TRUE(dumpVariable(hostile, false, game.paths, game.core.get()));
    EXPECT_NE(game.dir.read(folder + variableDumpName("globals.root.../../../x") + ".xml"), "");
    EXPECT_EQ(variableDumpName("globals.root.../../../x").find('/'), std::string::npos);

    // A cell that hangs under no store has no path to name a file after, so the dump fails with a
    // message.
    ScriptVariable loose("loose");
    game.log->clear();
    EXPECT_FALSE(dumpVariable(loose, false, game.paths, game.core.get()));
    EXPECT_EQ(game.log->lastText(), "Could locate current variable");
}

TEST(VariableToolsIni, SaveThenLoadRestoresBooleanStringAndNumberLeaves)
{
    TitledGame game;
    game.load("opts array\n"
              "  volume number 0.25\n"
              "  name string \"Ann Lee\"\n"
              "  music boolean true\n"
              "  greeting wstring \"hi\"\n"
              "  deep array\n"
              "    level number 3\n");
    const std::string ini = game.dir.file("tools.ini");
    // The file already has another category, which must survive the save: toolsSave adds to the
    // file and does not replace it.
    game.dir.write("tools.ini", "[other]\nkeep = 1\n");
    ScriptVariable& opts = *game.core->globals().root()->get("opts");
    // Keys are made of the prefix, the name of the cell and the path below it, joined by dots, so
    // level is stored as pre.opts.deep.level. Numbers are written with six decimals.
    EXPECT_TRUE(toolsSave(opts, "tuning", "pre", ini));

    IniConfig written;
    ASSERT_EQ(written.readFile(ini, false), 1);
    EXPECT_EQ(written.category("other").variable("keep").value(), "1");
    EXPECT_EQ(written.category("tuning").variable("pre.opts.volume").value(), "0.250000");
    EXPECT_EQ(written.category("tuning").variable("pre.opts.deep.level").value(), "3.000000");

    // Each leaf is given a different value first, so that a load that did nothing could not pass
    // the comparison below.
    opts.get("volume")->setNumber(1.0f);
    opts.get("name")->setText("changed");
    opts.get("music")->setBool(false);
    opts.get("greeting")->setWideText(u"changed");
    opts.get("deep.level")->setNumber(0.0f);
    EXPECT_TRUE(toolsLoad(opts, "tuning", "pre", ini));
    // The boolean, string and number leaves come back, also in the nested array. The wide string
    // keeps "changed", because that type does not take part in saving and loading.
    EXPECT_EQ(sourceOf(*game.core->globals().root()), "opts array\n"
                                                       "  volume number 0.25\n"
                                                       "  name string \"Ann Lee\"\n"
                                                       "  music boolean true\n"
                                                       "  greeting wstring \"changed\"\n"
                                                       "  deep array\n"
                                                       "    level number 3\n");
    // Loading does not mark the cell persistent, unlike an assignment from a script.
    EXPECT_FALSE(opts.persistent());

    // Without a prefix the key starts with the cell's own name; a leaf alone
    // is its own key.
    EXPECT_TRUE(toolsSave(*opts.get("volume"), "tuning", "", ini));
    IniConfig again;
    EXPECT_GE(again.readFile(ini, false), 0);
    EXPECT_EQ(again.category("tuning").variable("volume").value(), "0.250000");
}

TEST(VariableToolsIni, MissingAndUnreadableFiles)
{
    TitledGame game;
    ScriptVariable cell("c");
    EXPECT_FALSE(toolsLoad(cell, "s", "", game.dir.file("missing.ini")));
    EXPECT_EQ(game.log->lastText(), "Can't read tools variable: [tools.ini] NOT exist");
    // Writing a file below it makes folder.ini a directory, so the path exists but can be neither
    // read nor written as an ini file.
    game.dir.write("folder.ini/inside", "");
    EXPECT_FALSE(toolsLoad(cell, "s", "", game.dir.file("folder.ini")));
    EXPECT_FALSE(toolsSave(cell, "s", "", game.dir.file("folder.ini")));
    EXPECT_EQ(game.log->lastText(), "Failed write INI data to [" + game.dir.file("folder.ini") + "]");
}

TEST(VariableScriptFiles, MembersThatReachFilesFromScripts)
{
    VariableGame game(recordOf(GLOBALS), recordOf("menu array\n"));
    // Declared before the Lua state, so the cells are still there when the state and its
    // references to them are torn down.
    ScopedVariablesCore core;
    ASSERT_TRUE(core->initialize(*game.db));
    test::LuaTestState lua;
    // The third argument hands over the path table and the package database that the file members
    // work with; the state further down is registered without it.
    registerVariableScript(lua.L(), core.get(), {&game.paths, game.db.get()});
    // The value goes 0.5 from the package, 0.75 saved, 0.125 as a decoy, 0.75 after tools_load and
    // 0.5 after the restore. The result joins the last two. The temporary root has no file behind
    // it, so its restore must answer false or nil.
    const char* const script = "local v = globals:get('sound.volume')\n"
                               "v.value = 0.75\n"
                               "assert(v:tools_save('tuning', 'demo'))\n"
                               "v.value = 0.125\n"
                               "assert(v:tools_load('tuning', 'demo'))\n"
                               "local loaded = v.value\n"
                               "assert(v:restore_from_resource())\n"
                               "assert(not locales_temp1:restore_from_resource())\n"
                               "v:dump(true)\n"
                               "return loaded .. ' ' .. v.value";
    EXPECT_EQ(lua.eval(script), "0.75 0.5");
    EXPECT_EQ(game.dir.read("share/Bellmoray/Game/.log/var/globals.root.sound.volume__value.xml").empty(), false);

    // Without the path table and database the members still exist, but dump returns false and logs
    // a message instead of raising a script error.
    test::LuaTestState bare;
    registerVariableScript(bare.L(), core.get());
    EXPECT_EQ(bare.eval("return globals:dump(false)"), "false");
    EXPECT_EQ(game.log->lastText(), "Variable:dump is not available here");
}

} // namespace
} // namespace kv
