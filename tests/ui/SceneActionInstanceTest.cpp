// The screen-action manager and a scene's instance over it: loading through
// the resource manager, pushing, selecting screens, the save record, export
// and the refused compile.
#include "core/resource/ResourceGame.h"
#include "core/stream/FileStream.h"
#include "core/stream/MemoryStream.h"
#include "support/StreamBytes.h"
#include "ui/SceneActionDataManager.h"
#include "ui/SceneActionInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kv {
namespace {

// The compiled screens "desk" (with the action "drawer") and "map".
std::string deskFile()
{
    KvSceneActionData data;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
    EXPECT_GE(data.addScreen("desk"), 0);
    EXPECT_GE(data.addScreen("map"), 0);
    ScreenAction drawer("drawer");
    drawer.setCell(10, 10, true);
    // The index is looked up after both screens are in, since an insert can move the ones already
    // there.
    EXPECT_GE(data.screen(data.findScreen("desk")).insertAction(drawer), 0);
    MemoryStream out;
    EXPECT_GT(data.write(out), 0);
    return test::contentsOf(out);
}

// Each test gets its own game with a good and a damaged file. The manager is built on the game's
// context and declared after the game, so it is destroyed first.
struct SceneActionsGame : testing::Test {
    test::ResourceGame game;
    std::unique_ptr<SceneActionDataManager> manager;

