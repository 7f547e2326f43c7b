// The .as form of screen-action data: the engine's writer and the kvactions
// writer agree, and hostile lengths, counts, orders and cut files are refused
// with nothing left behind.
#include "core/log/Logger.h"
#include "support/FailingStream.h"
#include "support/LoggedTexts.h"
#include "ui/ScreenActionFiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kv {
namespace {

using test::actionOver;
using tools::ActionDataFields;
using tools::ActionScreenFields;

// Feeds sound and damaged files to the engine's reader and compares its writer with the kvactions
// one. The fields built here are the sound starting point: two screens and their actions in name
// order, with some values set away from zero so that a lost or swapped field shows up. Tests alter
// these fields or their bytes, load them, and check the returned byte count or error, the messages
// and the data left behind. A refused load must leave a null pointer, while a refused read into
// existing data leaves it empty.
ActionDataFields twoScreens()
{
    ActionDataFields data =
        test::oneScreen("desk", {actionOver("drawer", 4, 1, 2, 3, 4), actionOver("lamp", 2, 0, 0, 0, 0)});
    data.screens.push_back(ActionScreenFields{"zoom", {}, {actionOver("key", 1, 9, 9, 9, 9)}, {}});
    data.screens[0].actions[0].helpX = 300;
    data.screens[0].actions[0].red = 0.5f;
    data.screens[0].actions[1].flags = 1;
    return data;
}

struct DamageCase {
    const char* what;
    // Changes one thing in the sound fields. Lengths and counts can be set apart from the data
    // they describe, which lets a row write a false claim.
    std::function<void(ActionDataFields&)> damage;
    const char* logged; // the start of the first message
};

TEST(ScreenActionFileTest, DamagedFilesAreRefusedAndLeaveNothing)
{
    // Names may have 127 bytes, so 128 is the first length refused. Counts are checked against the
    // bytes left: "zoom" holds one action and a claim of 3 is turned down by its number. Order has
    // to rise strictly, which is why two screens called "desk" give the same message as swapped
    // ones.
    const std::vector<DamageCase> cases = {
        {"a screen name of 128 bytes", [](ActionDataFields& d) { d.screens[0].name = std::string(128, 'a'); },
         "Screen actions data: a screen name of 128 bytes is longer than 127"},
        {"an action name of 128 bytes",
         [](ActionDataFields& d) { d.screens[1].actions[0].name = std::string(128, 'k'); },
         "Screen actions data: an action name of 128 bytes is longer than 127"},
        {"an action name length of 65535 over a short name",
         [](ActionDataFields& d) { d.screens[0].actions[1].nameLength = 65535; },
         "Screen actions data: an action name of 65535 bytes"},
        {"a name length shorter than its name", [](ActionDataFields& d) { d.screens[0].actions[0].nameLength = 2; },
         ""},
        {"a negative screen count", [](ActionDataFields& d) { d.screenCount = -1; },
         "Screen actions data claims -1 screens"},
        {"more screens than bytes", [](ActionDataFields& d) { d.screenCount = 2147483647; },
         "Screen actions data claims 2147483647 screens"},
        {"a negative action count", [](ActionDataFields& d) { d.screens[1].actionCount = -5; },
         "Screen [zoom] claims -5 actions"},
        {"more actions than bytes", [](ActionDataFields& d) { d.screens[1].actionCount = 3; },
         "Screen [zoom] claims 3 actions"},
        {"one action more than the file holds", [](ActionDataFields& d) { d.screens[0].actionCount = 3; }, ""},
        {"screens out of name order", [](ActionDataFields& d) { std::swap(d.screens[0], d.screens[1]); },
         "Screen actions data: screen [desk] is out of name order"},
        {"two screens of one name", [](ActionDataFields& d) { d.screens[1].name = "desk"; },
         "Screen actions data: screen [desk] is out of name order"},
        {"actions out of name order",
         [](ActionDataFields& d) { std::swap(d.screens[0].actions[0], d.screens[0].actions[1]); },
         "Screen [desk]: action [drawer] is out of name order"},
    };
    for (const DamageCase& row : cases) {
        SCOPED_TRACE(row.what);
        ScopedLogger log;
        ActionDataFields fields = twoScreens();
        row.damage(fields);
        // Starts with an object in it, so the null check below proves that a failed load clears
        // what the caller passed in.
        auto out = std::make_unique<KvSceneActionData>();
        EXPECT_EQ(test::loadActionFields(fields, out), -1);
        EXPECT_EQ(out, nullptr);
        const std::vector<std::string> logged = test::loggedTexts(log.get());
        ASSERT_FALSE(logged.empty());
        // rfind with position 0 matches at the start of the text only. An empty expected text
        // therefore accepts any message, but the check above still demands that there is one.
        EXPECT_EQ(logged[0].rfind(row.logged, 0), 0u) << logged[0];
    }
}

TEST(ScreenActionFileTest, EveryCutOfASoundFileIsRefused)
{
    const std::vector<uint8_t> bytes =
        tools::actionDataBytes(test::oneScreen("desk", {actionOver("a", 1, 0, 0, 1, 1)}));
    // Runs from an empty file to one that lacks just its last byte.
    for (size_t kept = 0; kept < bytes.size(); ++kept) {
        ScopedLogger log;
        const auto end = bytes.begin() + static_cast<std::ptrdiff_t>(kept);
        MemoryStream stream = test::streamOfBytes(std::vector<uint8_t>(bytes.begin(), end));
        std::unique_ptr<KvSceneActionData> out;
        // ASSERT ends the test at the first bad length, rather than reporting a failure for each
        // length after it.
        ASSERT_LT(loadSceneActionData(stream, out), 0) << kept;
        ASSERT_EQ(out, nullptr) << kept;
    }
}

TEST(ScreenActionFileTest, BothWritersGiveTheSameBytes)
{
    const ActionDataFields fields = twoScreens();
    std::unique_ptr<KvSceneActionData> data;
    const std::vector<uint8_t> bytes = tools::actionDataBytes(fields);
    // The reader returns the number of bytes it used, which must be the whole file.
    ASSERT_EQ(test::loadActionFields(fields, data), static_cast<int32_t>(bytes.size()));
    // The bytes have gone through the reader into engine data and out of the engine's writer, so a
    // field lost on either side makes them differ.
    EXPECT_EQ(test::writtenBytes(*data), bytes);
    ASSERT_EQ(data->screenCount(), 2);
    const ScreenAction& drawer = data->screen(0).action(0);
    EXPECT_STREQ(drawer.name, "drawer");
    // The help point is not bound to the 256 columns of the grid.
    EXPECT_EQ(drawer.help.x, 300);
    EXPECT_EQ(drawer.red, 0.5f);
    // (3, 4) is the far corner of the drawer's rectangle, whose bounds are inclusive.
    EXPECT_TRUE(drawer.cell(3, 4));
    EXPECT_EQ(data->screen(0).action(1).flags, 1);
    EXPECT_EQ(data->findScreen("zoom"), 1);
}

TEST(ScreenActionFileTest, EmptyNamesAndTrailingBytesRead)
{
    // The reader accepts empty names, although addScreen and insertAction refuse them.
    ActionDataFields fields = test::oneScreen("", {actionOver("", 0, 0, 0, 0, 0)});
    std::vector<uint8_t> bytes = tools::actionDataBytes(fields);
    const size_t sound = bytes.size();
    bytes.push_back(0x55);
    MemoryStream stream = test::streamOfBytes(bytes);
    std::unique_ptr<KvSceneActionData> data;
    // The extra byte is neither an error nor part of the returned count.
    EXPECT_EQ(loadSceneActionData(stream, data), static_cast<int32_t>(sound));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->screen(0).actionCount(), 1);
    // An empty name is never found.
    EXPECT_EQ(data->findScreen(""), -1);
}

