/*
 * Exercises the resource database against real package files in a temporary game folder. Most
 * tests write loose files, let PackageGame build them into packages by the rules text, open the
 * database and then look files up by name, extension and mask or by identifier. The build has to
 * come before the open, because the open reads the rules and package files from disk. The last
 * part skips the builder: PackageParts assembles a package by hand so that single fields can be
 * damaged, and the database has to open, log the damage and refuse only what it can't read.
 * Failures are mostly told apart by the log's last text, so that check follows right after the
 * call it belongs to.
 */
#include "core/file/FileMapView.h"
#include "core/package/PackageFormat.h"
#include "core/package/PackageWriter.h"
#include "core/stream/FileStream.h"
#include "support/PackageGame.h"

#include <gtest/gtest.h>

#include <functional>

namespace kv {
namespace {

using test::PackageGame;

// Two rules take .ms4 files, one with the mask "scenes" and one with none, so the same name can
// exist in two groups. The models rule stores .mh4 files under the extension .mx4.
const std::string RULES = "# the sample game's packages\n"
                          "[data#.pak]\n"
                          "scenes.ms4 >> scenes\n"
                          ".ms4 >> plain\n"
                          "+models.mh4->.mx4 >> [+models]\n"
                          "scripts.lua >> scripts\n";

std::string bigText(size_t n)
{
    std::string text;
    for (size_t i = 0; text.size() < n; ++i)
        text += "line " + std::to_string(i) + " of the harbour script\n";
    text.resize(n);
    return text;
}

TEST(ResourceDB, BuildsFindsAndLoadsPackagedFiles)
{
    PackageGame game(RULES);
    const std::string script = bigText(200'000);
    game.loose("scenes/door.ms4", "scene door");
    game.loose("scenes/hall.ms4", "scene hall");
    game.loose("plain/door.ms4", "plain door");
    // The upper-case extension still falls under the .ms4 rule, and the file is found with ".ms4".
    game.loose("plain/cellar.MS4", "plain cellar");
    game.loose("models/chair.mh4", "a chair");
    game.loose("models/readme.txt", "not packed");
    game.loose("scripts/main.lua", script);
    game.loose("scripts/empty.lua", "");
    ASSERT_TRUE(game.build());
    ASSERT_TRUE(game.open()) << game.log->lastText();
    EXPECT_TRUE(game.db->ready());

    // An empty mask searches the groups of an extension in sorted order and takes the first match,
    // which is why "door" gives the plain one while "hall" is found in scenes. The chair is known
    // only by its target extension. An empty file loads as an empty text, which differs from
    // "<failed>".
    const struct {
        const char* name;
        const char* extension;
        const char* mask;
        std::string expected;
    } cases[] = {
        {"door", ".ms4", "scenes", "scene door"},
        {"door", ".ms4", "", "plain door"}, // ".ms4" sorts before ".ms4@scenes"
        {"hall", ".ms4", "", "scene hall"},
        {"cellar", ".ms4", "", "plain cellar"},
        {"cellar", ".ms4", "scenes", "<failed>"},
        {"chair", ".mx4", "models", "a chair"},
        {"chair", ".mh4", "", "<failed>"},
        {"readme", ".txt", "", "<failed>"},
        {"main", ".lua", "scripts", script},
        {"empty", ".lua", "", ""},
        {"", ".lua", "", "<failed>"},
        {"Door", ".ms4", "", "<failed>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game.load(c.name, c.extension, c.mask), c.expected) << c.name << c.extension << "@" << c.mask;

    const FilePackageDBData& packages = game.db->packages();
    // With an empty mask the groups are added up, two plain files and two scenes, so "door" counts
    // twice.
    EXPECT_EQ(packages.fileCount(".ms4", ""), 4);
    EXPECT_EQ(packages.fileCount(".ms4", "scenes"), 2);
    EXPECT_EQ(packages.fileCount(".lua", "scripts"), 2);
    EXPECT_EQ(packages.fileCount(".dds", ""), 0);
    std::vector<std::string> listed;
    for (int32_t i = 0; i < packages.fileCount(".ms4", ""); ++i)
        listed.push_back(game.db->fileName(packages.fileAt(".ms4", i, "")));
    EXPECT_EQ(listed, (std::vector<std::string>{"cellar", "door", "door", "hall"}));
    // Valid indexes run from 0 to count - 1; one past the end and -1 both give NO_PACKAGE_FILE
    // instead of reading outside the group.
    EXPECT_EQ(packages.fileAt(".ms4", 4, ""), NO_PACKAGE_FILE);
    EXPECT_EQ(packages.fileAt(".ms4", -1, ""), NO_PACKAGE_FILE);
    // Within scenes the files are door and hall, so index 1 is hall, and both ways of asking give
    // the same identifier.
    EXPECT_EQ(packages.fileAt(".ms4", 1, "scenes"), packages.find(".ms4", "hall", "scenes"));
    // Prefixes follow the same mask rule as counts: "d" meets both doors, and an empty prefix
    // matches the whole set of four.
    EXPECT_EQ(game.db->countByPrefix(".ms4", "d", ""), 2);
    EXPECT_EQ(game.db->countByPrefix(".ms4", "ha", "scenes"), 1);
    EXPECT_EQ(game.db->countByPrefix(".ms4", "", ""), 4);

    const PackageFileId door = packages.find(".ms4", "door", "scenes");
    EXPECT_EQ(game.db->fileName(door), "door");
    EXPECT_EQ(game.db->displayName(door), "package\\door");
    EXPECT_EQ(packages.compareTime(door, door), 0);
    EXPECT_EQ(game.paths.get(PATH_PACKAGE_FOLDER), game.bin()) << "the package folder is the work folder again";
    EXPECT_EQ(packages.currentNumber(), 0);
}

TEST(ResourceDB, IdentifiersNameRecordAndEntry)
{
    PackageGame game("[data#.pak]\nscenes.ms4 >> scenes\n");
    game.loose("scenes/a.ms4", "a");
    game.loose("scenes/b.ms4", "b");
    ASSERT_TRUE(game.build());
    ASSERT_TRUE(game.open());
    const FilePackageDBData& packages = game.db->packages();
    // An identifier is 250'000'000 + record * 500'000 + entry + 1. Record 0 with entry 0 gives
    // 250'000'001, and 250'500'001 would be entry 0 of record 1, which doesn't exist here. The
    // added 1 leaves 250'000'000 itself invalid.
    EXPECT_EQ(packages.find(".ms4", "a", "scenes"), 250'000'001u);
    EXPECT_EQ(packages.find(".ms4", "b", "scenes"), 250'000'002u);

    const struct {
        PackageFileId id;
        bool valid;
        const char* what;
    } cases[] = {
        {0, false, "zero"},
        {250'000'000, false, "the low end: entry -1"},
        {250'000'001, true, "record 0 entry 0"},
        {250'000'003, false, "entry beyond the record"},
        {250'500'001, false, "record beyond the directory"},
        {500'000'000, false, "the high end: record 500"},
        {500'000'001, false, "beyond the range"},
        {249'999'999, false, "below the range"},
        {0xFFFFFFFF, false, "all bits"},
    };
    // Entry lookup, file name and load have to agree on which identifiers are valid, since callers
    // may hand a number to any of the three.
    for (const auto& c : cases) {
        EXPECT_EQ(packages.entry(c.id) != nullptr, c.valid) << c.what;
        EXPECT_EQ(game.db->fileName(c.id).empty(), !c.valid) << c.what;
        MemoryStream stream;
        EXPECT_EQ(game.db->load(c.id, stream), c.valid) << c.what;
        if (!c.valid) {
            EXPECT_EQ(game.log->lastText(), "Can't load invalid file handler") << c.what;
        }
    }
    // The result 0 also means equal times, so only the log tells a bad identifier from a tie. It
    // names the argument at fault, f1 for the first and f2 for the second.
    EXPECT_EQ(packages.compareTime(0, 250'000'001), 0);
    EXPECT_EQ(game.log->lastText(), "\n\n\n\nInvalid file index f1\n\n\n\n");
    EXPECT_EQ(packages.compareTime(250'000'001, 500'000'000), 0);
    EXPECT_EQ(game.log->lastText(), "\n\n\n\nInvalid file index f2\n\n\n\n");
}

TEST(ResourceDB, AMissingNameIsLoggedWithItsExtensionAndMask)
{
    PackageGame game("[data#.pak]\nscenes.ms4 >> scenes\n");
    ASSERT_TRUE(game.build());
    ASSERT_TRUE(game.open());
    MemoryStream stream;
    // No loose file was written, so the package is built and opened without entries, and the
    // lookup fails on the name rather than on a database that isn't ready.
    EXPECT_FALSE(game.db->loadByMask("door", ".ms4", "scenes", stream));
    EXPECT_EQ(game.log->lastText(), "\t\tFailed load resource [door.ms4] with mask [scenes]: NOT FOUND");
    EXPECT_EQ(game.log->record(game.log->recordCount() - 1).channel, LOG_CHANNEL_RESOURCES);
    EXPECT_FALSE(game.db->loadByMask("door", ".ms4", "", stream));
    EXPECT_EQ(game.log->lastText(), "\t\tFailed load resource [door.ms4] with mask []: NOT FOUND");
}

// A later number replaces entries of the same name and leaves the others. Reading goes up from 0
// and stops at the first number for which no package is found, so a gap hides what comes after it.
TEST(ResourceDB, HigherNumbersPatchLowerOnes)
{
    PackageGame game("[data#.pak]\nscenes.ms4 >> scenes\n[extra#.pak]\nsounds.ogg >> sounds\n");
    game.loose("scenes/door.ms4", "door 0");
    game.loose("scenes/hall.ms4", "hall 0");
    game.loose("sounds/bell.ogg", "bell 0");
    game.loose("scenes/door.ms4", "door 1", "patch1");
    game.loose("sounds/bell.ogg", "bell 1", "patch1");
    game.loose("scenes/door.ms4", "door 3", "patch3");
    ASSERT_TRUE(game.build(0));
    ASSERT_TRUE(game.build(1, "patch1"));
    ASSERT_TRUE(game.build(3, "patch3"));
    ASSERT_TRUE(game.open());
    EXPECT_EQ(game.load("door", ".ms4"), "door 1") << "number 3 is never read: number 2 is missing";
    EXPECT_EQ(game.load("hall", ".ms4"), "hall 0");
    EXPECT_EQ(game.load("bell", ".ogg"), "bell 1") << "each number is probed for every package";
    EXPECT_EQ(game.db->packages().currentNumber(), 1);
    // The patched door takes the place of the old one instead of adding to the group, so the count
    // stays at door and hall.
    EXPECT_EQ(game.db->packages().fileCount(".ms4", "scenes"), 2);
    const PackageFileId door = game.db->packages().find(".ms4", "door", "");
    // The identifier leads to the entry of the patch, whose number field says which package file
    // the bytes come from.
    EXPECT_EQ(game.db->packages().entry(door)->number, 1);
}

TEST(ResourceDB, ProbingRules)
{
    {
        // A package without '#' names one file, read once.
        PackageGame game("[fixed.pak]\nscenes.ms4 >> scenes\n");
        game.loose("scenes/door.ms4", "door");
        ASSERT_TRUE(game.build());
        ASSERT_TRUE(game.open());
        EXPECT_EQ(game.load("door", ".ms4"), "door");
        EXPECT_EQ(game.db->packages().currentNumber(), 0);
    }
    {
        // A package header without rules ends the probing of each number.
        PackageGame game("[a#.pak]\nscenes.ms4 >> scenes\n[b#.pak]\n[c#.pak]\nsounds.ogg >> sounds\n");
        game.loose("scenes/door.ms4", "door");
        game.loose("sounds/bell.ogg", "bell");
        ASSERT_TRUE(game.build());
        // The builder stops at the header without rules, so the sounds package behind it isn't
        // written and the bell can't be found later.
        EXPECT_EQ(game.log->lastText(), "Package [b#.pak] has no rules; the packages after it are not built");
        ASSERT_TRUE(game.open());
        EXPECT_EQ(game.load("door", ".ms4"), "door");
        EXPECT_EQ(game.load("bell", ".ogg"), "<failed>");
    }
    {
        // A package name from the rules never leaves the game's folder.
        PackageGame game("[../outside#.pak]\nscenes.ms4 >> scenes\n");
        game.dir.write("game/outside000.pak", "whatever");
        // The rules are written by hand because this case doesn't run the builder.
        game.dir.write("game/bin/data.txt", "[../outside#.pak]\nscenes.ms4 >> scenes\n");
        ASSERT_TRUE(game.open());
        // The '#' has already become 000 when the path is refused. The file exists beside the bin
        // folder, so the refusal is about its place; the open itself still succeeds, with no
        // records.
        EXPECT_EQ(game.log->lastText(), "Refused path [../outside000.pak]: it leaves its folder");
        EXPECT_EQ(game.db->packages().records().size(), 0u);
    }
    {
        // The language goes in place of '$'.
        PackageGame game("[loc_$_#.pak]\ntexts.txt >> texts\n");
        game.loose("texts/hello.txt", "hallo");
        // The builder is called directly here because the language has to be passed in its
        // options.
        PackageBuildOptions options;
        options.sourceFolder = game.dir.file("src");
        options.outputFolder = game.bin();
        options.language = "de";
        PackageBuildReport report;
        ASSERT_TRUE(buildPackages(options, report));
        ASSERT_EQ(report.packages.size(), 1u);
        EXPECT_EQ(report.packages[0], game.bin() + "/loc_de_000.pak");
        game.paths.initialize({game.bin() + "/quorel", game.dir.file("share"), false});
        // The language has to be in its slot before the database initializes, since the name
        // loc_de_000.pak is made from it while packages are looked for.
        game.paths.set(PATH_LANGUAGE, "de");
        ResourceDB db(game.paths);
        ASSERT_TRUE(db.initialize());
        MemoryStream stream;
        ASSERT_TRUE(db.loadByMask("hello", ".txt", "texts", stream));
        EXPECT_EQ(test::contentsOf(stream), "hallo");
    }
}

TEST(ResourceDB, InitializeFailures)
{
    {
        PackageGame game("[data#.pak]\nscenes.ms4 >> scenes\n");
        ASSERT_TRUE(game.build());
        // Overwrites the good rules after the build, so the package file is sound and only the
        // rules can make the open fail.
        game.dir.write("game/bin/data.txt", "[broken\n");
        EXPECT_FALSE(game.open());
        EXPECT_EQ(game.log->lastText(),
                  "Can't initialize resource rules from file [" + game.bin() + "/data.txt]");
        EXPECT_FALSE(game.db->ready());
    }
    {
        // Without a build the game folder gets no rules file, and the message then carries the
        // bare file name instead of a full path.
        PackageGame game("[data#.pak]\nscenes.ms4 >> scenes\n");
        EXPECT_FALSE(game.open()) << "no data.txt anywhere";
        EXPECT_EQ(game.log->lastText(), "Can't initialize resource rules from file [data.txt]");
    }
}

// An entry is either open, mapped or neither. Opening is exclusive for the whole package file,
// mapping only for the entry, and a close has to match the way the entry was opened. The steps
// depend on the state left by those before them, so their order matters.
TEST(ResourceDB, OpenAndMapStatesExcludeEachOther)
{
    PackageGame game("[data#.pak]\nscenes.ms4 >> scenes\n");
    game.loose("scenes/door.ms4", "door bytes");
    game.loose("scenes/hall.ms4", "hall bytes");
    game.loose("scenes/none.ms4", "");
    ASSERT_TRUE(game.build());
    ASSERT_TRUE(game.open());
    FilePackageDBData& packages = game.db->packages();
    const PackageFileId door = packages.find(".ms4", "door", "");
    const PackageFileId hall = packages.find(".ms4", "hall", "");
    const PackageFileId none = packages.find(".ms4", "none", "");
    int32_t size = 0;

    ASSERT_NE(packages.openFile(door, &size, false), nullptr);
    // The size handed back is that of the stored block, not of the text: the block begins with a
    // method byte and two 4-byte sizes, 9 bytes in all.
    EXPECT_GT(size, 9);
    EXPECT_EQ(packages.openMap(door, &size), nullptr);
    EXPECT_EQ(game.log->lastText(), "Can't open file map [door]: already opened");
    // The hall itself isn't open; the door holds the package file, so the message names the
    // package as well.
    EXPECT_EQ(packages.openFile(hall, &size, false), nullptr) << "one open entry per package file";
    EXPECT_EQ(game.log->lastText(), "Can't open package [" + game.bin() + "/data000.pak] file [hall]: already opened");
    EXPECT_TRUE(packages.closeFile(door));
    EXPECT_FALSE(packages.closeFile(door));
    EXPECT_EQ(game.log->lastText(), "Can't close file [door]: first open");

    const FileMapView* view = packages.openMap(door, &size);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), size);
    // The exclusion works in this direction too: a mapped entry can't be opened as a file until
    // its map is closed.
    EXPECT_EQ(packages.openFile(door, &size, false), nullptr);
    EXPECT_EQ(game.log->lastText(), "Can't open file [door]: already opened");
    EXPECT_NE(packages.openMap(hall, &size), nullptr) << "many entries may be mapped at once";
    EXPECT_TRUE(packages.closeMap(door));
    EXPECT_TRUE(packages.closeMap(hall));
    EXPECT_FALSE(packages.closeMap(door));
    EXPECT_EQ(game.log->lastText(), "Can't close file map [door]: first open as map");

    // An empty file has a stored size of 0 and nothing to map, yet the load further down still
    // succeeds with an empty text.
    EXPECT_EQ(packages.openMap(none, &size), nullptr);
    EXPECT_EQ(game.log->lastText(), "Try to open empty map to file [none]: size = 0 Bytes ");
    EXPECT_EQ(packages.openFile(door, &size, true), nullptr);
    EXPECT_EQ(game.log->lastText(), "Can't write to package from default resources APi");

    // Loading succeeds only because the door was closed and unmapped above, and the second load
    // shows that the first left no map behind.
    EXPECT_EQ(game.load("door", ".ms4"), "door bytes");
    EXPECT_EQ(game.load("door", ".ms4"), "door bytes") << "loading twice maps again";
    EXPECT_EQ(game.load("none", ".ms4"), "");

    std::unique_ptr<FileStream> stream;
    ASSERT_TRUE(game.db->openStream(door, stream, false));
    // The refused second open leaves the caller's stream as it was; the read below still goes
    // through it.
    EXPECT_FALSE(game.db->openStream(door, stream, false));
    EXPECT_EQ(game.log->lastText(), "Can't open stream file [door]: already opened");
    MemoryStream bytes;
    // The stream delivers the packed block, so the entry's stored size is passed and readPacked
    // does the unpacking.
    ASSERT_GT(bytes.readPacked(*stream, packages.entry(door)->size, false), 0);
    EXPECT_EQ(test::contentsOf(bytes), "door bytes");
    EXPECT_TRUE(game.db->closeStream(door, stream));
    // Closing resets the caller's pointer, and that is how the second close can tell that nothing
    // is open.
    EXPECT_EQ(stream, nullptr);
    EXPECT_FALSE(game.db->closeStream(door, stream));
    EXPECT_EQ(game.log->lastText(), "Can't close stream file [door]: first open");
    EXPECT_FALSE(game.db->openStream(door, stream, true));
    EXPECT_EQ(game.log->lastText(), "Can't write to package stream from default resources APi");
    // The hall isn't open, but the pointer passed in already holds a stream, and that alone makes
    // the open fail. Overwriting it would close a file its owner still uses.
    std::unique_ptr<FileStream> other = FileStream::openRead(game.bin() + "/data.txt");
    EXPECT_FALSE(game.db->openStream(hall, other, false));
    EXPECT_EQ(game.log->lastText(),
              "Can't open package [" + game.bin() + "/data000.pak] stream file [hall]: already opened");
}

TEST(ResourceDB, LooseFoldersAreReachedThroughOneFunction)
{
    PackageGame game("[data#.pak]\nscenes.ms4 >> scenes\n");
    ASSERT_TRUE(game.build());
    game.dir.write("game/bin/.movie/default/intro.ogv", "movie bytes");
    game.dir.write("game/bin/.movie/secret.ogv", "outside");
    ASSERT_TRUE(game.open());
    MemoryStream stream;
    ASSERT_TRUE(game.db->loadLoose(PATH_LOOSE_MOVIES, "intro.ogv", stream));
    EXPECT_EQ(test::contentsOf(stream), "movie bytes");
    EXPECT_EQ(game.db->looseFilePath(PATH_LOOSE_MOVIES, "intro.ogv"), game.bin() + "/.movie/default/intro.ogv");

    // One name climbs to the parent, one is absolute, one carries a drive letter, and the last row
    // uses a slot that isn't a loose folder. The secret file exists, so its refusal doesn't come
    // from a missing file.
    const struct {
        int32_t slot;
        const char* name;
        const char* message;
    } refused[] = {
        {PATH_LOOSE_MOVIES, "../secret.ogv", "Refused path [../secret.ogv]: it leaves its folder"},
        {PATH_LOOSE_MOVIES, "/etc/hostname", "Refused path [/etc/hostname]: it leaves its folder"},
        {PATH_LOOSE_MOVIES, "C:\\intro.ogv", "Refused path [C:\\intro.ogv]: it leaves its folder"},
        {PATH_GAME_INI, "intro.ogv", "Path slot 89 is not a loose folder"},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(game.db->looseFilePath(c.slot, c.name), "") << c.name;
        EXPECT_EQ(game.log->lastText(), c.message);
        EXPECT_FALSE(game.db->loadLoose(c.slot, c.name, stream));
        // A refused load has to leave the stream empty, with nothing of the movie loaded before
        // it.
        EXPECT_EQ(stream.size(), 0);
    }
    // A harmless name without a file is reported as not found, with the folder searched, which
    // keeps it apart from a refused path.
    EXPECT_FALSE(game.db->loadLoose(PATH_LOOSE_MOVIES, "missing.ogv", stream));
    EXPECT_EQ(game.log->lastText(),
              "\t\tFailed load resource [missing.ogv] in [" + game.bin() + "/.movie/default]: NOT FOUND");
}

// ---- Malformed package files -------------------------------------------

// The parts of a package file, assembled with the engine's own format code so
// that single fields can be damaged.
struct PackageParts {
    // The packed blocks of the files, back to back. Entry offsets count from the start of this
    // string, which is also the start of the finished package.
    std::string fileData;
    // The entry count, the entries and then the group strings, still unpacked.
    MemoryStream header;
    // The group count, the version count and one version string, still unpacked.
    MemoryStream data;

    // Packs the bytes into a block of its own and records where it lies. The offset is read before
    // the block is appended, so the first file gets 0 and the second the length of the first
    // block. The size is that of the packed block.
    void addFile(const std::string& name, const std::string& bytes, uint8_t package = 0, uint8_t number = 0)
    {
        PackageFileEntry entry;
        entry.package = package;
        entry.number = number;
        entry.name = name;
        entry.offset = static_cast<int32_t>(fileData.size());
        MemoryStream block;
        EXPECT_GE(writeHeaderedBlock(block, bytes.data(), static_cast<int32_t>(bytes.size()), 6), 0);
        fileData += test::contentsOf(block);
        entry.size = block.size();
        entries.push_back(std::move(entry));
    }
    // Cases change these between addFile and finishDirectory; a change after that no longer
    // reaches the header.
    std::vector<PackageFileEntry> entries;

    // One group ".ms4" of the entries, then the data block.
    void finishDirectory(int32_t groupCount = 1)
    {
        // The count goes first, at bytes 0 to 3 of the header, and the first entry starts at byte
        // 4. Cases that patch the header in place rely on these positions.
        const auto count = static_cast<int32_t>(entries.size());
        EXPECT_GE(header.writeValue(count), 0);
        // Some cases hold entries the writer refuses in part: what it wrote
        // is the malformed directory the reader must survive.
        for (const PackageFileEntry& entry : entries)
            (void)writePackageFileEntry(header, entry);
        // Strings for one group are written whatever groupCount says, so a count of 2 promises a
        // group the header doesn't hold.
        EXPECT_GE(writePackageStrings(header, {".ms4", ".ms4", "", ".ms4"}), 0);
        EXPECT_GE(data.writeValue(groupCount), 0);
        const int32_t versions = 1;
        EXPECT_GE(data.writeValue(versions), 0);
        EXPECT_GE(package::writeString(data, "test"), 0);
    }
    // Lays out the file as data, header block, data block and a 4-byte trailer. The trailer holds
    // the offset of the header block, taken before that block is written, and a reader starts from
    // there.
    std::string bytes()
    {
        MemoryStream out;
        EXPECT_GE(out.write(fileData.data(), static_cast<int32_t>(fileData.size())), 0);
        const int32_t offset = out.size();
        EXPECT_GE(writeHeaderedBlock(out, header.data(), header.size(), 6), 0);
        EXPECT_GE(writeHeaderedBlock(out, data.data(), data.size(), 6), 0);
        EXPECT_GE(out.writeValue(offset), 0);
        return test::contentsOf(out);
    }
};

// The undamaged package that the byte-level cases copy and then patch; it holds door and hall in
// one group.
std::string validPackage()
{
    PackageParts parts;
    parts.addFile("door", "door bytes");
    parts.addFile("hall", "hall bytes");
    parts.finishDirectory();
    return parts.bytes();
}

// Overwrites four bytes, lowest first: 0x7FFFFFF0 becomes F0 FF FF 7F. The string must already
// reach to at + 4, because the index isn't checked.
void putU32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Offset of the header block: the trailer's value.
size_t headerAt(const std::string& bytes)
{
    // Puts the last four bytes together, lowest first. The cast to uint8_t comes before the
    // widening, as a negative char would otherwise fill the upper bits with ones. The text needs
    // at least four bytes.
    uint32_t offset = 0;
    for (int i = 0; i < 4; ++i)
        offset |= uint32_t{static_cast<uint8_t>(bytes[bytes.size() - 4 + static_cast<size_t>(i)])} << (8 * i);
    return offset;
}

TEST(ResourceDB, MalformedPackagesAreLoggedAndNeverOverrun)
{
    const std::string good = validPackage();
    // A header block built from a raw, uncompressed header so single bytes of
    // the directory can be damaged in place.
    auto storedDirectory = [](const std::function<void(PackageParts&)>& damage) {
        // The callback runs after both files are added and has to call finishDirectory itself, so
        // it can change entries before that or the written header and data after it.
        PackageParts parts;
        parts.addFile("door", "door bytes");
        parts.addFile("hall", "hall bytes");
        damage(parts);
        return parts;
    };
    // In a block, byte 0 is the method, bytes 1 to 4 the stored size and bytes 5 to 8 the unpacked
    // size, which is where the patches aim. Cutting 6 bytes removes the trailer and the end of the
    // data block, so other bytes are then read as the trailer. With one group too many the door
    // still loads, because the first group was read before the damage showed.
    const struct {
        std::string what;
        std::string bytes;
        std::string message; // the log line that tells, "" when none
        bool doorLoads;
    } cases[] = {
        {"the valid package", good, "", true},
        {"an empty file", "", "Fail read package header", false},
        {"three bytes", "abc", "Fail read package header", false},
        {"truncated in the data block", good.substr(0, good.size() - 6), "Fail read package header", false},
        {"cut in half", good.substr(0, good.size() / 2), "Fail read package header", false},
        {"trailer points before the start", [&] { auto b = good; putU32(b, b.size() - 4, 0xFFFFFFF0u); return b; }(),
         "Fail read package header", false},
        {"trailer points past the end", [&] { auto b = good; putU32(b, b.size() - 4, 0x7FFFFFF0u); return b; }(),
         "Fail read package header", false},
        {"trailer points at the trailer", [&] { auto b = good; putU32(b, b.size() - 4, uint32_t(b.size() - 4)); return b; }(),
         "Fail read package header", false},
        {"header block with a bad method", [&] { auto b = good; b[headerAt(b)] = 7; return b; }(),
         "Fail read package header", false},
        {"header block longer than the file", [&] { auto b = good; putU32(b, headerAt(b) + 1, 0x7FFFFFFFu); return b; }(),
         "Fail read package header", false},
        {"header block claiming 4 GiB unpacked", [&] { auto b = good; putU32(b, headerAt(b) + 5, 0xFFFFFFF0u); return b; }(),
         "Fail read package header", false},
        {"no data block", storedDirectory([](PackageParts& p) { p.finishDirectory(); p.data.release(); }).bytes(),
         "Fail read package data", false},
        {"hostile group count",
         storedDirectory([](PackageParts& p) { p.finishDirectory(1'000'000'000); }).bytes(),
         "Fail read package data", false},
        {"more groups than the header holds", storedDirectory([](PackageParts& p) { p.finishDirectory(2); }).bytes(),
         "Damaged package directory", true},
        {"hostile entry count",
         storedDirectory([](PackageParts& p) {
             // The directory is finished first and only its count is overwritten, leaving two good
             // entries behind a count of 2'147'483'647.
             p.finishDirectory();
             const int32_t hostile = 0x7FFFFFFF;
             EXPECT_GE(p.header.writeAt(0, &hostile, 4), 0);
         }).bytes(),
         "Damaged package directory", false},
        {"negative entry count",
         storedDirectory([](PackageParts& p) {
             p.finishDirectory();
             const int32_t hostile = -1;
             EXPECT_GE(p.header.writeAt(0, &hostile, 4), 0);
         }).bytes(),
         "Damaged package directory", false},
        {"a name longer than 63 bytes",
         storedDirectory([](PackageParts& p) {
             // One character over the limit of 63.
             p.entries[0].name = std::string(64, 'n');
             p.finishDirectory();
         }).bytes(),
         "Damaged package directory", false},
        {"a name length past the block",
         storedDirectory([](PackageParts& p) {
             p.finishDirectory();
             // Skips the count and four bytes of the first entry to reach its 2-byte name length.
             // A length of 60 is within the limit of 63, so it has to be caught by comparing it
             // with the bytes that are left.
             const uint16_t hostile = 60;
             EXPECT_GE(p.header.writeAt(4 + 4, &hostile, 2), 0);
         }).bytes(),
         "Damaged package directory", false},
        {"entry data past the directory",
         storedDirectory([](PackageParts& p) {
             // Far beyond the end of this small file, while the size stays correct.
             p.entries[0].offset = 1'000'000;
             p.finishDirectory();
         }).bytes(),
         "Package [", false},
        {"negative entry size",
         storedDirectory([](PackageParts& p) {
             p.entries[0].size = -20;
             p.finishDirectory();
         }).bytes(),
         "its data lies outside the file", false},
        {"entry of another package",
         storedDirectory([](PackageParts& p) {
             // The file is opened as package 0, number 0, so an entry that names package 3, or
             // number 9 in the next case, doesn't belong to it.
             p.entries[0].package = 3;
             p.finishDirectory();
         }).bytes(),
         "it names another package file", false},
        {"entry of another number",
         storedDirectory([](PackageParts& p) {
             p.entries[0].number = 9;
             p.finishDirectory();
         }).bytes(),
         "it names another package file", false},
        {"the same name twice in a group",
         storedDirectory([](PackageParts& p) {
             // The first door stays registered and only the second is rejected, so the load still
             // gives "door bytes".
             p.entries[1].name = "door";
             p.finishDirectory();
         }).bytes(),
         "Can't add package file [door]: Already registered", true},
        {"damaged file data",
         storedDirectory([](PackageParts& p) {
             // Bytes 12 and 13 lie behind the 9 bytes of method and sizes of the door's block. The
             // directory is intact, so the open logs nothing about it and the damage shows only
             // when the file is loaded.
             p.fileData[12] = static_cast<char>(p.fileData[12] ^ 0x55);
             p.fileData[13] = static_cast<char>(p.fileData[13] ^ 0x55);
             p.finishDirectory();
         }).bytes(),
         "READ FAILED", false},
        {"file data claiming a huge unpacked size",
         storedDirectory([](PackageParts& p) {
             std::string bytes = p.fileData;
             // The door's block starts at 0, so byte 5 begins its unpacked size, which now claims
             // almost 1 GiB for a text of 10 bytes.
             putU32(bytes, 5, 0x3FFFFFFFu);
             p.fileData = bytes;
             p.finishDirectory();
         }).bytes(),
         "READ FAILED", false},
    };
    for (const auto& c : cases) {
        PackageGame game("[data#.pak]\nscenes.ms4 >> scenes\n");
        game.dir.write("game/bin/data.txt", "[data#.pak]\nscenes.ms4 >> scenes\n");
        game.dir.write("game/bin/data000.pak", c.bytes);
        // The open has to succeed in every case: a damaged package costs its own files, not the
        // whole database.
        ASSERT_TRUE(game.open()) << c.what;
        EXPECT_EQ(game.load("door", ".ms4") == "door bytes", c.doorLoads) << c.what << ": " << game.log->lastText();
        // A case without a message counts as logged from the start. The others search through the
        // whole log, since the failed load adds records after the one that tells of the damage.
        bool logged = c.message.empty();
        for (int32_t i = 0; i < game.log->recordCount(); ++i)
            logged = logged || game.log->record(i).text.find(c.message) != std::string::npos;
        EXPECT_TRUE(logged) << c.what << ": " << game.log->lastText();
    }
}

} // namespace
} // namespace kv
