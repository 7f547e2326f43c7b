/*
 * Checks the way of the video settings between the record and the ini text: readSettings fills a
 * record from a tree, declareSettings puts a record into a tree with help comments, and setupText
 * gives the text that would be saved. Reading also works on a core that was not started. What is
 * read depends on the device, though, since a low-end adapter found by the search forces the
 * details down. Unusable text leaves the old value in place, so several tests rely on the record's
 * defaults.
 */
#include "render/device/VideoSettings.h"

#include "render/device/VideoFixture.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The tree as setup.ini would hold it: written unlocked keys only.
std::string setupText(const IniConfig& config)
{
    // Fails when nothing is written, so a test that looks for a missing key cannot pass on an
    // empty text.
    MemoryStream stream;
    EXPECT_GT(config.write(stream, false), 0);
    return std::string(reinterpret_cast<const char*>(stream.data()), static_cast<size_t>(stream.size()));
}

// Reaches section video only; the field of view is kept under camera and has to be looked up
// there.
const IniVariable& videoKey(IniConfig& config, const char* key)
{
    return config.category("video").variable(key);
}

TEST(VideoSettings, TheRecordStartsAtTheUsualDesktopDefaults)
{
    const VideoSettings settings;
    EXPECT_EQ(settings.windowMode, 0) << "full screen";
    EXPECT_EQ(settings.res_width, 1024);
    EXPECT_EQ(settings.res_height, 768);
    EXPECT_EQ(settings.bits, 1);
    EXPECT_EQ(settings.details, 2);
    EXPECT_EQ(settings.texture, 1);
    EXPECT_EQ(settings.vSync, 2);
    EXPECT_EQ(settings.FOV, 73);
}

// The search has to run first, as it is what marks the device as low end. The record read
// afterwards is a fresh one with details 2, so the zeros can only come from readSettings
// overruling the high values in the text.
TEST(VideoSettings, DetailsReadOnALowEndAdapterAreMinimal)
{
    test::VideoFixture fixture;
    VideoSettings minimum;
    minimum.details = 0;
    ASSERT_TRUE(fixture.startAndInitialize(minimum));
    ASSERT_TRUE(fixture.video.device().lowEnd());
    VideoSettings settings;
    fixture.video.readSettings(test::iniFrom("[video]\ndetails = high\nwater = high\nshadows = soft\n"), settings);
    EXPECT_EQ(settings.details, 0);
    EXPECT_EQ(settings.water, 0);
    EXPECT_EQ(settings.waterReflection, 0);
    EXPECT_EQ(settings.shadows, 0);
}

