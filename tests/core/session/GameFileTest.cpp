// file_copy and dir_create: Windows error numbers made from the system's
// reasons, and script paths that must stay where they belong.
#include "core/log/Logger.h"
#include "core/session/GameHostFunctions.h"
#include "core/session/SystemErrorCode.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace kv {
namespace {

namespace fs = std::filesystem;

// bin/ is the executable's folder, out/ a place to copy to; secret.txt lies
// beside bin/ and must never be reached from a copy source.
struct GameFiles {
    test::TempDir dir;
    ScopedLogger log;
    test::ScopedEnvironment environment;

    GameFiles()
    {
        dir.write("bin/data/file.txt", "payload");
        // The name is what "bin" and "secret.txt" give when joined without a separator, so a
        // source lacking its leading slash would have a real file to hit.
        dir.write("binsecret.txt", "secret");
        dir.write("secret.txt", "secret");
        fs::create_directories(dir.file("out"));
        // Lets a case write its destination as a script would, with a variable in percent signs.
        environment.set("KV_TEST_OUT", dir.file("out").c_str());
    }
    int32_t copy(const std::string& source, const std::string& destination) const
    {
        // The temporary bin/ takes the place of the executable's folder. The source is relative to
        // it and brings its own leading separator, while the destination is a path of its own.
        return copyGameFile(dir.file("bin"), source, destination);
    }
    // Names in out/, to see that no temporary copy was left behind.
    std::vector<std::string> outNames() const { return namesIn("out"); }
    // Lists files and folders alike, but only one level deep; an empty name stands for the
    // temporary folder itself.
    std::vector<std::string> namesIn(const std::string& relative) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.file(relative)))
            names.push_back(entry.path().filename().string());
        // A directory iterator promises no order, so the names are sorted to be comparable with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(GameFile, CopyAnswersWithTheSystemErrorNumber)
{
    // The two missing source cases differ in what is absent: with data/ present only the file is
    // not found, while without nofolder/ it is the path.
    const struct {
        const char* source;
        const char* destination; // under the temp folder unless it starts with '%'
        int32_t expected;
        const char* what;
    } cases[] = {
        {"\\data\\file.txt", "out/copy.txt", SYSTEM_ERROR_SUCCESS, "backslashes as the script writes them"},
        {"/data/file.txt", "out/copy.txt", SYSTEM_ERROR_SUCCESS, "forward slashes"},
        {"\\data\\file.txt", "%KV_TEST_OUT%\\copy.txt", SYSTEM_ERROR_SUCCESS, "an expanded destination"},
        {"\\data\\missing.txt", "out/copy.txt", SYSTEM_ERROR_FILE_NOT_FOUND, "a missing source file"},
        {"\\nofolder\\file.txt", "out/copy.txt", SYSTEM_ERROR_PATH_NOT_FOUND, "a missing source folder"},
        {"\\data\\file.txt", "out/nofolder/copy.txt", SYSTEM_ERROR_PATH_NOT_FOUND, "a missing destination folder"},
        {"\\data", "out/copy.txt", SYSTEM_ERROR_ACCESS_DENIED, "a folder as the source"},
        {"\\data\\file.txt", "out", SYSTEM_ERROR_ACCESS_DENIED, "the destination is a folder"},
    };
    for (const auto& c : cases) {
        // New folders for each case, so a copy made by one cannot hide a failure in the next.
        GameFiles game;
        // A destination starting with '%' is passed on untouched, since copyGameFile has to expand
        // it itself; the others are placed under the temporary folder.
        const std::string destination =
            c.destination[0] == '%' ? std::string(c.destination) : game.dir.file(c.destination);
        EXPECT_EQ(game.copy(c.source, destination), c.expected) << c.what;
        // After a failure out/ has to be empty, so a partly written or temporary file would be
        // noticed.
        const std::vector<std::string> expectedNames =
            c.expected == SYSTEM_ERROR_SUCCESS ? std::vector<std::string>{"copy.txt"} : std::vector<std::string>{};
        EXPECT_EQ(game.outNames(), expectedNames) << c.what << ": nothing else is left in the folder";
        // Also looks one level up, where a copy that missed out/ could have landed.
        EXPECT_EQ(game.namesIn(""), (std::vector<std::string>{"bin", "binsecret.txt", "out", "secret.txt"})) << c.what;
        if (c.expected == SYSTEM_ERROR_SUCCESS) {
            EXPECT_EQ(game.dir.read("out/copy.txt"), "payload") << c.what;
        }
    }
}

