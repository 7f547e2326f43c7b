/*
 * Checks how a path text is split into components, changed in place, and joined again with forward
 * slashes. The table tests build a path from one text, apply a single operation such as parse,
 * append or an extension change, and compare the joined result. The later tests work on a real
 * temporary folder, where the last component counts as a file name and the ones before it as
 * folders to create. Logged errors are read through a ScopedLogger, which has to exist before the
 * call under test.
 */
#include "core/file/FilePath.h"
#include "core/log/Logger.h"
#include "platform/fs/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

using Components = std::vector<std::string>;

// Reads the pieces through count() and component() instead of join(), so a table row can check the
// split itself and not just the text it gives.
Components componentsOf(const FilePath& path)
{
    Components components;
    for (int i = 0; i < path.count(); ++i)
        components.push_back(path.component(i));
    return components;
}

TEST(FilePath, ParseTableOfCases)
{
    // One row feeds two texts to the same path: `before` through the constructor, then `text`
    // through parse(). The result therefore shows whether the second text extended the first or
    // replaced it.
    struct Case {
        std::string before; // parsed first ("" for a fresh path)
        std::string text;
        Components expected;
        bool absolute;
        std::string joined;
        const char* what;
    };
    // With 200 characters this name is over the component limit of 127. The 73 characters past the
    // cut are dropped and do not spill into a second component.
    const std::string longName(200, 'n');
    const Case cases[] = {
        {"", "C:/games/x/../data", {"C:", "games", "x", "..", "data"}, false, "C:/games/x/../data",
         "'..' is kept, not resolved"},
        {"C:\\base", "sub\\file.dat", {"C:", "base", "sub", "file.dat"}, false, "C:/base/sub/file.dat",
         "a relative path extends the current one"},
        {"C:\\base", "D:\\other", {"D:", "other"}, false, "D:/other", "a drive path replaces the current one"},
        {"", "/home/u/a", {"home", "u", "a"}, true, "/home/u/a", "absolute"},
        {"/root", "/abs", {"abs"}, true, "/abs", "an absolute path replaces the current one"},
        {"/root", "rel\\x", {"root", "rel", "x"}, true, "/root/rel/x", "a relative path extends an absolute one"},
        {"C:\\base", "/abs", {"abs"}, true, "/abs", "an absolute path replaces a drive path"},
        {"/root", "C:x", {"C:x"}, false, "C:x", "a drive path replaces an absolute one"},
        {"", "//a\\\\b//", {"a", "b"}, true, "/a/b", "empty pieces add nothing"},
        {"", "\"quoted dir\"/x", {"quoted dir", "x"}, false, "quoted dir/x", "quotes are removed"},
        {"a", "", {"a"}, false, "a", "empty text adds nothing"},
        {"a", "\"\"", {"a"}, false, "a", "a text of quotes alone adds nothing"},
        {"a", std::string(2048, 'x'), {"a"}, false, "a", "a text over 2,047 characters is ignored"},
        {"", longName + "/b", {longName.substr(0, 127), "b"}, false, longName.substr(0, 127) + "/b",
         "components are cut to 127 characters"},
        {"", "/", {}, true, "/", "the root alone"},
    };
    for (const Case& c : cases) {
        FilePath path(c.before);
        path.parse(c.text);
        // Joined text alone could hide a wrong split, because a component that still held a slash
        // would join to the same string.
        EXPECT_EQ(componentsOf(path), c.expected) << c.what;
        EXPECT_EQ(path.absolute(), c.absolute) << c.what;
        EXPECT_EQ(path.join(), c.joined) << c.what;
    }
    // Partner of the 2,048-character row above, one character below the refusal. The count is
    // compared and not the text, since the single component is still subject to the 127-character
    // cut.
    FilePath longest(std::string(2047, 'y'));
    EXPECT_EQ(longest.count(), 1) << "2,047 characters are accepted";
}

