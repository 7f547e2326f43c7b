// read_tools_var and write_tools_var: the developers' tools.ini, read into a
// settings tree of its own on every call.
#include "core/file/FileReplacement.h"
#include "core/log/Logger.h"
#include "core/session/GameHostFunctions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kv {
namespace {

struct ToolsIni {
    test::TempDir dir;
    ScopedLogger log;
    std::string path = dir.file("bin/tools.ini");

    void write(const std::string& text) const { dir.write("bin/tools.ini", text); }
    std::string text() const { return dir.read("bin/tools.ini"); }
    // The default is a word that no test stores, so getting "fallback" back means that no value
    // was found.
    std::string read(const std::string& section, const std::string& key) const
    {
        return readToolsVariable(path, section, key, "fallback");
    }
};

// An empty value counts as a missing one. Quotes are taken off on reading, and a section name in
// other letter case is another section.
TEST(ToolsVariable, ReadGivesTheValueOrTheDefault)
{
    const struct {
        const char* section;
        const char* key;
        const char* expected;
        const char* what;
    } cases[] = {
        {"tuning", "speed", "1.5", "a key with a value"},
        {"tuning", "quoted", "a b", "a quoted value"},
        {"tuning", "empty", "fallback", "a key with an empty value"},
        {"tuning", "missing", "fallback", "a missing key"},
        {"other", "speed", "fallback", "a missing section"},
        {"Tuning", "speed", "fallback", "section names keep their case"},
    };
    ToolsIni ini;
    ini.write("[tuning]\r\nspeed = 1.5\r\nquoted = \"a b\"\r\nempty =\r\n");
    for (const auto& c : cases)
        EXPECT_EQ(ini.read(c.section, c.key), c.expected) << c.what;
}

TEST(ToolsVariable, ReadWithoutTheFileLogsAndGivesTheDefault)
{
    ToolsIni missing;
    EXPECT_EQ(missing.read("tuning", "speed"), "fallback");
    EXPECT_EQ(missing.log->lastText(), "Can't read tools variable: [tools.ini] NOT exist");

    ToolsIni folder;
    // Makes tools.ini itself a directory. It is reported just like a missing file, not as a failed
    // read.
    std::filesystem::create_directories(folder.path);
    EXPECT_EQ(folder.read("tuning", "speed"), "fallback");
    EXPECT_EQ(folder.log->lastText(), "Can't read tools variable: [tools.ini] NOT exist");
}

// A socket is there and is no folder, yet it cannot be opened, whoever runs
// the tests.
TEST(ToolsVariable, UnreadableFileLogsAndGivesTheDefault)
{
    ToolsIni ini;
    ASSERT_TRUE(ini.dir.makeUnopenable("bin/tools.ini"));
    EXPECT_EQ(ini.read("tuning", "speed"), "fallback");
    EXPECT_EQ(ini.log->lastText(), "Failed read INI data from [" + ini.path + "]");

    // Writing reads the existing file first to keep its other keys. When that read fails nothing
    // is written, and the log names the read, not the write.
    EXPECT_FALSE(writeToolsVariable(ini.path, "tuning", "speed", "2"));
    EXPECT_EQ(ini.log->lastText(), "Failed read INI data from [" + ini.path + "]");
}

// The first write creates the file, the second adds a section, and the third replaces a value.
// Camera must survive both the replacement and the removal of the key in the other section.
TEST(ToolsVariable, WriteMakesTheFileAndSectionAndKeepsOtherKeys)
{
    ToolsIni ini;
    EXPECT_TRUE(writeToolsVariable(ini.path, "tuning", "speed", "2.5"));
    EXPECT_EQ(ini.text(), "[tuning]\r\nspeed = 2.5\r\n\r\n");

    EXPECT_TRUE(writeToolsVariable(ini.path, "camera", "fov", "wide angle"));
    EXPECT_TRUE(writeToolsVariable(ini.path, "tuning", "speed", "3"));
    EXPECT_EQ(ini.read("tuning", "speed"), "3");
    EXPECT_EQ(ini.read("camera", "fov"), "wide angle");

    // An empty value removes the key; the read falls back.
    EXPECT_TRUE(writeToolsVariable(ini.path, "tuning", "speed", ""));
    EXPECT_EQ(ini.read("tuning", "speed"), "fallback");
    EXPECT_EQ(ini.read("camera", "fov"), "wide angle");
    // The temporary file used for the replacement must be gone after successful writes.
    EXPECT_FALSE(std::filesystem::exists(ini.path + FileReplacement::TEMPORARY_SUFFIX));
}

// A value is accepted only if reading the file again would give the same text. Each case breaks
// that in its own way: by ending the line, the quoted value, the section name or the key too
// early, or by turning the key into something else.
TEST(ToolsVariable, WriteRefusesTextTheFileCannotKeep)
{
    const struct {
        const char* section;
        const char* key;
        // A std::string and not a char pointer, because one value has a zero byte inside. With its
        // length of 3 given, "a\0b" arrives whole and not as "a".
        std::string value;
        const char* what;
    } cases[] = {
        {"tuning", "speed", "1\r\n[evil]\r\nx = 1", "a line break would add lines"},
        {"tuning", "speed", "say \"hi\"", "a quote ends a quoted value early"},
        {"tuning", "speed", "a\tb", "a tab ends an unquoted value"},
        {"tuning", "speed", std::string("a\0b", 3), "a zero hides the rest"},
        {"tu]ning", "speed", "1", "']' ends a section name"},
        {"", "speed", "1", "an empty section name"},
        {"tuning", "a=b", "1", "'=' splits a key"},
        {"tuning", "", "1", "an empty key name"},
        {"tuning", ";note", "1", "a key read back as a comment"},
        {"tuning", "[x]", "1", "a key read back as a section"},
        {"tuning", " speed", "1", "blanks around a key are dropped on reading"},
    };
    for (const auto& c : cases) {
        ToolsIni ini;
        ini.write("[tuning]\r\nspeed = 1\r\n");
        EXPECT_FALSE(writeToolsVariable(ini.path, c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(ini.log->record(ini.log->recordCount() - 1).kind, LOG_ERROR) << c.what;
        // The refusal must come before the file is touched, so its text is compared byte for byte
        // with what was there.
        EXPECT_EQ(ini.text(), "[tuning]\r\nspeed = 1\r\n") << c.what;
    }
}

// Here the write itself fails, so the message differs from the one for an unreadable file. The
// folder and its content must remain, and the temporary file must be cleaned up after the failure
// too.
TEST(ToolsVariable, FailedWriteLogsAndKeepsWhatWasThere)
{
    ToolsIni ini;
    // A folder where the file should be: nothing to read, nothing replaceable.
    std::filesystem::create_directories(ini.path + "/inside");
    EXPECT_FALSE(writeToolsVariable(ini.path, "tuning", "speed", "2"));
    EXPECT_EQ(ini.log->lastText(), "Failed write INI data to [" + ini.path + "]");
    EXPECT_TRUE(std::filesystem::is_directory(ini.path + "/inside"));
    EXPECT_FALSE(std::filesystem::exists(ini.path + FileReplacement::TEMPORARY_SUFFIX));
}

} // namespace
} // namespace kv
