/*
 * Checks how a PathTable turns an executable path, an application data folder and a flag into its
 * slots, and how texts with %NAME% parts are expanded. Many tests work in a real temporary folder,
 * because the table looks for data.txt on disk and creates the application data folder. The usual
 * path is one initialize call, which fills the set and derived slots, then reads through get; a
 * later set or setFromPath also changes the slots built from the one it wrote. Messages are read
 * back through a ScopedLogger constructed before the call that logs them.
 */
#include "core/file/FilePath.h"
#include "core/path/PathTable.h"
#include "platform/fs/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>

namespace kv {
namespace {

// A game laid out as <root>/Games/X/bin/quorel with data.txt in <root>/Games/X.
struct InstalledGame {
    // Has to stay the first member: root and appData are initialized from it, and members are
    // initialized in declaration order.
    test::TempDir dir;
    std::string root = dir.file("Games/X");
    std::string appData = dir.file("home/.local/share");
    PathTable paths;
    ScopedLogger log;

    // Writes both files before initialize, which has to climb from bin to its parent folder to
    // find data.txt. A failure is recorded with EXPECT_EQ because gtest's ASSERT macros return
    // from the function, which a constructor does not allow.
    InstalledGame()
    {
        dir.write("Games/X/data.txt", "[data#.pak]\n");
        dir.write("Games/X/bin/quorel", "");
        EXPECT_EQ(paths.initialize({dir.file("Games/X/bin/quorel"), appData, false}), LAUNCH_GAME);
    }
};

TEST(PathTable, StartsEmptyButForTheDebugLanguage)
{
    const PathTable paths;
    for (int32_t slot = 0; slot < PathTable::SLOT_COUNT; ++slot)
        EXPECT_EQ(paths.get(slot), slot == PATH_DEBUG_LANGUAGE ? "ru" : "") << "slot " << slot;
    // An index just outside either end gives an empty text instead of reading past the table.
    EXPECT_EQ(paths.get(-1), "");
    EXPECT_EQ(paths.get(PathTable::SLOT_COUNT), "");
}

TEST(PathTable, InitializeFillsTheSetAndDerivedSlots)
{
    InstalledGame game;
    const std::string bin = game.root + "/bin";
    const std::string user = game.appData + "/Bellmoray/Game";
    // A selection, not the full table: PATH_LOOSE_VOICES, for one, is checked only in the next
    // test. The values show the three bases that slots are built on. With the title "Game", the
    // user folder is appData + "/Bellmoray/Game" and holds setup.ini, saves and logs; game.ini and
    // loose files hang on bin; data.txt and .version hang on the data root.
    const std::map<int32_t, std::string> expected = {
        {PATH_EXECUTABLE_NAME, "quorel"},
        {PATH_DATA_ROOT, game.root},
        {PATH_EXECUTABLE_FOLDER, bin},
        {PATH_APPLICATION_DATA, game.appData},
        {PATH_GAME_TITLE, "Game"},
        {5, "game"},
        {PATH_EXPORT_GROUP, "game"},
        {PATH_EXPORT_SCENE, "game"},
        {PATH_PROJECT_FILE, "main.qpr"},
        {PATH_LANGUAGE, "en"},
        {PATH_DEBUG_LANGUAGE, "ru"},
        {PATH_SAVE_NAME, "quicksave"},
        {PATH_RUNTIME_FOLDER, bin},
        {PATH_WORK_FOLDER, bin},
        {PATH_PACKAGE_FOLDER, bin},
        {PATH_DRIVE, ""},
        {PATH_DATA_ROOT_COPY, game.root},
        {PATH_USER_FOLDER, user},
        {PATH_RULES_FILE, game.root + "/data.txt"},
        {52, bin + "/.export/scenes"},
        {61, bin + "/.export/scenes/game/game.ms4"},
        {PATH_LOOSE_TEXTURES, bin + "/.texture/default"},
        {PATH_LOOSE_LOCALE_TEXTURES, bin + "/.texture/locales/en"},
        {PATH_LOOSE_DEBUG_LOCALES, bin + "/.text/locales/ru"},
        {PATH_LOOSE_RAIN, bin + "/.text/setup/rain"},
        {PATH_SETUP_INI, user + "/setup.ini"},
        {PATH_GAME_INI, bin + "/game.ini"},
        {PATH_USER_INI, bin + "/user.ini"},
        {PATH_LOCAL_SAVE_FILE, bin + "/save/quicksave.jpg"},
        {PATH_SAVE_FOLDER, user + "/save"},
        {PATH_SAVE_FILE, user + "/save/quicksave.jpg"},
        {PATH_EXECUTABLE, bin + "/quorel"},
        {PATH_LOG_FILE, user + "/log/quorel.log"},
        {PATH_VARIABLE_VALUE_LOG, user + "/.log/var/__value.xml"},
        {PATH_CAMERA_LOG, user + "/.log/game__.cam"},
        {PATH_SHADER_RECOMPILE, bin + "/.shaders/.recompile.txt"},
        {PATH_DATA_VERSION, game.root + "/.version"},
    };
    for (const auto& [slot, text] : expected)
        EXPECT_EQ(game.paths.get(slot), text) << "slot " << slot;
    // The fixture never writes into this folder, so its existence shows that initialize made it.
    EXPECT_TRUE(platform::directoryExists(game.appData));
    EXPECT_EQ(game.log->record(0).text, "Enter to game mode");
    EXPECT_EQ(game.log->record(1).text, "Executable launched from [" + game.root + "/bin/quorel]");
}

TEST(PathTable, ChangingASetSlotDerivesEverythingAgain)
{
    // Only the end of each path is compared, because the start is the temporary folder of that
    // game.
    struct Case {
        int32_t slot;
        std::string value;
        std::map<int32_t, std::string> expectedTails; // derived slot -> how it ends
    };
    // The two save names show both extension cases: "save01" has none and gets .jpg added, while
    // "slot.dat" has its own replaced and becomes slot.jpg.
    const std::vector<Case> cases = {
        {PATH_LANGUAGE,
         "de",
         {{PATH_LOOSE_LOCALE_TEXTURES, "/.texture/locales/de"},
          {PATH_LOOSE_VOICES, "/.sound/voice/de"},
          {PATH_LOOSE_LOCALE_MOVIES, "/.movie/locales/de"},
          {PATH_LOOSE_LOCALES, "/.text/locales/de"}}},
        {PATH_SAVE_NAME, "save01", {{PATH_SAVE_FILE, "/Bellmoray/Game/save/save01.jpg"}}},
        {PATH_SAVE_NAME, "slot.dat", {{PATH_SAVE_FILE, "/Bellmoray/Game/save/slot.jpg"}}},
        {PATH_GAME_TITLE,
         "Night Harbour",
         {{PATH_USER_FOLDER, "/Bellmoray/Night Harbour"},
          {PATH_SETUP_INI, "/Bellmoray/Night Harbour/setup.ini"},
          {PATH_LOG_FILE, "/Bellmoray/Night Harbour/log/quorel.log"}}},
        // A title from data never turns the user folder into another root.
        {PATH_GAME_TITLE, "/etc", {{PATH_USER_FOLDER, "/Bellmoray/etc"}}},
    };
    for (const Case& c : cases) {
        // A fresh game for each case, so that a title or save name set by one case cannot show up
        // in the paths of the next.
        InstalledGame game;
        game.paths.set(c.slot, c.value);
        for (const auto& [slot, tail] : c.expectedTails) {
            const std::string& text = game.paths.get(slot);
            // Guards the subtraction below: with a text shorter than the tail the unsigned
            // difference would wrap, and substr would throw instead of reporting the slot.
            ASSERT_GE(text.size(), tail.size()) << c.value << " slot " << slot << ": " << text;
            EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << c.value << " slot " << slot;
        }
    }
}

TEST(PathTable, WithoutDataTxtTheDataRootIsEmpty)
{
    test::TempDir dir;
    dir.write("bin/game", "");
    ScopedLogger log;
    PathTable paths;
    ASSERT_EQ(paths.initialize({dir.file("bin/game"), dir.file("appdata"), false}), LAUNCH_GAME);
    EXPECT_EQ(paths.get(PATH_DATA_ROOT), "");
    EXPECT_EQ(paths.get(PATH_DATA_ROOT_COPY), "");
    // Joining an empty root with the file name adds no slash, so the result is a relative name and
    // not "/data.txt".
    EXPECT_EQ(paths.get(PATH_RULES_FILE), "data.txt");
}

// With data.txt in bin and in its parent, the search stops at the nearer one. The executable file
// itself is not written here, so the folder is taken from the path text alone.
TEST(PathTable, DataTxtBesideTheExecutableWins)
{
    test::TempDir dir;
    dir.write("data.txt", "");
    dir.write("bin/data.txt", "");
    ScopedLogger log;
    PathTable paths;
    paths.initialize({dir.file("bin/game"), dir.file("appdata"), false});
    EXPECT_EQ(paths.get(PATH_DATA_ROOT), dir.file("bin"));
}

TEST(PathTable, TheApplicationDataFolderIsCreated)
{
    test::TempDir dir;
    ScopedLogger log;
    PathTable paths;
    // Two folder levels are missing, so the parent "deep" has to be made as well. The true flag
    // makes the run-time root message the last one logged.
    paths.initialize({dir.file("bin/game"), dir.file("deep/share"), true});
    EXPECT_EQ(paths.get(PATH_APPLICATION_DATA), dir.file("deep/share"));
    EXPECT_TRUE(platform::directoryExists(dir.file("deep/share")));
    EXPECT_EQ(log->lastText(), "setup run-time root at [" + dir.file("bin") + "]");
}

TEST(PathTable, AnApplicationDataFolderThatCannotBeMadeLeavesTheExecutableFolder)
{
    test::TempDir dir;
    // A plain file where a parent folder is needed makes creating "blocker/share" impossible. The
    // executable folder then takes the place of application data, and the user folder follows it
    // there.
    dir.write("blocker", "a file");
    ScopedLogger log;
    PathTable paths;
    paths.initialize({dir.file("bin/game"), dir.file("blocker/share"), false});
    EXPECT_EQ(paths.get(PATH_APPLICATION_DATA), dir.file("bin"));
    EXPECT_EQ(paths.get(PATH_USER_FOLDER), dir.file("bin/Bellmoray/Game"));
}

TEST(PathTable, TheRunningExecutableIsFoundWithoutAnOverride)
{
    test::TempDir dir;
    ScopedLogger log;
    PathTable paths;
    EXPECT_EQ(paths.initialize({"", dir.file("appdata"), false}), LAUNCH_GAME);
    // An empty path makes initialize look up the running program, so this text has to match the
    // name of the test binary.
    EXPECT_EQ(paths.get(PATH_EXECUTABLE_NAME), "core_tests");
}

TEST(PathTable, AnExecutablePathThatCannotBeHadStopsTheStart)
{
    // "///" has no file name after its last slash. The 3000 character name is refused outright,
    // unlike an overlong text given to set, which is cut.
    for (const std::string& path : {std::string("///"), "/" + std::string(3000, 'x')}) {
        ScopedLogger log;
        PathTable paths;
        EXPECT_EQ(paths.initialize({path, "/tmp", false}), LAUNCH_NO_EXECUTABLE);
        EXPECT_EQ(log->lastText(), "Cant access to executable name");
        EXPECT_EQ(paths.get(PATH_EXECUTABLE_NAME), "");
    }
}

TEST(PathTable, LongTextsAreCut)
{
    PathTable paths;
    paths.set(PATH_SAVE_NAME, std::string(3000, 's'));
    EXPECT_EQ(paths.get(PATH_SAVE_NAME).size(), PathTable::SLOT_CAPACITY);
    paths.setf(PATH_PACKAGE_NUMBER, "%03i", 7);
    EXPECT_EQ(paths.get(PATH_PACKAGE_NUMBER), "007");
    // Backslashes come out as forward slashes, and the game.ini path follows the new work folder.
    paths.setFromPath(PATH_WORK_FOLDER, FilePath("C:\\games\\x"));
    EXPECT_EQ(paths.get(PATH_WORK_FOLDER), "C:/games/x");
    EXPECT_EQ(paths.get(PATH_GAME_INI), "C:/games/x/game.ini");
}

TEST(PathTable, ASlotOutsideTheTableIsRefused)
{
    ScopedLogger log;
    PathTable paths;
    // SLOT_COUNT is the first index past the end. Only the message for -3 is compared, as the
    // later call logs last.
    paths.set(PathTable::SLOT_COUNT, "x");
    paths.set(-3, "x");
    EXPECT_EQ(log->lastText(), "Path slot -3 does not exist");
}

TEST(ExpandEnvironment, ReplacesNamesBetweenPercentSigns)
{
    const VariableLookup lookup = [](const std::string& name) -> std::optional<std::string> {
        if (name == "HOME")
            return std::string("/home/ann");
        // The value looks like a variable itself, which shows that expansion is a single pass:
        // "%PCT%/x" stops at "%HOME%/x" and does not go on to "/home/ann/x".
        if (name == "PCT")
            return std::string("%HOME%");
        if (name == "EMPTY")
            return std::string();
        // An unset name and a set but empty one both leave nothing in the result. The empty name
        // in "%%" ends here too.
        return std::nullopt;
    };
    const struct {
        const char* text;
        const char* expected;
        const char* what;
    } cases[] = {
        {"%HOME%/x", "/home/ann/x", "a set variable"},
        {"%UNSET%/x", "/x", "an unset variable expands to nothing"},
        {"a%HOME%b%HOME%c", "a/home/annb/home/annc", "two variables"},
        {"%PCT%/x", "%HOME%/x", "an inserted value is not expanded again"},
        {"%EMPTY%%HOME%", "/home/ann", "an empty value, then a variable"},
        {"50% off", "50% off", "an unmatched percent sign"},
        {"%%", "", "an empty name"},
        {"plain", "plain", "no percent sign"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expandEnvironment(c.text, lookup), c.expected) << c.what;
}

TEST(ExpandEnvironment, ReadsTheProcessEnvironment)
{
    // getenv gives null for an unset name, and building a std::string from null is undefined, so
    // that case becomes an empty text, the same as the expansion of an unset variable.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    EXPECT_EQ(expandEnvironment("%HOME%/x"), home + "/x");
    EXPECT_EQ(expandEnvironment("%KV_SURELY_UNSET_VARIABLE_1234%x"), "x");
}

} // namespace
} // namespace kv
