/*
 * Saves, lists, loads and deletes games through a session that works on a real temporary folder
 * and a fake host. A save takes the screenshot, the scene state and a display name, writes them to
 * a .tmp file and puts that in place of the .jpg only when complete; loading reads the file back
 * and restores the scene, the game time and the event handling. Failures are provoked by host
 * switches, broken files and names the folder cannot hold. After them the tests check the folder
 * and the session as well as the log, since a refusal must leave earlier saves untouched.
 */
#include "core/session/SessionFixture.h"

#include "core/session/SaveListing.h"
#include "core/variables/ScriptVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kv {
namespace {

using test::SessionFixture;

// A file that cannot be opened yields an empty string, not an error.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SavedGames, SaveListAndLoadBringBackTheSession)
{
    SessionFixture fixture;
    fixture.host.clock.advanceSeconds(2.0);
    fixture.host.sessionClocks().advance();
    ASSERT_TRUE(fixture.session.loadScene("harbour"));
    // The second scene becomes the current one, so finding "tower" after the load shows that the
    // saved scene came back and not merely the first one loaded.
    ASSERT_TRUE(fixture.session.loadScene("tower"));
    ASSERT_TRUE(fixture.session.save("s1", nullptr));

    const std::string path = fixture.saveFolder() + "/s1.jpg";
    const std::string bytes = fileBytes(path);
    ASSERT_GT(bytes.size(), 1024u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xD8);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    EXPECT_TRUE(fixture.session.listSaves());
    ASSERT_EQ(fixture.session.saveList().count(), 1);
    EXPECT_EQ(fixture.session.saveList().record(0)->name, "s1");
    EXPECT_EQ(fixture.session.saveList().record(0)->displayName, u"s1");
    // The test does not move the clocks between the save and this point, so the current time is
    // the one the file should hold.
    const double savedTime = fixture.session.gameTime();

    // Ends the game so that no scene is current; what is checked after the load must then come
    // from the file.
    fixture.session.gameOver();
    fixture.scripts.mark();
    ASSERT_TRUE(fixture.session.loadGame("s1"));
    EXPECT_TRUE(fixture.logged("----------------------------------- SUCCESS LOADED GAME [s1] "
                               "---------------------------------------------"));
    EXPECT_TRUE(fixture.session.loaded());
    EXPECT_EQ(fixture.session.texts.sceneName, "tower");
    EXPECT_EQ(fixture.host.sceneName(fixture.session.currentSceneLink()), "tower");
    EXPECT_DOUBLE_EQ(fixture.session.gameTime(), savedTime);
    // Both the loading flag and the block on events must be lifted again, or the restored game
    // would go on as if still loading.
    EXPECT_FALSE(fixture.session.loading());
    EXPECT_FALSE(fixture.scripts.context.eventsBlocked());
    EXPECT_EQ(fixture.host.controllerInputCleared, std::vector<int32_t> {fixture.session.currentSceneLink()})
        << "the main character's controller forgets its pending movement once the game is read";
}

TEST(SavedGames, AFailedSaveKeepsThePreviousFile)
{
    SessionFixture fixture;
    ASSERT_TRUE(fixture.session.loadScene("harbour"));
    ASSERT_TRUE(fixture.session.save("s1", nullptr));
    const std::string path = fixture.saveFolder() + "/s1.jpg";
    const std::string before = fileBytes(path);

    // No text is set, so the display name is empty and the save fails only at its footer, the last
    // part of the file. That makes it a good test that the earlier save is replaced only on
    // success.
    ScriptVariable emptyName("title", VARIABLE_WSTRING);
    fixture.scripts.mark();
    EXPECT_FALSE(fixture.session.save("s1", &emptyName));
    EXPECT_TRUE(fixture.logged("Can't write save game footer: localized name empty"));
    EXPECT_TRUE(fixture.logged("Can't save game footer to file [" + path + "]"));
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // A second way to fail: no picture can be taken, and the previous file must again survive byte
    // for byte.
    fixture.host.failScreenshot = true;
    EXPECT_FALSE(fixture.session.save("s1", nullptr));
    EXPECT_EQ(fileBytes(path), before);
}

TEST(SavedGames, WithoutACurrentSceneNothingIsSavedThatCouldNotBeRestored)
{
    SessionFixture fixture;
    ASSERT_TRUE(fixture.session.loadScene("harbour"));
    ASSERT_TRUE(fixture.session.save("s1", nullptr));
    const std::string path = fixture.saveFolder() + "/s1.jpg";
    const std::string before = fileBytes(path);

    fixture.session.gameOver();
    ASSERT_EQ(fixture.session.currentSceneLink(), 0);
    fixture.scripts.mark();
    // s1 exists and must keep its content, while s2 does not exist and must not be created.
    EXPECT_FALSE(fixture.session.save("s1", nullptr));
    EXPECT_FALSE(fixture.session.save("s2", nullptr));
    EXPECT_TRUE(fixture.logged("Can't save game [s2]: Current scene not selected"));
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(fixture.saveFolder() + "/s2.jpg"));
    EXPECT_TRUE(fixture.session.loadGame("s1")) << "the save made with a scene still restores";
}

