// The on-screen console on the 2D layer over the null device: its colour
// table, its lines filled from the log's newest records upwards, the edges
// where the log or the console's items run out, its settings and console.ini.
#include "ui/TextFontFixture.h"

#include "core/image/ImageFile.h"
#include "core/path/PathSlot.h"
#include "core/path/PathTable.h"
#include "core/settings/IniConfig.h"
#include "kvimage/ImageWriter.h"
#include "kvimage/TextureFixtures.h"
#include "render/resource/texture/TextureManager.h"
#include "support/TempDir.h"
#include "ui/ScreenConsole.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv {
namespace {

// Checks how ScreenConsole turns log records into line items of the 2D layer. The colour table is
// tested on bare records; the other tests share a fixture whose log, layer and renderer they drive
// in the same order: show makes the items, append adds records, render fills the items, and
// lineItems is then inspected from the lowest line upwards. Colours are written as hex strings,
// which colourOf parses for comparison with an item. Settings are tested last, through files in
// temporary folders.
ARGBColor colourOf(const char* hex)
{
    ARGBColor colour;
    EXPECT_TRUE(colour.parse(hex)) << hex;
    return colour;
}

TEST(ScreenConsoleColours, ByChannelAndKind)
{
    // Channel and kind decide together. On channel 0 or 4 a warning is yellow while info has the
    // channel's own colour; on channel 6 an error is red but a warning keeps ffb400; on channel 8
    // the kind makes no difference.
    struct Case {
        int32_t channel;
        int32_t kind;
        const char* expected;
    } cases[] = {
        {0, LOG_WARNING, "ffff00"},
        {0, LOG_INFO, "ffffff"},
        {0, LOG_ERROR, "ff0000"},
        {1, LOG_INFO, "595151"},
        {2, LOG_SYSERROR, "ffb400"},
        {3, LOG_INFO, "ff0000"},
        {4, LOG_INFO, "00ff00"},
        {4, LOG_WARNING, "ffff00"},
        {5, LOG_INFO, "ffb400"},
        {6, LOG_SYSERROR, "ffb400"},
        {6, LOG_ERROR, "ff0000"},
        {6, LOG_WARNING, "ffb400"},
        {7, LOG_INFO, "ffd46e"},
        {8, LOG_ERROR, "bbfef4"},
        {8, LOG_WARNING, "bbfef4"},
        {8, LOG_INFO, "bbfef4"},
    };
    for (const Case& c : cases) {
        LogRecord record;
        record.channel = c.channel;
        record.kind = c.kind;
        // kindColour returns a C string, so the characters are compared and not the pointers.
        EXPECT_STREQ(ScreenConsole::kindColour(record), c.expected) << c.channel << "/" << c.kind;
    }
}

// Gives each test a ready layer with a console. The log, the renderer and the layer come from
// TextFontFixture and are made anew for each test, so items and records do not carry over.
class ScreenConsoleTest : public test::TextFontFixture, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ready());
        // The console's default font name is \"console\", so a font of that name has to be there
        // before lines can get a height.
        addFont("console", simpleTestFont());
        ASSERT_NE(layer->console(), nullptr);
    }
    void TearDown() override { render.release(); }
    ScreenConsole& console() { return *layer->console(); }
    void expectColour(const StillFrameScriptDataItem& item, const char* hex, const std::string& what)
    {
        const ARGBColor expected = colourOf(hex);
        // The tolerance is far below one step of an 8-bit channel, 1/255 or about 0.004, so
        // neighbouring colours still count as different. Alpha is checked against 1 and not
        // against the parsed value.
        EXPECT_NEAR(item.colour.r, expected.r, 1e-5f) << what;
        EXPECT_NEAR(item.colour.g, expected.g, 1e-5f) << what;
        EXPECT_NEAR(item.colour.b, expected.b, 1e-5f) << what;
        EXPECT_FLOAT_EQ(item.colour.a, 1.0f) << what;
    }
};

TEST_F(ScreenConsoleTest, StartsHiddenAndShowsNothingUntilShown)
{
    EXPECT_FALSE(console().shown());
    // Rendering while hidden must not create items as a side effect.
    console().render();
    EXPECT_TRUE(console().lineItems().empty());
    EXPECT_EQ(console().backgroundItem(), nullptr);
}

