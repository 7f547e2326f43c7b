/*
 * Checks how settings text becomes sections and keys, how typed reads treat good, bad and absent
 * values, and how the tree is written back to disk. Most parsing tests go through ParsedIni, which
 * writes the text to a temporary folder and reads it with a log in place, so both values and
 * messages can be compared. Keys read with the lock flag resist later unlocked reads and setters,
 * and are left out of the file that is written. The last tests drive the same reads and writes
 * through a PathTable, where a pending write or a pending reread decides what saveIfDirty does.
 */
#include "core/log/Logger.h"
#include "core/path/PathTable.h"
#include "core/settings/IniConfig.h"
#include "core/util/TextLines.h"
#include "platform/fs/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kv {
namespace {

// Parses `text` as one settings file.
struct ParsedIni {
    // The folder and the log are declared before the config, so both exist when the constructor
    // reads the file, and the record of that read lands in this log.
    test::TempDir dir;
    ScopedLogger log;
    IniConfig config;

    explicit ParsedIni(const std::string& text, bool lock = false)
    {
        dir.write("parsed.ini", text);
        // The result is 1 for any text used here, even one full of broken lines: bad lines are
        // logged, not returned as a failure. The check is an EXPECT because a fatal ASSERT returns
        // from its function and cannot be used in a constructor.
        EXPECT_EQ(config.readFile(dir.file("parsed.ini"), lock), 1);
    }
    // Looks up with the find methods, which answer null for a missing name. category() and
    // variable() would create the entry and hide that the file never held it.
    const IniVariable* key(const std::string& section, const std::string& name) const
    {
        const IniCategory* category = config.findCategory(section);
        return category ? category->findVariable(name) : nullptr;
    }
    std::string value(const std::string& section, const std::string& name) const
    {
        const IniVariable* variable = key(section, name);
        // The marker keeps a missing key apart from a key with an empty value, which gives "".
        return variable ? variable->value() : "<absent>";
    }
};

TEST(IniConfig, KeyLinesGiveTheirValues)
{
    const struct {
        const char* line;
        const char* value;
        const char* what;
    } cases[] = {
        {"k=v", "v", "no blanks"},
        {"k = v", "v", "blanks around '='"},
        {"k\t=\t v", "v", "tabs around '='"},
        {"   k = v   ", "v", "leading and trailing spaces"},
        {"k = \"a  b\"", "a  b", "a quoted value keeps its blanks"},
        {"k = \"a b\" tail", "a b", "text after the closing quote is ignored"},
        {"k = v note after a blank", "v", "an unquoted value ends at a blank"},
        {"k = v\tnote", "v", "an unquoted value ends at a tab"},
        {"k = a=b", "a=b", "only the first '=' separates"},
        {"k =", "", "an empty value"},
        {"k = \"\"", "", "an empty quoted value"},
    };
    // Each line is put under a section [s], since a key before the first section is an error.
    for (const auto& c : cases) {
        ParsedIni ini(std::string("[s]\n") + c.line + "\n");
        EXPECT_EQ(ini.value("s", "k"), c.value) << c.what;
        EXPECT_EQ(ini.log->recordCount(), 1) << c.what << ": " << ini.log->lastText(); // only "Read INI file"
    }
}

TEST(IniConfig, BadLinesAreLoggedWithTheirIndexAndSkipped)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"k = v\n[s]\n", "INI file error: expected category before line 0:\"k = v\""},
        {"\n\n  ; note\nk = v\n", "INI file error: expected category before line 1:\"k = v\""},
        {"[s\n", "INI file error: invalid category line 0:\"[s\""},
        {"[s]\r\n\r\njust words\r\n", "INI file error: expected variable value operator '='  at line 1:\"just words\""},
        {"[s]\nk = \"open\n", "INI file error: expected variable value end braced [\"] at line 1:\"k = \"open\""},
        {"[]\nk = v\n", "INI file error: expected category before line 1:\"k = v\""},
    };
    for (const auto& c : cases) {
        ParsedIni ini(c.text);
        EXPECT_EQ(ini.log->lastText(), c.message);
        EXPECT_EQ(ini.log->record(ini.log->recordCount() - 1).kind, LOG_ERROR);
    }
    // The line "[b" lacks its bracket and opens nothing, so y joins x in section a.
    ParsedIni ini("[a]\nx = 1\nbroken line\n[b\ny = 2\n");
    EXPECT_EQ(ini.value("a", "x"), "1");
    EXPECT_EQ(ini.value("a", "y"), "2") << "a broken section line keeps the current section";
}