TEST(SavedGames, DisplayNameComesFromTheVariable)
{
    SessionFixture fixture;
    ASSERT_TRUE(fixture.session.loadScene("harbour"));
    ScriptVariable title("title", VARIABLE_WSTRING);
    // The title changes only the name shown to the player; the file is still named after the first
    // argument, s2.
    title.setWideText(u"Маяк");
    ASSERT_TRUE(fixture.session.save("s2", &title));
    EXPECT_TRUE(fixture.session.listSaves());
    ASSERT_EQ(fixture.session.saveList().count(), 1);
    EXPECT_EQ(fixture.session.saveList().record(0)->displayName, u"Маяк");
}

TEST(SavedGames, NamesThatLeaveTheSaveFolderAreRefused)
{
    // Covers both kinds of slash, the parent folder and the empty name. Deleting is tried with the
    // same names, because it builds a path from them as well.
    for (const char* name : {"../escape", "a/b", "a\\b", "..", ""}) {
        SessionFixture fixture;
        ASSERT_TRUE(fixture.session.loadScene("harbour"));
        EXPECT_FALSE(fixture.session.save(name, nullptr)) << name;
        EXPECT_FALSE(fixture.session.deleteSave(name)) << name;
        EXPECT_FALSE(std::filesystem::exists(fixture.dir.file("escape.jpg"))) << name;
    }
}

std::vector<std::string> folderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    // directory_iterator throws on a folder that does not exist, so a missing folder is reported
    // as having no entries. The order of entries is unspecified, which does not matter to tests
    // that expect one at most.
    if (std::filesystem::is_directory(folder)) {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    }
    return names;
}

// A save writes "<name>.jpg" and, until it commits, "<name>.jpg.tmp"; both
// must fit a path component (127 characters) or the name is cut and names
// another save.
TEST(SavedGames, NamesTheSaveFolderCannotHoldWholeAreRefused)
{
    // The longest name that fits: 119 + 4 for ".jpg" + 4 for ".tmp" = 127. One more character
    // would make 128.
    const std::string longest(119, 'a');
    SessionFixture fixture;
    ASSERT_TRUE(fixture.session.loadScene("harbour"));
    ASSERT_TRUE(fixture.session.save(longest.c_str(), nullptr));
    EXPECT_EQ(folderEntries(fixture.saveFolder()), std::vector<std::string>{longest + ".jpg"});

    // These names consist of the same letter as the stored save, so cutting one to 119 characters
    // would hit exactly that save. Loading or deleting under a longer name must therefore be
    // refused too, and the folder must still hold the one file.
    for (const size_t length : {120, 300, 5000}) {
        const std::string name(length, 'a');
        fixture.scripts.mark();
        EXPECT_FALSE(fixture.session.save(name.c_str(), nullptr)) << length;
        EXPECT_TRUE(fixture.logged("Save name of " + std::to_string(length) +
                                   " characters is longer than 119: the save folder cannot hold it whole"))
            << length;
        EXPECT_TRUE(fixture.logged("Can't save game: invalid save name [" + name + "]")) << length;
        EXPECT_FALSE(fixture.session.loadGame(name.c_str())) << length;
        EXPECT_FALSE(fixture.session.deleteSave(name.c_str())) << length;
        EXPECT_EQ(folderEntries(fixture.saveFolder()), std::vector<std::string>{longest + ".jpg"}) << length;
    }
    EXPECT_TRUE(fixture.session.listSaves());
    ASSERT_EQ(fixture.session.saveList().count(), 1);
    EXPECT_EQ(fixture.session.saveList().record(0)->name, longest);
    EXPECT_TRUE(fixture.session.deleteSave(longest.c_str()));
}