TEST(FilePath, JoinTakesTheFirstComponentsClamped)
{
    const FilePath relative("a/b/c");
    const FilePath absolute("/a/b/c");
    struct Case {
        int n;
        std::string relative;
        std::string absolute;
    };
    // The argument counts components from the front. A value below 0 or above the count gives the
    // whole path, while 0 leaves nothing but the root: "" for the relative path and "/" for the
    // absolute one.
    const Case cases[] = {
        {-1, "a/b/c", "/a/b/c"}, {0, "", "/"}, {1, "a", "/a"}, {2, "a/b", "/a/b"}, {3, "a/b/c", "/a/b/c"},
        {99, "a/b/c", "/a/b/c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(relative.join(c.n), c.relative) << c.n;
        EXPECT_EQ(absolute.join(c.n), c.absolute) << c.n;
    }
    EXPECT_EQ(FilePath().join(), "");
}

TEST(FilePath, AppendAddsTheOtherComponents)
{
    FilePath path("C:/a");
    path.append(FilePath("b/c.txt"));
    EXPECT_EQ(path.join(), "C:/a/b/c.txt");

    // Here append() and parse() differ: parsing "/more" onto "/base" would give "/more", but
    // appending keeps the existing root and adds the component behind it.
    FilePath rooted("/base");
    rooted.append(FilePath("/more"));
    EXPECT_EQ(rooted.join(), "/base/more") << "appended components, not a replacement";

    FilePath empty;
    empty.append(FilePath("/abs/x"));
    EXPECT_EQ(empty.join(), "/abs/x") << "an empty path takes the root of what it receives";
}

TEST(FilePath, ExtensionsTableOfCases)
{
    struct Case {
        std::string path;
        std::string removed;
        std::string replaced; // with ".jpg"
    };
    // The last dot of the last component decides. "archive.tar.gz" loses just ".gz", and the dot
    // in "dir.d/file" belongs to a folder, so nothing is removed there and ".jpg" is simply added.
    const Case cases[] = {
        {"dir/save1.dat", "dir/save1", "dir/save1.jpg"},
        {"README", "README", "README.jpg"},
        {"archive.tar.gz", "archive.tar", "archive.tar.jpg"},
        {"dir.d/file", "dir.d/file", "dir.d/file.jpg"},
        {"/abs/x.png", "/abs/x", "/abs/x.jpg"},
    };
    for (const Case& c : cases) {
        // Both operations change the path in place, so each one starts from its own fresh copy.
        FilePath removed(c.path);
        removed.removeExtension();
        EXPECT_EQ(removed.join(), c.removed) << c.path;
        FilePath replaced(c.path);
        replaced.replaceExtension(".jpg");
        EXPECT_EQ(replaced.join(), c.replaced) << c.path;
    }

    // The name starts at 129 characters and is cut to 127 on parsing, leaving ".d". Once that is
    // removed, 125 + 5 characters of ".jpeg" would make 130, so the new extension is cut to ".j".
    FilePath longName(std::string(125, 'l') + ".dat");
    longName.replaceExtension(".jpeg");
    EXPECT_EQ(longName.join(), std::string(125, 'l') + ".j") << "kept within 127 characters";
}

TEST(FilePath, RemovingAnExtensionThatIsTheWholeNameLogs)
{
    ScopedLogger log;
    FilePath path("saves/.hidden");
    path.removeExtension();
    // The emptied component stays in the list, so the count remains 2 and the path joins to
    // "saves/", which is the text the message shows.
    EXPECT_EQ(path.count(), 2);
    EXPECT_EQ(path.component(1), "");
    ASSERT_EQ(log->recordCount(), 1);
    EXPECT_EQ(log->record(0).kind, LOG_ERROR);
    EXPECT_EQ(log->lastText(), "FILEPATH [saves/] DELETED TO NULL");

    FilePath plain("saves/name");
    plain.removeExtension();
    // The log still holds the one record from the first path, so an unchanged count proves that
    // this call added none.
    EXPECT_EQ(log->recordCount(), 1) << "no dot, no message";
}

TEST(FilePath, CreateDirectoriesMakesTheMissingFoldersOfAFilePath)
{
    test::TempDir dir;
    // Creates folder "a" beforehand, so the call below has to pass over an existing folder and
    // make just "b" and "c".
    dir.write("a/keep.txt", "");
    ASSERT_TRUE(FilePath(dir.file("a/b/c/file.txt")).createDirectories());
    EXPECT_TRUE(platform::directoryExists(dir.file("a/b")));
    EXPECT_TRUE(platform::directoryExists(dir.file("a/b/c")));
    EXPECT_FALSE(platform::fileExists(dir.file("a/b/c/file.txt"))) << "the file name is never created";
    EXPECT_FALSE(platform::directoryExists(dir.file("a/b/c/file.txt")));

    EXPECT_TRUE(createPathDirectories(dir.file("a/b/c/other.txt"))) << "nothing missing";
    EXPECT_TRUE(createPathDirectories(dir.file("x\\y/z.txt"))) << "either separator";
    EXPECT_TRUE(platform::directoryExists(dir.file("x/y")));
}

TEST(FilePath, CreateDirectoriesFailures)
{
    test::TempDir dir;
    // A plain file now has the name that the next path needs as a folder, so "sub" cannot be
    // created beneath it.
    dir.write("blocker", "a file where a folder should be");
    EXPECT_FALSE(createPathDirectories(dir.file("blocker/sub/file.txt")));
    EXPECT_FALSE(FilePath().createDirectories()) << "empty path";
    EXPECT_FALSE(FilePath("file.txt").createDirectories()) << "a relative name has no folder to start from";
}

TEST(FilePath, FileExistsOnlyForFiles)
{
    test::TempDir dir;
    dir.write("f.txt", "x");
    EXPECT_TRUE(fileExists(dir.file("f.txt")));
    // The temporary folder does exist on disk; the answer is false because it is a folder and not
    // a file.
    EXPECT_FALSE(fileExists(dir.path()));
    EXPECT_FALSE(fileExists(dir.file("missing.txt")));
    EXPECT_FALSE(fileExists(""));
}

} // namespace
} // namespace kv