TEST_F(ScreenConsoleTest, NewestRecordStandsLowestInItsColour)
{
    console().show(2);
    // show(n) makes n + 1 line items, so 2 gives 3.
    ASSERT_EQ(console().lineItems().size(), 3u);
    log->append(LOG_CHANNEL_GENERAL, LOG_WARNING, "oldest warning");
    log->append(LOG_CHANNEL_SCRIPTS, LOG_INFO, "script info");
    log->append(LOG_CHANNEL_CONSOLE, LOG_INFO, "newest");
    console().render();
    const std::vector<StillFrameScriptDataItem*> lines = console().lineItems();
    EXPECT_EQ(lines[0]->text.narrow, "newest");
    EXPECT_EQ(lines[1]->text.narrow, "script info");
    EXPECT_EQ(lines[2]->text.narrow, "oldest warning");
    expectColour(*lines[0], "bbfef4", "channel 8");
    expectColour(*lines[1], "00ff00", "info on channel 4");
    expectColour(*lines[2], "ffff00", "warning on channel 0");
    // The lowest line ends 20 units above the bottom line; each older one
    // stands on the one below.
    ASSERT_GT(lines[0]->height, 0.0f);
    EXPECT_FLOAT_EQ(lines[0]->y + lines[0]->height, 384.0f - 20.0f);
    EXPECT_FLOAT_EQ(lines[1]->y + lines[1]->height, lines[0]->y);
    EXPECT_FLOAT_EQ(lines[2]->y + lines[2]->height, lines[1]->y);
}

TEST_F(ScreenConsoleTest, StopsAtTheFirstRecordAndTheLastItem)
{
    // Filling ends at whichever runs out first, records or items. With 2 records and 6 items,
    // items 0 and 1 show \"record 1\" and \"record 0\" and the other four stay without text. With
    // 10 records, 40 lines asked for and 3 items, the items show records 9, 8 and 7.
    struct Case {
        int32_t shownLines;
        int32_t lineCount;
        int32_t records;
        const char* shows;
    } cases[] = {
        {5, 5, 2, "fewer records than lines"},
        {5, 5, 0, "no records at all"},
        {2, 40, 10, "more lines than items"},
    };
    for (const Case& c : cases) {
        // Drops the items of the previous case, so that text left in them cannot pass for newly
        // filled lines.
        console().clear();
        console().show(c.shownLines);
        console().setLineCount(c.lineCount);
        // Emptied after show, so that only the records appended below are counted.
        log->clear();
        for (int32_t i = 0; i < c.records; ++i)
            log->append(LOG_CHANNEL_GENERAL, LOG_INFO, ("record " + std::to_string(i)).c_str());
        console().render();
        const std::vector<StillFrameScriptDataItem*> lines = console().lineItems();
        ASSERT_EQ(static_cast<int32_t>(lines.size()), c.shownLines + 1) << c.shows;
        for (int32_t i = 0; i < static_cast<int32_t>(lines.size()); ++i) {
            const bool filled = i < c.records;
            EXPECT_EQ(lines[static_cast<size_t>(i)]->text.hasNarrow, filled) << c.shows << ", line " << i;
            if (filled) {
                EXPECT_EQ(lines[static_cast<size_t>(i)]->text.narrow, "record " + std::to_string(c.records - 1 - i))
                    << c.shows;
            }
        }
    }
}

TEST_F(ScreenConsoleTest, FrozenIndexBeyondTheLogStartsAtTheNewest)
{
    console().show(1);
    log->clear();
    log->append(LOG_CHANNEL_GENERAL, LOG_INFO, "first");
    log->append(LOG_CHANNEL_GENERAL, LOG_INFO, "second");
    // Index 0 is the oldest record. The lowest line starts there, and as nothing is older, the
    // line above stays without text.
    console().freeze(0);
    console().render();
    EXPECT_EQ(console().lineItems()[0]->text.narrow, "first");
    EXPECT_FALSE(console().lineItems()[1]->text.hasNarrow);
    log->clear();
    log->append(LOG_CHANNEL_GENERAL, LOG_INFO, "first");
    log->append(LOG_CHANNEL_GENERAL, LOG_INFO, "second");
    // An index past the two records is no error and does not leave the console empty: it falls
    // back to the newest, and the lines above go on to older records.
    console().freeze(1000);
    console().render();
    EXPECT_EQ(console().lineItems()[0]->text.narrow, "second");
    EXPECT_EQ(console().lineItems()[1]->text.narrow, "first");
}

TEST_F(ScreenConsoleTest, ClearDeletesItsItemsAndHides)
{
    console().show(3);
    const int32_t withConsole = data().count();
    console().clear();
    EXPECT_FALSE(console().shown());
    // show(3) made four line items and the background, five items in all, and clear has to take
    // each of them out of the layer.
    EXPECT_EQ(data().count(), withConsole - 5);
    EXPECT_TRUE(console().lineItems().empty());
    // Items deleted by the layer itself are not the console's to touch.
    console().show(3);
    // The layer deletes the items while the console is still shown. The console must notice this,
    // since using its old pointers in render or clear would touch deleted items. After a clear,
    // show builds a new set.
    data().clear();
    log->append(LOG_CHANNEL_GENERAL, LOG_INFO, "after");
    console().render();
    EXPECT_TRUE(console().lineItems().empty());
    console().clear();
    console().show(1);
    EXPECT_EQ(console().lineItems().size(), 2u);
}