// The path table holds a path of at most 1,023 characters; a save folder deep
// enough that the save's path would be cut is refused as well.
TEST(SavedGames, APathTheTableWouldCutIsRefused)
{
    SessionFixture fixture;
    ASSERT_TRUE(fixture.session.loadScene("harbour"));
    std::string deep = fixture.dir.file("share");
    // Adds folders of at most 100 characters, short enough for a path component, until the path
    // has 960 or 961 characters; the slash added each time accounts for the extra one.
    while (deep.size() < 960)
        deep += "/" + std::string(std::min<size_t>(100, 960 - deep.size()), 'd');
    fixture.host.paths.set(PATH_APPLICATION_DATA, deep);
    const std::string folder = fixture.saveFolder();
    ASSERT_EQ(folder, deep + "/Bellmoray/Game/save");
    // Well within the 119 characters allowed for a name, so only the whole path is too long: a
    // folder of at least 980, a slash, 60 and ".jpg" come to 1045 or more.
    const std::string name(60, 's');

    fixture.scripts.mark();
    EXPECT_FALSE(fixture.session.save(name.c_str(), nullptr));
    EXPECT_TRUE(fixture.logged("Save folder [" + folder + "] cannot hold save [" + name +
                               "] whole: its path is longer than 1022 characters"));
    EXPECT_FALSE(fixture.session.loadGame(name.c_str()));
    EXPECT_FALSE(fixture.session.deleteSave(name.c_str()));
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{});
    EXPECT_EQ(fixture.host.paths.get(PATH_SAVE_NAME), "quicksave") << "a refused name is not kept";
}

TEST(SavedGames, BrokenAndMissingFilesAreRefusedWhenLoaded)
{
    // The script function keeps the path it is called with in a global, which lets the test see
    // that listing reports a broken file to the scripts.
    SessionFixture fixture("broken = ''\nfunction game_broken_save_file(path) broken = path end\n");
    ASSERT_TRUE(fixture.session.loadScene("harbour"));
    fixture.dir.write("share/save.placeholder", "");
    std::filesystem::create_directories(fixture.saveFolder());
    // 2000 bytes are more than the minimum of 1024, so the file is refused for its content and not
    // for its length.
    const std::string junk = fixture.saveFolder() + "/junk.jpg";
    { std::ofstream(junk, std::ios::binary) << std::string(2000, 'x'); }

    fixture.scripts.mark();
    EXPECT_FALSE(fixture.session.loadGame("junk"));
    EXPECT_TRUE(fixture.logged("Can't load game header [" + junk + "]: Save file is broken"));
    EXPECT_FALSE(fixture.session.loadGame("absent"));
    EXPECT_TRUE(fixture.logged("Fail to open save file [" + fixture.saveFolder() + "/absent.jpg]"));
    // Both files are rejected before the running game is given up, so the player stays in the
    // scene.
    EXPECT_EQ(fixture.host.sceneName(fixture.session.currentSceneLink()), "harbour") << "nothing was released";

    EXPECT_TRUE(fixture.session.listSaves());
    EXPECT_EQ(fixture.session.saveList().count(), 0);
    EXPECT_TRUE(fixture.logged("Ignore broken save file [" + junk + "]"));
    EXPECT_EQ(fixture.scripts.global("broken"), junk);
}