TEST(VideoSettings, EnumeratedValuesAreReadByNameInAnyCase)
{
    struct Case {
        const char* text;
        int32_t vSync;
    };
    // The number is the name's place in the list, from none at 0 to four at 5. An unknown word
    // keeps the 2 the record started with.
    const Case cases[] = {{"DEFAULT", 1}, {"default", 1}, {"DeFaUlT", 1}, {"four", 5}, {"None", 0}, {"sometimes", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::VideoFixture fixture;
        VideoSettings settings;
        fixture.video.readSettings(test::iniFrom(std::string("[video]\nvSync = ") + c.text + "\n"), settings);
        EXPECT_EQ(settings.vSync, c.vSync);
    }
}

// Most fields are moved off their defaults, because a field lost on the way would otherwise come
// back as its default and go unnoticed.
TEST(VideoSettings, WrittenSettingsReadBackAsTheSameRecord)
{
    test::VideoFixture fixture;
    VideoSettings written;
    written.windowMode = 1;
    written.res_width = 1280;
    written.res_height = 720;
    // Gamma is written with two decimals, so only a value that fits them returns unchanged; -0.25
    // is also exact as a float.
    written.gamma = -0.25f;
    written.adapter = 1;
    written.FOV = 80;
    written.aa = 3;
    written.vSync = 0;
    written.frequency = 7;
    written.sprite = 1;
    written.pp_depth = 1;
    written.shadows = 2;
    IniConfig config;
    fixture.video.declareSettings(config, written);
    const std::string text = setupText(config);

    VideoSettings read;
    fixture.video.readSettings(test::iniFrom(text), read);
    EXPECT_EQ(read, written) << text;
    EXPECT_EQ(videoKey(config, "windowMode").value(), "YES");
    EXPECT_EQ(videoKey(config, "gamma").value(), "-0.25");
    EXPECT_EQ(videoKey(config, "aa").value(), "8x");
    EXPECT_EQ(config.category("camera").variable("fov").value(), "80");
}

// The star follows the number in the record: the names are listed in the order none, 2x, 4x, 8x,
// so aa 1 marks 2x. A yes or no key such as windowMode gets its help line without a list.
TEST(VideoSettings, EachEnumeratedKeyListsItsValuesAndMarksTheCurrentOne)
{
    test::VideoFixture fixture;
    VideoSettings settings;
    settings.aa = 1;
    IniConfig config;
    fixture.video.declareSettings(config, settings);
    EXPECT_EQ(videoKey(config, "aa").comment(),
              ";Select fullscreen anti aliasing power\r\n"
              ";Possible values is:\r\n"
              ";    none\r\n"
              ";   *2x\r\n"
              ";    4x\r\n"
              ";    8x\r\n");
    EXPECT_EQ(videoKey(config, "windowMode").value(), "NO");
    EXPECT_EQ(videoKey(config, "windowMode").comment(), ";In window mode game performance slightly degrade\r\n");
    EXPECT_EQ(videoKey(config, "gamma").value(), "0.00");
}

// setup.ini is read back at every start and written at every apply: the
// help must replace itself, not pile up.
TEST(VideoSettings, WritingAgainAfterReadingSetupKeepsOneHelpText)
{
    test::VideoFixture fixture;
    const VideoSettings settings;
    IniConfig first;
    fixture.video.declareSettings(first, settings);
    const std::string once = setupText(first);
    IniConfig second = test::iniFrom(once);
    fixture.video.declareSettings(second, settings);
    // Comparing the whole text also catches a changed value format or key order, not just doubled
    // help.
    EXPECT_EQ(setupText(second), once);
}

// The tree is parsed with the lock on, so its two keys win over the record: res_width stays 800
// though 1600 is declared. Keys not locked are still added and written.
TEST(VideoSettings, LockedKeysAreNeitherWrittenNorCommented)
{
    test::VideoFixture fixture;
    IniConfig config = test::iniFrom("[video]\nres_width = 800\ndetails = normal\n", true);
    VideoSettings settings;
    settings.res_width = 1600;
    fixture.video.declareSettings(config, settings);
    EXPECT_EQ(videoKey(config, "res_width").value(), "800");
    EXPECT_EQ(videoKey(config, "details").value(), "normal");
    EXPECT_EQ(videoKey(config, "details").comment(), "");
    // Searches all of the text, so the word must not turn up in another key's help either.
    EXPECT_EQ(setupText(config).find("details"), std::string::npos);
}

// Section video comes from files the player can edit: whatever they hold,
// reading keeps the record usable and the search ends in one of its logged
// results.
TEST(VideoSettings, HostileValuesNeverBreakTheReadingOrTheSearch)
{
    struct Case {
        const char* ini;
        // Null where the row makes no claim about a message.
        const char* logged;
        int32_t width;
        int32_t adapter;
        bool found;
        const char* searchEnd;
    };
    const char* connected = "DirectX render device connected to [0:HAL]";
    // An overlong width is held at the largest 32-bit value and still connects. Adapter numbers
    // are kept as read, and since the fixture has only adapter 0, the search then fails. In "1,5"
    // reading stops at the comma and gives 1.
    const Case cases[] = {
        {"details = ultra", "Invalid enum value in INI variable [details]: ultra", 1024, 0, true, connected},
        {"res_width = -640", "Invalid video resolution in INI variable [res_width]: -640", 1024, 0, true, connected},
        {"res_width = 0", "Invalid video resolution in INI variable [res_width]: 0", 1024, 0, true, connected},
        {"res_width = wide", "Invalid video resolution in INI variable [res_width]: wide", 1024, 0, true, connected},
        {"res_width = 99999999999999999999999999999999999999999999", nullptr, 2147483647, 0, true, connected},
        {"adapter = 7", nullptr, 1024, 7, false, "All devices failed"},
        {"adapter = -3", nullptr, 1024, -3, false, "All devices failed"},
        {"adapter = 1,5", nullptr, 1024, 1, false, "All devices failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        test::VideoFixture fixture;
        fixture.start();
        // A reference to the core's own record, so initialize below searches with exactly what was
        // read.
        VideoSettings& settings = fixture.video.currentSettings();
        fixture.video.readSettings(test::iniFrom(std::string("[video]\n") + c.ini + "\n"), settings);
        if (c.logged) {
            EXPECT_TRUE(fixture.logged(c.logged));
        }
        EXPECT_EQ(settings.res_width, c.width);
        EXPECT_EQ(settings.adapter, c.adapter);
        EXPECT_EQ(settings.details, 2);
        EXPECT_EQ(fixture.video.initialize(), c.found);
        EXPECT_EQ(fixture.lastLine(), c.searchEnd);
    }
}

// A gamma a player typed wrong would read as the number reader's failure
// value and black out a full-screen game: it is refused and the brightness
// stays.
TEST(VideoSettings, AGammaThatIsNoNumberKeepsTheBrightness)
{
    const struct {
        const char* value;
        float gamma;
        bool refused;
    } cases[] = {{"0.25", 0.25f, false}, {"-0,5", -0.5f, false}, {"bright", 0.1f, true}, {"-12345", 0.1f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        test::VideoFixture fixture;
        fixture.start();
        VideoSettings& settings = fixture.video.currentSettings();
        // Differs from the default of 0, so the test can tell a kept brightness from one that was
        // reset.
        settings.gamma = 0.1f;
        fixture.video.readSettings(test::iniFrom(std::string("[video]\ngamma = ") + c.value + "\n"), settings);
        EXPECT_FLOAT_EQ(settings.gamma, c.gamma);
        EXPECT_EQ(fixture.logged((std::string("Invalid gamma in INI variable [gamma]: ") + c.value).c_str()), c.refused);
    }
}

} // namespace
} // namespace kv