    void SetUp() override
    {
        game.file("office.as", deskFile());
        // The explicit length of 4 keeps the zero bytes, where a plain C string would end after
        // the first byte.
        game.file("broken.as", std::string("\x05\x00\x00\x00", 4));
        ASSERT_TRUE(game.start());
        manager = std::make_unique<SceneActionDataManager>(*game.context);
    }
    // Looks for the exact full text among all the messages so far, not just the latest one.
    bool logged(const std::string& text)
    {
        const auto texts = game.messages();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // Gives back an instance even for a scene whose data is missing or damaged; the failure shows
    // later, when a screen is selected or the data is pushed.
    std::unique_ptr<SceneActionInstance> instanceOf(const char* scene)
    {
        return manager->createInstance(manager->findOrCreate(scene, false), scene);
    }
};

TEST_F(SceneActionsGame, TheManagerDescribesItsKind)
{
    EXPECT_STREQ(manager->sourceExtension(), ".txt");
    EXPECT_STREQ(manager->compiledExtension(), ".as");
    EXPECT_EQ(manager->typeId(), 45);
    EXPECT_STREQ(manager->title(), "Screen actions data");
}

TEST_F(SceneActionsGame, AnInstanceStartsEmptyAndSelectsOnlyExistingScreens)
{
    auto office = instanceOf("office");
    EXPECT_STREQ(office->selectedScreen(), "");
    EXPECT_EQ(office->flags, 0u);
    EXPECT_EQ(office->cursor, 0);
    EXPECT_EQ(office->first, -1);
    EXPECT_EQ(office->second, -1);
    EXPECT_EQ(office->currentScreen(), nullptr) << "nothing selected: no screen, no message";
    int32_t switches = 0;
    office->onScreenSwitch = [&switches](const SceneActionInstance&) { ++switches; };

    struct Case {
        const char* name;
        bool selected;
        const char* afterwards;
        const char* shows;
    };
    // The rows share one instance and run in order, so a refused row must leave the selection of
    // the row before it: "cellar" and the empty name both leave "desk". A null name is different
    // from an empty one, as it clears the selection and succeeds.
    const Case cases[] = {
        {"desk", true, "desk", "an existing screen"},
        {"cellar", false, "desk", "an unknown name keeps the selection"},
        {"", false, "desk", "an empty name is never found"},
        {"map", true, "map", "another screen"},
        {nullptr, true, "", "no name clears the selection"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(office->selectScreen(c.name), c.selected) << c.shows;
        EXPECT_STREQ(office->selectedScreen(), c.afterwards) << c.shows;
    }
    EXPECT_TRUE(logged("Can't select screen [cellar]: screen with specified name NOT exist"));
    EXPECT_TRUE(logged("Can't select screen []: screen with specified name NOT exist"));
    // Three of the five calls return true but the callback ran twice, so a successful call is not
    // necessarily a switch. The count is read before "desk" is selected again below.
    EXPECT_EQ(switches, 2);
    // The last row cleared the selection, so a screen has to be chosen again first.
    ASSERT_TRUE(office->selectScreen("desk"));
    ASSERT_NE(office->currentScreen(), nullptr);
    EXPECT_EQ(office->currentScreen()->findAction("drawer"), 0);
    // The screen goes from under the selection.
    office->setSelectedName("attic");
    // setSelectedName stores the name without looking it up. currentScreen searches by name when
    // called, so a name with no screen gives null and a message.
    EXPECT_EQ(office->currentScreen(), nullptr);
    EXPECT_TRUE(logged("Current selected screen is invalid: Maybe screens structure changed?"));
}

TEST_F(SceneActionsGame, ScenesWithoutDataOrWithBrokenDataSelectNothing)
{
    // "lighthouse" has no file at all, while "broken" has one that fails to load. This loop has to
    // come first: it makes the failed load of "broken" known, which the second request for it
    // below relies on.
    for (const char* scene : {"lighthouse", "broken"}) {
        auto instance = instanceOf(scene);
        EXPECT_FALSE(instance->selectScreen("desk")) << scene;
        EXPECT_EQ(instance->currentScreen(), nullptr) << scene;
    }
    EXPECT_TRUE(logged("Can't load screen data source"));
    // A resource already known to be invalid is reported, the instance made.
    auto again = instanceOf("broken");
    EXPECT_NE(again, nullptr);
    EXPECT_TRUE(logged("Can't create screen actions resources [broken]"));
    EXPECT_FALSE(SceneActionDataManager::push(*again));
}

TEST_F(SceneActionsGame, PushAndPopKeepThePushedFlag)
{
    auto office = instanceOf("office");
    // An unrelated flag is set beforehand to show that push and pop touch just their own bit.
    office->flags = SceneActionInstance::FLAG_SHOWN;
    ASSERT_TRUE(SceneActionDataManager::push(*office));
    EXPECT_EQ(office->flags, SceneActionInstance::FLAG_PUSHED | SceneActionInstance::FLAG_SHOWN);
    // Pushes are not counted. The second one is refused, so a single pop undoes the first and a
    // further pop fails.
    EXPECT_FALSE(SceneActionDataManager::push(*office));
    EXPECT_TRUE(logged("Can't push actions data [office] twice"));
    ASSERT_TRUE(SceneActionDataManager::pop(*office));
    EXPECT_EQ(office->flags, SceneActionInstance::FLAG_SHOWN);
    EXPECT_FALSE(SceneActionDataManager::pop(*office));
    EXPECT_TRUE(logged("Can't pop actions data [office]: push first"));
}

TEST_F(SceneActionsGame, TheRecordRoundTripsWithoutThePushedFlag)
{
    auto office = instanceOf("office");
    ASSERT_TRUE(office->selectScreen("map"));
    ASSERT_TRUE(SceneActionDataManager::push(*office));
    // Added after the push, so the instance holds both flags when it is written and the restored
    // one can be seen to lack exactly the pushed flag.
    office->flags |= SceneActionInstance::FLAG_DRAWING;
    office->cursor = 7;
    office->first = 3;
    office->second = 4;
    MemoryStream saved;
    // The record is a two-byte name length, the three bytes of "map" and four values of four
    // bytes, 21 bytes in all. Flags and cursor fill the first eight bytes of the values.
    ASSERT_EQ(office->write(saved), 2 + 3 + 16);
    const std::string bytes = test::contentsOf(saved);
    // The second value stands before the first.
    EXPECT_EQ(bytes.substr(2 + 3 + 12, 4), std::string("\x03\x00\x00\x00", 4));
    EXPECT_EQ(bytes.substr(2 + 3 + 8, 4), std::string("\x04\x00\x00\x00", 4));

    auto restored = instanceOf("office");
    MemoryStream in = test::memoryStreamOf(bytes);
    ASSERT_EQ(restored->read(in), 21);
    EXPECT_STREQ(restored->selectedScreen(), "map");
    EXPECT_EQ(restored->flags, SceneActionInstance::FLAG_DRAWING) << "a restored instance is not pushed";
    EXPECT_EQ(restored->cursor, 7);
    EXPECT_EQ(restored->first, 3);
    EXPECT_EQ(restored->second, 4);
    // Writing leaves the original pushed; the flag is dropped from the record, not from the
    // instance, so this pop still succeeds.
    ASSERT_TRUE(SceneActionDataManager::pop(*office));

    // Damaged records change nothing.
    const std::string damaged[] = {
        std::string("\xC8\x00", 2) + std::string(200, 'a') + std::string(16, '\0'), // a name of 200
        bytes.substr(0, 10),                                                     // cut short
        std::string(),
    };
    // The first record is complete and fails for its name length alone. The second stops at 10
    // bytes, 2 + 3 + 5, inside the values and after a readable name. A read therefore has to take
    // in the whole record before it changes the instance.
    for (const std::string& record : damaged) {
        MemoryStream broken = test::memoryStreamOf(record);
        EXPECT_LT(restored->read(broken), 0);
        EXPECT_STREQ(restored->selectedScreen(), "map");
        EXPECT_EQ(restored->cursor, 7);
    }
}

TEST_F(SceneActionsGame, ExportWritesTheCompiledFormAndCompileNeverWrites)
{
    MemoryStream exported;
    // The return value is the number of bytes written, and calling deskFile() again yields the
    // same bytes to compare with.
    EXPECT_EQ(manager->exportResource(exported, "office"), static_cast<int32_t>(deskFile().size()));
    EXPECT_EQ(test::contentsOf(exported), deskFile());
    MemoryStream none;
    EXPECT_EQ(manager->exportResource(none, "lighthouse"), -1);
    EXPECT_TRUE(logged("Can't export to file screen actions resource [lighthouse]"));

    const std::string folder = game.dir.file("work");
    const std::string source = folder + "/desk.txt";
    const std::string target = folder + "/desk.as";
    game.dir.write("work/desk.txt", "screen desk\n");
    game.dir.write("work/desk.as", "kept");
    // Source and target both exist, so this attempt gets as far as saving and fails there. The old
    // content of the target must survive, which means that opening it may not truncate it.
    EXPECT_FALSE(manager->compile(source, target, "desk"));
    EXPECT_TRUE(logged("Stream save not possible in release exe"));
    EXPECT_TRUE(logged("Failed while write actions to file [" + target + "]"));
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
    // The source is opened first: the message is about the missing source although the target is
    // there.
    EXPECT_FALSE(manager->compile(folder + "/missing.txt", target, "desk"));
    EXPECT_TRUE(logged("Can't open actions source file [" + folder + "/missing.txt]"));
    // No destination yet: none is made.
    const std::string fresh = folder + "/fresh.as";
    // Here the source is fine and the target does not exist, so the failure is in opening the
    // destination.
    EXPECT_FALSE(manager->compile(source, fresh, "desk"));
    EXPECT_TRUE(logged("Can't open actions destination file [" + fresh + "]"));
    EXPECT_FALSE(std::ifstream(fresh).is_open());
}

} // namespace
} // namespace kv