TEST(IniConfig, HostileTextIsCutNotOverrun)
{
    using namespace std::string_literals;
    {
        // The s suffix builds the string with its full length. A plain literal would end at the
        // NUL before reaching the file, and the test would prove nothing.
        ParsedIni ini("[s]\nk = 1\n\0[s]\nj = 2\n"s);
        EXPECT_EQ(ini.value("s", "k"), "1");
        EXPECT_EQ(ini.value("s", "j"), "<absent>") << "the text ends at its first NUL";
    }
    {
        // Quoted and unquoted values are cut at the same length: 5000 and 3000 characters both
        // come back as 1023.
        ParsedIni ini("[s]\nk = " + std::string(5000, 'v') + "\nq = \"" + std::string(3000, 'w') + "\"\n");
        EXPECT_EQ(ini.value("s", "k").size(), 1023u);
        EXPECT_EQ(ini.value("s", "q").size(), 1023u);
    }
    {
        ParsedIni ini("[s]\n" + std::string(2000, 'n') + " = 1\n");
        // The '=' stands after 2000 characters and is not found, so the long line is reported as
        // having none. The first 62 characters are the fixed part of the message; the line index
        // and the quoted text after them are not compared.
        EXPECT_EQ(ini.log->lastText().substr(0, 62), "INI file error: expected variable value operator '='  at line ");
    }
    {
        std::string big = "[s]\n";
        while (big.size() < IniConfig::MAX_TEXT - 10)
            big += "; padding line of comment text\n";
        // Six bytes are left for "\na = 1", so the first MAX_TEXT bytes end right after that key
        // and "b = 2" lies wholly beyond them.
        big.resize(IniConfig::MAX_TEXT - 6);
        big += "\na = 1\nb = 2\n";
        ParsedIni ini(big);
        EXPECT_EQ(ini.value("s", "b"), "<absent>") << "only the first megabyte is read";
    }
    {
        std::string garbage;
        // The remainder is 0 to 254, so adding 1 gives bytes from 1 to 255 and never a NUL, which
        // would end the text early. The first two are 8 and 139.
        for (int i = 0; i < 4096; ++i)
            garbage += static_cast<char>((i * 131 + 7) % 255 + 1);
        ParsedIni ini(garbage);
        // No value is expected from such text. The test passes if the read returns, with its
        // result already checked in ParsedIni.
        SUCCEED();
    }
}

TEST(IniConfig, SectionAndKeyNames)
{
    // Text after the closing bracket is dropped. The blank before "k b" is dropped too, but the
    // one inside the key name stays.
    ParsedIni ini("[ my section ] ignored\n k b = 1\n[Game]\nx=1\n[game]\nx=2\n");
    EXPECT_EQ(ini.value(" my section ", "k b"), "1") << "blanks inside the brackets belong to the name";
    EXPECT_EQ(ini.value("Game", "x"), "1");
    EXPECT_EQ(ini.value("game", "x"), "2") << "names differ by case";

    IniConfig config;
    const std::string longName(200, 'n');
    config.category(longName).variable(longName).setValue("v");
    // Names are cut to 127 characters when stored and again when looked up. That is why 127 n's
    // followed by "zzz", or 150 n's, still find the entry made from 200.
    EXPECT_EQ(config.categories().begin()->first.size(), 127u);
    ASSERT_NE(config.findCategory(std::string(127, 'n') + "zzz"), nullptr);
    EXPECT_EQ(config.findCategory(longName)->findVariable(std::string(150, 'n'))->value(), "v");
}