TEST(SavedGames, AFailedStateLoadStartsANewGame)
{
    SessionFixture fixture;
    ASSERT_TRUE(fixture.session.loadScene("harbour"));
    ASSERT_TRUE(fixture.session.save("s1", nullptr));
    // The file itself is valid here and the failure comes while the host restores the state.
    // Unlike with a broken file, the running game is not kept: the session ends up with nothing
    // loaded, but must not stay in its loading state.
    fixture.host.failLoadAll = true;
    fixture.scripts.mark();
    EXPECT_FALSE(fixture.session.loadGame("s1"));
    EXPECT_TRUE(fixture.logged("Fail to load game from file [" + fixture.saveFolder() + "/s1.jpg]"));
    EXPECT_FALSE(fixture.session.loaded());
    EXPECT_FALSE(fixture.session.loading());
}

TEST(SavedGames, DeleteRemovesTheFileAndRelists)
{
    SessionFixture fixture;
    ASSERT_TRUE(fixture.session.loadScene("harbour"));
    ASSERT_TRUE(fixture.session.save("s1", nullptr));
    ASSERT_TRUE(fixture.session.save("s2", nullptr));
    // The list is checked without a call to listSaves, because deleteSave has to rebuild it.
    EXPECT_TRUE(fixture.session.deleteSave("s1"));
    ASSERT_EQ(fixture.session.saveList().count(), 1);
    EXPECT_EQ(fixture.session.saveList().record(0)->name, "s2");
    fixture.scripts.mark();
    EXPECT_FALSE(fixture.session.deleteSave("s1"));
    EXPECT_TRUE(fixture.logged("Can't find save file [s1]"));
}

TEST(SavedGames, APreparedScreenshotIsUsedAndShown)
{
    SessionFixture fixture;
    ASSERT_TRUE(fixture.session.loadScene("harbour"));
    fixture.host.screenshotWidth = 64;
    // Takes the picture ahead of the save, while the host can still deliver one.
    fixture.session.buildScreenShot();
    fixture.host.failScreenshot = true; // a save now must use the prepared one
    ASSERT_TRUE(fixture.session.save("s1", nullptr));
    EXPECT_TRUE(fixture.session.listSaves());
    ASSERT_EQ(fixture.session.saveList().count(), 1);
    EXPECT_TRUE(fixture.session.showSaveScreenshot(*fixture.session.saveList().record(0), 2));
    EXPECT_EQ(fixture.host.shownSlots, std::vector<int32_t>{2});
}

TEST(SavedGames, AScreenshotThatCannotBeReadOrShownLogsOneLineForWhy)
{
    SessionFixture fixture;
    ASSERT_TRUE(fixture.session.loadScene("harbour"));
    ASSERT_TRUE(fixture.session.save("s1", nullptr));
    ASSERT_TRUE(fixture.session.listSaves());
    SaveRecord& record = *fixture.session.saveList().record(0);
    // The record is changed in place below, so the real path is kept to point it back at a
    // readable file afterwards.
    const std::string saved = record.path;
    // A file that opens but is too large to be read (sparse, so cheap), and
    // one that does not open.
    const std::string huge = fixture.dir.file("huge.jpg");
    std::ofstream(huge).put('x');
    // Grows the one-byte file to 400 MiB; the shift is done in uintmax_t so that it does not
    // depend on the width of int.
    std::filesystem::resize_file(huge, std::uintmax_t {400} << 20);
    const struct {
        std::string path;
        std::string line;
    } cases[] = {
        {huge, "Fail to load file [" + huge + "]"},
        {fixture.dir.file("gone.jpg"), "Can't open save file [" + fixture.dir.file("gone.jpg") + "]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        record.path = c.path;
        fixture.scripts.mark();
        EXPECT_FALSE(fixture.session.showSaveScreenshot(record, 1));
        ASSERT_FALSE(fixture.logTexts().empty());
        // Only the last message is compared, which is the one that tells why the picture is
        // missing.
        EXPECT_EQ(fixture.logTexts().back(), c.line);
    }
    // The host refuses the picture and says why itself: the session adds nothing.
    record.path = saved;
    fixture.host.refuseSaveImage = true;
    fixture.scripts.mark();
    EXPECT_FALSE(fixture.session.showSaveScreenshot(record, 1));
    // The texts start at the last mark, so an empty list means that this call alone logged
    // nothing.
    EXPECT_TRUE(fixture.logTexts().empty()) << testing::PrintToString(fixture.logTexts());
}

} // namespace
} // namespace kv
