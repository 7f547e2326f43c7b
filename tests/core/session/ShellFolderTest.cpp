// GetFolderPath: Windows shell-folder numbers answered with the XDG folders.
#include "core/log/Logger.h"
#include "core/session/GameHostFunctions.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// A home of its own, with user-dirs.dirs under its config folder.
struct ShellHome {
    test::TempDir dir;
    ScopedLogger log;
    test::ScopedEnvironment environment;
    // Built from dir, so dir has to stay declared above it: members are initialized in the order
    // of declaration.
    std::string home = dir.file("home");

    ShellHome()
    {
        environment.set("HOME", home.c_str())
            .set("XDG_CONFIG_HOME", dir.file("home/config").c_str())
            .set("XDG_DATA_HOME", dir.file("home/data").c_str())
            .set("XDG_DATA_DIRS", "/opt/share:/usr/share");
        // These variables win over user-dirs.dirs, so values from the machine that runs the tests
        // would change the expected folders.
        for (const char* name :
             {"XDG_DESKTOP_DIR", "XDG_DOCUMENTS_DIR", "XDG_MUSIC_DIR", "XDG_VIDEOS_DIR", "XDG_PICTURES_DIR"})
            environment.set(name, nullptr);
    }
};

TEST(ShellFolder, NumbersMapToTheUsersFolders)
{
    // 0x8005 must give the same folder as 0x0005, since the high bit is a flag. For 0x0023 the
    // first entry of "/opt/share:/usr/share" is used.
    const struct {
        int32_t folder;
        const char* expected; // "~" stands for the home folder
        const char* what;
    } cases[] = {
        {0x0005, "~/Documents", "personal"},
        {0x000C, "~/Documents", "my documents"},
        {0x8005, "~/Documents", "flag bits are ignored"},
        {0x0000, "~/Desktop", "desktop"},
        {0x0010, "~/Desktop", "desktop folder"},
        {0x0027, "~/Pictures", "pictures"},
        {0x000D, "~/Music", "music"},
        {0x000E, "~/Videos", "video"},
        {0x001A, "~/data", "application data is the user's data folder"},
        {0x001C, "~/data", "local application data too"},
        {0x0023, "/opt/share", "common application data"},
        {0x0028, "~", "profile"},
    };
    for (const auto& c : cases) {
        // A new home for each number keeps the log separate, so the last line checked below
        // belongs to this lookup.
        ShellHome shell;
        std::string expected = c.expected;
        // Replaces the leading "~" only: "~/Music" becomes the home path plus "/Music", and "~"
        // alone becomes the home path itself.
        if (expected[0] == '~')
            expected = shell.home + expected.substr(1);
        EXPECT_EQ(gameFolderPath(c.folder), expected) << c.what;
        EXPECT_EQ(shell.log->lastText(), "brix: " + expected) << c.what;
    }
}

// An unknown number gives an empty path and leaves the log untouched, unlike a known one, which
// logs the folder it found.
TEST(ShellFolder, UnknownNumbersGiveNothingAndLogNothing)
{
    for (const int32_t folder : {0x0001, 0x0099, -1, 0x7FFF}) {
        ShellHome shell;
        EXPECT_EQ(gameFolderPath(folder), "") << folder;
        EXPECT_EQ(shell.log->recordCount(), 0) << folder;
    }
}

// A refused entry does not make the lookup fail: it falls back to the default folder under the
// home. The relative path and "$HOMEevil" therefore end in Pictures and Desktop. The music line
// also shows that leading blanks and a carriage return at the end do no harm.
TEST(ShellFolder, UserDirsAndVariablesChooseTheFolders)
{
    ShellHome shell;
    shell.dir.write("home/config/user-dirs.dirs",
                    "# written by xdg-user-dirs-update\n"
                    "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"
                    "  XDG_MUSIC_DIR=\"/srv/music\"\r\n"
                    "XDG_PICTURES_DIR=\"relative/pictures\"\n"
                    "XDG_DESKTOP_DIR=\"$HOMEevil\"\n"
                    "XDG_VIDEOS_DIR=\"$HOME/FromFile\"\n");
    // The file names a videos folder too, so the two sources disagree and the result shows which
    // one is asked first.
    shell.environment.set("XDG_VIDEOS_DIR", "/media/videos");
    const struct {
        int32_t folder;
        std::string expected;
        const char* what;
    } cases[] = {
        {0x0005, shell.home + "/Papers", "$HOME in the file"},
        {0x000D, "/srv/music", "an absolute path in the file"},
        {0x0027, shell.home + "/Pictures", "a relative path in the file is not used"},
        {0x0010, shell.home + "/Desktop", "$HOME glued to a name is not used"},
        {0x000E, "/media/videos", "the variable wins over the file"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gameFolderPath(c.folder), c.expected) << c.what;
}

} // namespace
} // namespace kv