TEST(IniConfig, BooleanWords)
{
    const struct {
        const char* value;
        bool expected;
    } cases[] = {
        {"yes", true},  {"TRUE", true}, {"On", true},  {"enable", true}, {"use", true},   {"ok", true},
        {"oK", true},   {"1", false},   {"y", false},  {"no", false},    {"yes!", false}, {"truely", false},
    };
    for (const auto& c : cases) {
        ParsedIni ini(std::string("[s]\nk = ") + c.value + "\n");
        // Both the starting value and the default are the opposite of what is expected, so only a
        // value really read from the text can pass. It also makes every case a change, for which
        // readBool answers true.
        bool out = !c.expected;
        EXPECT_TRUE(ini.key("s", "k")->readBool(out, !c.expected)) << c.value;
        EXPECT_EQ(out, c.expected) << c.value;
    }
    IniConfig config;
    const IniVariable& absent = config.category("s").variable("missing");
    bool out = false;
    // readBool answers whether it changed out, not whether the key had a value. The default turns
    // false into true here, and the second call finds true already there.
    EXPECT_TRUE(absent.readBool(out, true));
    EXPECT_TRUE(out);
    EXPECT_FALSE(absent.readBool(out, true)) << "unchanged";
}

TEST(IniConfig, NumbersTakeACommaOrAPoint)
{
    const struct {
        const char* value;
        float expected;
    } cases[] = {{"1,5", 1.5f}, {"2.25", 2.25f}, {"-3", -3.0f}, {"abc", -12345.0f}, {"1.2.3", -12345.0f}};
    for (const auto& c : cases) {
        ParsedIni ini(std::string("[s]\nk = ") + c.value + "\n");
        float out = 0.0f;
        // The default of 7 is for a key without a value. Text that is present but no number, such
        // as "abc" or "1.2.3", gives -12345 instead.
        ini.key("s", "k")->readFloat(out, 7.0f);
        EXPECT_FLOAT_EQ(out, c.expected) << c.value;
    }
    IniConfig config;
    float out = 1.0f;
    EXPECT_TRUE(config.category("s").variable("none").readFloat(out, 7.0f));
    EXPECT_FLOAT_EQ(out, 7.0f);
}

TEST(IniConfig, EnumeratedSettingsReadByName)
{
    const char* const names[] = {"Low", "Medium", "High"};
    const struct {
        const char* line;
        int32_t expected;
        bool logged;
    } cases[] = {
        {"k = high", 2, false},
        {"k = MEDIUM", 1, false},
        {"k = ultra", 1, true},
        {"other = x", 1, false}, // no value: the default's own name
    };
    for (const auto& c : cases) {
        ParsedIni ini(std::string("[s]\n") + c.line + "\n");
        // variable() creates k when the line did not, as in the "other = x" case, so asEnum can be
        // called on a key without a value.
        IniVariable& variable = ini.config.category("s").variable("k");
        int32_t out = -1;
        // The index comes back both as the result and in out. Names match without regard to case,
        // so "high" is entry 2, while "ultra" matches none and falls back to the default index 1.
        EXPECT_EQ(variable.asEnum(out, 1, names, 3), c.expected) << c.line;
        EXPECT_EQ(out, c.expected);
        if (c.logged)
            EXPECT_EQ(ini.log->lastText(), "Invalid enum value in INI variable [k]: ultra");
        else
            EXPECT_EQ(ini.log->recordCount(), 1) << ini.log->lastText();
    }
    ScopedLogger log;
    IniConfig config;
    int32_t out = 0;
    // With three names, index 7 has no name to stand in for the missing value. The default is
    // still returned, but the lookup is logged with an empty value.
    EXPECT_EQ(config.category("s").variable("k").asEnum(out, 7, names, 3), 7) << "a default outside the table";
    EXPECT_EQ(log->lastText(), "Invalid enum value in INI variable [k]: ");
}