TEST(ScreenActionFileTest, StreamFailuresPassThrough)
{
    const std::vector<uint8_t> bytes = tools::actionDataBytes(twoScreens());
    const std::string text(bytes.begin(), bytes.end());
    // The stream answers this many calls and then returns -7; 0 fails the very first one. The
    // larger numbers reach into the screens and actions, and even 20 must be fewer calls than a
    // full read or write makes, or nothing would fail.
    for (int32_t goodCalls : {0, 1, 2, 5, 12, 20}) {
        SCOPED_TRACE(goodCalls);
        test::FailingStream reading(text, goodCalls, -7);
        std::unique_ptr<KvSceneActionData> out;
        // The stream's own code comes back unchanged, unlike the -1 given for damaged content.
        EXPECT_EQ(loadSceneActionData(reading, out), -7);
        EXPECT_EQ(out, nullptr);

        // The write half needs sound data, so it is loaded from an ordinary stream first.
        MemoryStream source = test::streamOfBytes(bytes);
        std::unique_ptr<KvSceneActionData> data;
        ASSERT_GE(loadSceneActionData(source, data), 0);
        test::FailingStream writing(goodCalls, -7);
        EXPECT_EQ(data->write(writing), -7);
    }
}

TEST(ScreenActionFileTest, ReadingAgainReplacesWhatWasHeld)
{
    KvSceneActionData data;
    (void)data.addScreen("old");
    MemoryStream stream = test::streamOfBytes(tools::actionDataBytes(twoScreens()));
    ASSERT_GE(data.read(stream), 0);
    EXPECT_EQ(data.findScreen("old"), -1);
    EXPECT_EQ(data.screenCount(), 2);
    ScopedLogger log;
    MemoryStream broken = test::streamOfBytes({0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(data.read(broken), -1);
    // A failed read does not bring back the two screens held before: the old content is gone and
    // the object is empty.
    EXPECT_EQ(data.screenCount(), 0);
}

} // namespace
} // namespace kv
