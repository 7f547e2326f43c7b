#include "core/session/SessionFixture.h"

#include "core/session/SaveListing.h"
#include "core/variables/ScriptVariable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace kv {
namespace {

using test::SessionFixture;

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
    const double savedTime = fixture.session.gameTime();

    fixture.session.gameOver();
    fixture.scripts.mark();
    ASSERT_TRUE(fixture.session.loadGame("s1"));
    EXPECT_TRUE(fixture.logged("----------------------------------- SUCCESS LOADED GAME [s1] "
                               "---------------------------------------------"));
    EXPECT_TRUE(fixture.session.loaded());
    EXPECT_EQ(fixture.session.texts.sceneName, "tower");
    EXPECT_EQ(fixture.host.sceneName(fixture.session.currentSceneLink()), "tower");
    EXPECT_DOUBLE_EQ(fixture.session.gameTime(), savedTime);
    EXPECT_FALSE(fixture.session.loading());
    EXPECT_FALSE(fixture.scripts.context.eventsBlocked());
}

TEST(SavedGames, AFailedSaveKeepsThePreviousFile)
{
    SessionFixture fixture;
    ASSERT_TRUE(fixture.session.loadScene("harbour"));
    ASSERT_TRUE(fixture.session.save("s1", nullptr));
    const std::string path = fixture.saveFolder() + "/s1.jpg";
    const std::string before = fileBytes(path);

    ScriptVariable emptyName("title", VARIABLE_WSTRING);
    fixture.scripts.mark();
    EXPECT_FALSE(fixture.session.save("s1", &emptyName));
    EXPECT_TRUE(fixture.logged("Can't write save game footer: localized name empty"));
    EXPECT_TRUE(fixture.logged("Can't save game footer to file [" + path + "]"));
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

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
    title.setWideText(u"Маяк");
    ASSERT_TRUE(fixture.session.save("s2", &title));
    fixture.session.listSaves();
    ASSERT_EQ(fixture.session.saveList().count(), 1);
    EXPECT_EQ(fixture.session.saveList().record(0)->displayName, u"Маяк");
}

TEST(SavedGames, NamesThatLeaveTheSaveFolderAreRefused)
{
    for (const char* name : {"../escape", "a/b", "a\\b", "..", ""}) {
        SessionFixture fixture;
        ASSERT_TRUE(fixture.session.loadScene("harbour"));
        EXPECT_FALSE(fixture.session.save(name, nullptr)) << name;
        EXPECT_FALSE(fixture.session.deleteSave(name)) << name;
        EXPECT_FALSE(std::filesystem::exists(fixture.dir.file("escape.jpg"))) << name;
    }
}

TEST(SavedGames, BrokenAndMissingFilesAreRefusedWhenLoaded)
{
    SessionFixture fixture("broken = ''\nfunction game_broken_save_file(path) broken = path end\n");
    ASSERT_TRUE(fixture.session.loadScene("harbour"));
    fixture.dir.write("share/save.placeholder", "");
    std::filesystem::create_directories(fixture.saveFolder());
    const std::string junk = fixture.saveFolder() + "/junk.jpg";
    { std::ofstream(junk, std::ios::binary) << std::string(2000, 'x'); }

    fixture.scripts.mark();
    EXPECT_FALSE(fixture.session.loadGame("junk"));
    EXPECT_TRUE(fixture.logged("Can't load game header [" + junk + "]: Save file is broken"));
    EXPECT_FALSE(fixture.session.loadGame("absent"));
    EXPECT_TRUE(fixture.logged("Fail to open save file [" + fixture.saveFolder() + "/absent.jpg]"));
    EXPECT_EQ(fixture.host.sceneName(fixture.session.currentSceneLink()), "harbour") << "nothing was released";

    fixture.session.listSaves();
    EXPECT_EQ(fixture.session.saveList().count(), 0);
    EXPECT_TRUE(fixture.logged("Ignore broken save file [" + junk + "]"));
    EXPECT_EQ(fixture.scripts.global("broken"), junk);
}

TEST(SavedGames, AFailedStateLoadStartsANewGame)
{
    SessionFixture fixture;
    ASSERT_TRUE(fixture.session.loadScene("harbour"));
    ASSERT_TRUE(fixture.session.save("s1", nullptr));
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
    fixture.session.buildScreenShot();
    fixture.host.failScreenshot = true; // a save now must use the prepared one
    ASSERT_TRUE(fixture.session.save("s1", nullptr));
    fixture.session.listSaves();
    ASSERT_EQ(fixture.session.saveList().count(), 1);
    EXPECT_TRUE(fixture.session.showSaveScreenshot(*fixture.session.saveList().record(0), 2));
    EXPECT_EQ(fixture.host.shownSlots, std::vector<int32_t>{2});
}

} // namespace
} // namespace kv