TEST(IniConfig, LockedKeysWinOverSetupIni)
{
    test::TempDir dir;
    dir.write("game.ini", "[video]\nwidth = 800\nfull = yes\n[sound]\nvolume = 5\n");
    dir.write("user.ini", "[video]\nwidth = 1024\n");
    dir.write("setup.ini", "[video]\nwidth = 640\nfull = no\ngamma = 1,2\n[sound]\nvolume = 9\n");
    ScopedLogger log;
    IniConfig config;
    // The order of the reads matters. A locked read replaces what an earlier locked read set, and
    // an unlocked read leaves locked keys alone: width goes from 800 to 1024 and then refuses 640.
    EXPECT_GE(config.readFile(dir.file("game.ini"), true), 0);
    EXPECT_GE(config.readFile(dir.file("user.ini"), true), 0);
    EXPECT_GE(config.readFile(dir.file("setup.ini"), false), 0);

    IniCategory& video = config.category("video");
    EXPECT_EQ(video.variable("width").value(), "1024") << "user.ini over game.ini";
    EXPECT_EQ(video.variable("full").value(), "yes") << "game.ini over setup.ini";
    EXPECT_EQ(video.variable("gamma").value(), "1,2");
    // gamma appears only in the file read without the lock, so it stays open to change.
    EXPECT_FALSE(video.variable("gamma").locked());
    EXPECT_EQ(config.category("sound").variable("volume").value(), "5");

    IniVariable& width = video.variable("width");
    // Each kind of setter is tried, since any one that skipped the lock check would let a program
    // setting replace a locked one.
    width.setValue("1");
    width.setBool(true);
    width.formatValue("%i", 5);
    EXPECT_EQ(width.value(), "1024") << "setters leave locked keys alone";

    // The lock argument counts only when the call creates the key. Asking again with false finds
    // the existing key and does not unlock it.
    IniVariable& fresh = video.variable("fresh", true);
    EXPECT_TRUE(fresh.locked());
    EXPECT_TRUE(video.variable("fresh", false).locked()) << "the lock of an existing key stays";
}