TEST_F(ScreenConsoleTest, MissingBackgroundIsLoggedAndTheConsoleGoesOn)
{
    log->clear();
    const int32_t errors = log->errorCount();
    // Null settings and paths are allowed and lead to the default picture name. The result is true
    // although the picture is missing, so a caller cannot tell from it whether there is a
    // background.
    EXPECT_TRUE(console().loadBackground(render.textures(), nullptr, nullptr));
    EXPECT_TRUE(logged("Can't import texture [console_bg.png]")) << log->lastText();
    // The count was taken after the log was cleared, so this compares only what loadBackground
    // added.
    EXPECT_EQ(log->errorCount(), errors) << "a hidden console's picture fails no run";
    EXPECT_EQ(console().displayPosition(), 0);
    // Even show(0) gives one line, which is enough to see that the console works without its
    // picture.
    console().show(0);
    log->append(LOG_CHANNEL_GENERAL, LOG_WARNING, "still here");
    console().render();
    EXPECT_EQ(console().lineItems()[0]->text.narrow, "still here");
}

TEST_F(ScreenConsoleTest, APresentBackgroundIsImportedOnceAcrossDevices)
{
    test::TempDir folder;
    host.paths.set(PATH_WORK_FOLDER, folder.path());
    ImageBuffer picture = solidPicture(8, 8, 0xFF202020);
    folder.write(".texture/default/console_bg.png", encodedPicture(picture, IMAGE_FORMAT_PNG));
    log->clear();
    EXPECT_TRUE(console().loadBackground(render.textures(), nullptr, nullptr));
    // The second call stands for a device made again: the texture is already known by then, and
    // importing it twice must not lead to a warning.
    EXPECT_TRUE(console().loadBackground(render.textures(), nullptr, nullptr)) << "the device made again";
    // A smaller kind is more severe, so a kind above LOG_WARNING means neither a warning nor an
    // error.
    for (int32_t i = 0; i < log->recordCount(); ++i)
        EXPECT_GT(log->record(i).kind, LOG_WARNING) << log->record(i).text;
    EXPECT_TRUE(render.textures().query("console_bg", TEXTURE_FIND_NONE));
}

TEST_F(ScreenConsoleTest, SettingsWithDefaultsAndConsoleIniAddedOnlyAsAFile)
{
    // All cases run on the same console, so a key that is absent must bring its default back: the
    // last case expects 384 right after a case that set 600.
    struct Case {
        const char* gameIni;
        const char* consoleIni; // null: none; "/": a folder of that name
        float fontSize;
        const char* font;
        float bottomLine;
        const char* background;
        const char* shows;
    } cases[] = {
        {"", nullptr, 1.0f, "console", 384.0f, "console_bg.png", "defaults"},
        {"[console]\nfont_size=0,5\nfont=mono\nbottom_line=700.5\nconsole_bg=ui/dark.png\n", nullptr, 0.5f, "mono",
            700.5f, "ui/dark.png", "a comma or a point as decimal mark"},
        {"[console]\nfont=mono\n", "[console]\nbottom_line=600\n", 1.0f, "mono", 600.0f, "console_bg.png",
            "console.ini adds its keys"},
        {"[console]\nfont=mono\n", "/", 1.0f, "mono", 384.0f, "console_bg.png", "a folder named console.ini"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        PathTable paths;
        paths.set(PATH_WORK_FOLDER, dir.path());
        // Writing a file inside console.ini creates a folder of that name, which must be passed
        // over without an error.
        if (c.consoleIni && std::string(c.consoleIni) == "/")
            dir.write("console.ini/keep", "");
        else if (c.consoleIni)
            dir.write("console.ini", c.consoleIni);
        dir.write("game.ini", c.gameIni);
        IniConfig settings;
        ASSERT_EQ(settings.readFile(dir.file("game.ini"), true), 1) << c.shows;
        log->clear();
        // This call also merges console.ini from the work folder into `settings`, so it has to
        // come before the settings are read below. In the third case font=mono stays from game.ini
        // and bottom_line=600 is added.
        EXPECT_TRUE(console().loadBackground(render.textures(), &settings, &paths)) << c.shows;
        for (int32_t i = 0; i < log->recordCount(); ++i) {
            const LogRecord record = log->record(i);
            // These folders hold no background picture, so messages about the texture are let
            // through. The first letter is left out to match both \"Texture\" and \"texture\".
            const bool picture = record.text.find("exture") != std::string::npos;
            EXPECT_TRUE(record.kind > LOG_ERROR || picture) << c.shows << ": " << record.text;
        }
        // Read as the renderer does, after the device is made.
        layer->readConsoleSettings(settings);
        layer->readConsoleBackgroundSettings(settings);
        EXPECT_FLOAT_EQ(console().fontSize(), c.fontSize) << c.shows;
        EXPECT_EQ(console().fontName(), c.font) << c.shows;
        EXPECT_FLOAT_EQ(console().bottomLine(), c.bottomLine) << c.shows;
        EXPECT_EQ(console().backgroundFile(), c.background) << c.shows;
    }
}

} // namespace
} // namespace kv