TEST(GameFile, CopyReplacesTheDestinationOnlyWhenItSucceeds)
{
    GameFiles game;
    // These 28 characters are longer than the 7 of "payload", so writing over them without cutting
    // the file short would leave a tail of old text.
    game.dir.write("out/copy.txt", "old contents that are longer");
    EXPECT_EQ(game.copy("\\data\\missing.txt", game.dir.file("out/copy.txt")), SYSTEM_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(game.dir.read("out/copy.txt"), "old contents that are longer");
    EXPECT_EQ(game.copy("\\data\\file.txt", game.dir.file("out/copy.txt")), SYSTEM_ERROR_SUCCESS);
    EXPECT_EQ(game.dir.read("out/copy.txt"), "payload");
    EXPECT_EQ(game.outNames(), std::vector<std::string>{"copy.txt"});
}

TEST(GameFile, CopySourcesThatLeaveTheExecutablesFolderAreRefused)
{
    // "/data/../../secret.txt" goes down one folder and up two, which ends beside bin/, where a
    // secret.txt really exists. A refusal therefore cannot be mistaken for a missing file.
    const struct {
        std::string source;
        const char* what;
    } cases[] = {
        {"\\..\\secret.txt", "climbing out"},
        {"/data/../../secret.txt", "climbing out further down"},
        {"secret.txt", "no separator: glued to the folder's name it names binsecret.txt"},
        {"\\\\server\\share\\x", "a network path after the separator"},
        {"//etc/passwd", "an absolute path after the separator"},
        {"\\C:\\secret.txt", "a drive after the separator"},
        {"", "nothing"},
        {"\\", "the folder itself"},
    };
    for (const auto& c : cases) {
        GameFiles game;
        // Each case expects access denied, including sources that name nothing on the disk, so the
        // path is judged before the file is looked for.
        EXPECT_EQ(game.copy(c.source, game.dir.file("out/copy.txt")), SYSTEM_ERROR_ACCESS_DENIED) << c.what;
        // The log has to quote the source exactly as the script gave it, with its own slashes and
        // dots.
        EXPECT_EQ(game.log->lastText(), "Refused path [" + c.source + "]: it leaves its folder") << c.what;
        EXPECT_TRUE(game.outNames().empty()) << c.what;
    }
    GameFiles game;
    // The source itself is a good one here, so the refusal comes from the empty folder name alone.
    EXPECT_EQ(copyGameFile("", "\\data\\file.txt", game.dir.file("out/copy.txt")), SYSTEM_ERROR_ACCESS_DENIED)
        << "an unknown executable's folder";
    // The length is given so that the string keeps its zero byte: 14 characters of path, the zero
    // and the x make 16. Without it the text would end at the zero and name an ordinary file.
    EXPECT_EQ(game.copy(std::string("\\data\\file.txt\0x", 16), game.dir.file("out/copy.txt")),
              SYSTEM_ERROR_INVALID_NAME);
    EXPECT_EQ(game.copy("\\data\\file.txt", std::string("out\0x", 5)), SYSTEM_ERROR_INVALID_NAME);
    EXPECT_TRUE(game.outNames().empty());
}

TEST(GameFile, CreateDirectoryAnswersWithTheSystemErrorNumber)
{
    // Only the last folder of a path is made: "out/new" works because out/ exists, while "out/a/b"
    // fails because a/ does not.
    const struct {
        const char* path; // under the temp folder unless it starts with '%'
        int32_t expected;
        const char* made; // the folder that exists afterwards, or ""
        const char* what;
    } cases[] = {
        {"out/new", SYSTEM_ERROR_SUCCESS, "out/new", "a new folder"},
        {"out\\new\\", SYSTEM_ERROR_SUCCESS, "out/new", "backslashes and a closing separator"},
        {"%KV_TEST_OUT%\\new", SYSTEM_ERROR_SUCCESS, "out/new", "an expanded path"},
        {"out", SYSTEM_ERROR_ALREADY_EXISTS, "out", "a folder that is there"},
        {"bin/data/file.txt", SYSTEM_ERROR_ALREADY_EXISTS, "", "a file of that name"},
        {"out/a/b", SYSTEM_ERROR_PATH_NOT_FOUND, "", "a missing parent"},
        {"bin/data/file.txt/x", SYSTEM_ERROR_PATH_NOT_FOUND, "", "a file as the parent"},
    };
    for (const auto& c : cases) {
        GameFiles game;
        const std::string path = c.path[0] == '%' ? std::string(c.path) : game.dir.file(c.path);
        EXPECT_EQ(createGameDirectory(path), c.expected) << c.what;
        // An empty entry skips the check, as for the file that already has the name, which exists
        // but is no folder.
        if (*c.made) {
            EXPECT_TRUE(fs::is_directory(game.dir.file(c.made))) << c.what;
        }
    }
}

TEST(GameFile, CreateDirectoryRefusesClimbing)
{
    // "out/new/.." would come back to out/, inside the temporary folder, yet it is refused as
    // well: the climbing step itself counts, not where it ends.
    for (const char* relative : {"out/../escaped", "out\\..\\escaped", "out/new/.."}) {
        GameFiles game;
        const std::string path = game.dir.file(relative);
        EXPECT_EQ(createGameDirectory(path), SYSTEM_ERROR_ACCESS_DENIED) << relative;
        EXPECT_EQ(game.log->lastText(), "Refused path [" + path + "]: it leaves its folder") << relative;
        EXPECT_FALSE(fs::exists(game.dir.file("escaped"))) << relative;
        // Shows that new/ was not created on the way to the refusal.
        EXPECT_FALSE(fs::exists(game.dir.file("out/new"))) << relative;
    }
    GameFiles game;
    // Three letters, the zero byte, the slash and the x make 6; the explicit length carries the
    // part after the zero into the call.
    EXPECT_EQ(createGameDirectory(std::string("out\0/x", 6)), SYSTEM_ERROR_INVALID_NAME);
}

TEST(GameFile, WindowsFolderVariablesAnswerWhenTheEnvironmentLacksThem)
{
    GameFiles game;
    // Null removes APPDATA, so the expansion has to fall back on XDG_DATA_HOME, which points into
    // the temporary folder.
    game.environment.set("APPDATA", nullptr).set("XDG_DATA_HOME", game.dir.file("data").c_str());
    // Needed because createGameDirectory does not make missing parents: without data/ the creation
    // of Brand below would answer path not found.
    fs::create_directories(game.dir.file("data"));
    // Expansion works on text alone and turns the backslashes round; neither Brand nor Game exists
    // yet.
    EXPECT_EQ(expandScriptPath("%APPDATA%\\Brand\\Game"), game.dir.file("data/Brand/Game"));
    EXPECT_EQ(createGameDirectory("%APPDATA%\\Brand"), SYSTEM_ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_directory(game.dir.file("data/Brand")));

    game.environment.set("APPDATA", "/elsewhere");
    EXPECT_EQ(expandScriptPath("%APPDATA%\\x"), "/elsewhere/x") << "the environment wins";
    // A name that is set nowhere expands to nothing, so only the separator and the x remain.
    EXPECT_EQ(expandScriptPath("%KV_TEST_UNSET_NAME%\\x"), "/x");
}

TEST(SystemErrorCode, MapsReasonsThroughOneTable)
{
    // The missing field decides between two numbers for no_such_file_or_directory: FILE gives file
    // not found, PATH gives path not found. For not_a_directory the answer is path not found even
    // with FILE.
    const struct {
        std::errc reason;
        MissingName missing;
        int32_t expected;
    } cases[] = {
        {std::errc::no_such_file_or_directory, MissingName::FILE, SYSTEM_ERROR_FILE_NOT_FOUND},
        {std::errc::no_such_file_or_directory, MissingName::PATH, SYSTEM_ERROR_PATH_NOT_FOUND},
        {std::errc::not_a_directory, MissingName::FILE, SYSTEM_ERROR_PATH_NOT_FOUND},
        {std::errc::permission_denied, MissingName::FILE, SYSTEM_ERROR_ACCESS_DENIED},
        {std::errc::read_only_file_system, MissingName::FILE, SYSTEM_ERROR_ACCESS_DENIED},
        {std::errc::file_exists, MissingName::PATH, SYSTEM_ERROR_ALREADY_EXISTS},
        {std::errc::no_space_on_device, MissingName::FILE, SYSTEM_ERROR_DISK_FULL},
        {std::errc::invalid_argument, MissingName::FILE, SYSTEM_ERROR_INVALID_NAME},
        {std::errc::io_error, MissingName::FILE, SYSTEM_ERROR_GEN_FAILURE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(systemErrorCode(std::make_error_code(c.reason), c.missing), c.expected)
            << std::make_error_code(c.reason).message();
    // A default error code has the value 0 and means no error, so it maps to success whatever kind
    // of name was asked about.
    EXPECT_EQ(systemErrorCode({}, MissingName::FILE), SYSTEM_ERROR_SUCCESS);
}

} // namespace
} // namespace kv