TEST(IniConfig, SetupIniHoldsTheUnlockedKeysAlignedAndReadsBack)
{
    test::TempDir dir;
    dir.write("game.ini", "[locked]\n; game help\nonly = 1\n[video]\nfixed = 3\n");
    ScopedLogger log;
    IniConfig config;
    EXPECT_GE(config.readFile(dir.file("game.ini"), true), 0);
    IniCategory& video = config.category("video");
    // The keys are created out of order, and video before sound, but the file lists sections and
    // keys sorted by name.
    video.variable("resolution").setValue("1024x768");
    video.variable("gamma").formatValue("%.02f", 1.5);
    video.variable("title").setValue("Night Harbour");
    video.variable("tabbed").setValue("a\tb");
    // A key that was created but never given a value leaves no line in the file.
    video.variable("unset");
    video.variable("gamma").setComment("Brightness\ncurve");
    config.category("sound").variable("on").setBool(false);
    config.category("sound").setComment("Sound settings");

    ASSERT_GT(config.writeFile(dir.file("user/setup.ini"), false), 0);
    // The '=' signs line up with the longest name written, "resolution" with ten characters, so
    // gamma gets five blanks of padding. The locked key fixed is missing. "Night Harbour" is
    // quoted because an unquoted value would end at its blank.
    const std::string expected = "\r\n\r\n;Sound settings\r\n"
                                 "[sound]\r\n"
                                 "on = NO\r\n"
                                 "\r\n"
                                 "[video]\r\n"
                                 "\r\n;Brightness\r\n;curve\r\n"
                                 "gamma      = 1.50\r\n"
                                 "resolution = 1024x768\r\n"
                                 "tabbed     = a\tb\r\n"
                                 "title      = \"Night Harbour\"\r\n"
                                 "\r\n";
    EXPECT_EQ(dir.read("user/setup.ini"), expected);
    EXPECT_EQ(log->record(log->recordCount() - 1).text, "Write INI file to [" + dir.file("user/setup.ini") + "]");

    IniConfig readBack;
    EXPECT_GE(readBack.readFile(dir.file("user/setup.ini"), false), 0);
    EXPECT_EQ(readBack.category("video").variable("title").value(), "Night Harbour");
    EXPECT_EQ(readBack.category("video").variable("gamma").value(), "1.50");
    // The stored comment keeps the semicolon and line end of each line, but not the empty line
    // that the writer puts above it.
    EXPECT_EQ(readBack.category("video").variable("gamma").comment(), ";Brightness\r\n;curve\r\n");
    EXPECT_EQ(readBack.category("video").variable("tabbed").value(), "a") << "a tab ends an unquoted value";
    EXPECT_EQ(readBack.findCategory("locked"), nullptr) << "a section of locked keys is not written";

    // Reading the file back into the tree that wrote it, again and again,
    // never doubles a comment.
    std::string previous;
    for (int round = 0; round < 3; ++round) {
        EXPECT_GE(config.readFile(dir.file("user/setup.ini"), false), 0);
        ASSERT_GT(config.writeFile(dir.file("user/setup.ini"), false), 0);
        const std::string text = dir.read("user/setup.ini");
        EXPECT_EQ(text.find("Brightness"), text.rfind("Brightness")) << text;
        EXPECT_EQ(text.find("Sound settings"), text.rfind("Sound settings")) << text;
        // The first round has no earlier text to compare with, and it also differs from the first
        // file: tabbed was written as "a\tb" and is read back as "a". From then on the text must
        // stay the same.
        if (round > 0) {
            EXPECT_EQ(text, previous);
        }
        previous = text;
    }
}

TEST(IniConfig, CommentsBelongToTheNextTakenLine)
{
    // Comment lines gather until a section or key is accepted, which takes the whole run. "broken"
    // is refused, so k receives three lines, and j finds none left.
    ParsedIni ini("; section note\n[s]\n; first\n; second\nbroken\n; third\nk = v\nj = w\n");
    EXPECT_EQ(ini.config.findCategory("s")->comment(), "; section note\r\n");
    EXPECT_EQ(ini.key("s", "k")->comment(), "; first\r\n; second\r\n; third\r\n")
        << "a line skipped with an error does not end the run";
    EXPECT_EQ(ini.key("s", "j")->comment(), "");

    IniConfig config;
    IniVariable& key = config.category("c").variable("k");
    key.setComment("%s", "middle");
    // addComment puts its line above the existing comment and appendComment puts its text below.
    // Each line gets its own semicolon and line end, also when one call passes two lines.
    key.addComment("top %d", 1);
    key.appendComment("bottom\r\nline");
    EXPECT_EQ(key.comment(), ";top 1\r\n;middle\r\n;bottom\r\n;line\r\n");
}

TEST(IniConfig, FilesThatCannotBeReadOrWrittenAreReported)
{
    test::TempDir dir;
    dir.write("blocker", "a file where a folder should be");
    dir.write("setup.ini", "[s]\nk = old\n");
    ScopedLogger log;
    IniConfig config;
    EXPECT_EQ(config.readFile(dir.file("missing.ini"), true), -1);
    EXPECT_EQ(log->lastText(), "Can't read configuration file from  [" + dir.file("missing.ini") + "]");
    config.category("s").variable("k").setValue("new");
    // A plain file named blocker stands where the folder would have to be, so the target cannot be
    // made and the write answers -1.
    EXPECT_EQ(config.writeFile(dir.file("blocker/setup.ini"), false), -1);
    EXPECT_EQ(log->lastText(), "Can't write configuration file to [" + dir.file("blocker/setup.ini") + "]");
}

// The file is replaced through the shared FileReplacement, which also syncs
// the folder after the rename: its temporary sits beside the file, and when
// that cannot be made the old file stays as it was.
TEST(IniConfig, WritesReplaceTheFileThroughTheSharedReplacement)
{
    test::TempDir dir;
    dir.write("setup.ini", "[s]\nk = old\n");
    // Writing a file below setup.ini.tmp turns that name into a folder, so the temporary file
    // cannot be created there.
    dir.write("setup.ini.tmp/blocker", "a folder where the temporary goes");
    ScopedLogger log;
    IniConfig config;
    config.category("s").variable("k").setValue("new");
    EXPECT_EQ(config.writeFile(dir.file("setup.ini"), false), -1);
    EXPECT_EQ(log->lastText(), "Can't write configuration file to [" + dir.file("setup.ini") + "]");
    // The old text must survive a failed write, so the real file may not be touched before the
    // temporary is complete.
    EXPECT_EQ(dir.read("setup.ini"), "[s]\nk = old\n");

    // With the folder gone the same call succeeds, which shows that it alone was in the way.
    std::filesystem::remove_all(dir.file("setup.ini.tmp"));
    EXPECT_GT(config.writeFile(dir.file("setup.ini"), false), 0);
    EXPECT_NE(dir.read("setup.ini").find("new"), std::string::npos);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // Comparing the whole listing catches a leftover under any name, not just setup.ini.tmp.
    EXPECT_EQ(names, std::vector<std::string>{"setup.ini"}) << "no temporary is left";
}

TEST(IniConfig, SettingsFollowThePathTable)
{
    test::TempDir dir;
    dir.write("bin/game.ini", "[game]\nlang = en\n");
    dir.write("bin/user.ini", "[game]\nlang = de\n");
    ScopedLogger log;
    PathTable paths;
    paths.initialize({dir.file("bin/quorel"), dir.file("share"), false});
    IniConfig config;
    // A new config starts with a write pending, before any key has been set.
    EXPECT_TRUE(config.writePending());
    // Both files set lang, and user.ini wins over game.ini. The keys are locked, as the saved file
    // below shows by leaving the game section out.
    config.loadSettings(paths);
    EXPECT_EQ(config.category("game").variable("lang").value(), "de");
    config.category("video").variable("width").setValue("800");

    config.saveIfDirty(paths);
    EXPECT_FALSE(config.writePending());
    EXPECT_EQ(readFileToString(paths.get(PATH_SETUP_INI)), "[video]\r\nwidth = 800\r\n\r\n");

    config.category("video").variable("width").setValue("1");
    // Asking for a reread cancels the pending write. Otherwise saveIfDirty would store the width
    // of 1 and then have nothing older to bring back; instead it reads 800 from the file.
    config.requestReread();
    EXPECT_FALSE(config.writePending());
    config.saveIfDirty(paths);
    EXPECT_FALSE(config.rereadPending());
    EXPECT_EQ(config.category("video").variable("width").value(), "800");
}

// Before the user first applies settings there is no setup.ini: asking to
// read it back is no error.
TEST(IniConfig, ARereadOfASetupIniNotYetWrittenReadsNothing)
{
    test::TempDir dir;
    ScopedLogger log;
    PathTable paths;
    paths.initialize({dir.file("bin/quorel"), dir.file("share"), false});
    IniConfig config;
    config.category("video").variable("width").setValue("800");
    config.requestReread();
    // Counting just before the call leaves only the records of saveIfDirty to be judged, and it
    // must add none.
    const int32_t records = log->recordCount();
    config.saveIfDirty(paths);
    EXPECT_FALSE(config.rereadPending());
    EXPECT_EQ(log->recordCount(), records);
    // With no file to read, the value in memory stays, the request is cleared and no file is
    // created in its place.
    EXPECT_EQ(config.category("video").variable("width").value(), "800");
    EXPECT_FALSE(platform::fileExists(paths.get(PATH_SETUP_INI)));
}

} // namespace
} // namespace kv
